// Loads the built LV2 bundle's binary as a small LV2 host does: the plug-in
// from its descriptor, its state through the state interface, and its user
// interface inside a window of the host's, with the resize feature through
// which the user interface tells the host its size. The host writes down
// every size it is told and answers none of them, as a host whose window
// only grows: any size told on the way stays in its window.
//
// Nothing of the plug-in's code is linked here; everything comes through the
// bundle's binary and the LV2 interfaces. The host's side runs on the test's
// main thread, which the plug-in's user interface takes as its message
// thread while it lives (its events run from the host's idle calls).

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
    const juce::File bundle { BREVANT_LV2_BUNDLE_DIR };

    // URIs to numbers, as every LV2 host keeps them.
    struct UridMap
    {
        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& uris = static_cast<UridMap*> (handle)->uris;
            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return (LV2_URID) (i + 1);
            uris.emplace_back (uri);
            return (LV2_URID) uris.size();
        }

        std::vector<std::string> uris;
        LV2_URID_Map feature { this, map };
    };

    // The state a host restores: the plug-in's blob in the framework's text
    // form, under the key the plug-in saves it with.
    struct StateToRestore
    {
        static const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
        {
            auto& self = *static_cast<StateToRestore*> (handle);
            if (key != self.key)
                return nullptr;
            *size = self.text.size() + 1;
            *type = self.stringType;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return self.text.c_str();
        }

        std::string text;
        LV2_URID key = 0, stringType = 0;
    };

    // What the user interface tells the host through the resize feature.
    struct ToldSizes
    {
        static int resize (LV2UI_Feature_Handle handle, int width, int height)
        {
            static_cast<ToldSizes*> (handle)->sizes.add ({ width, height });
            return 0;
        }

        juce::Array<juce::Rectangle<int>> sizes;
        LV2UI_Resize feature { this, resize };
    };
}

TEST (Lv2Host, AnEditorOpenedOnAModulePageGivesTheHostThatPagesSizeAndNoOther)
{
    // The user's scale is 1.5 and the instance sits on the Vocal track: the
    // editor opens on the Vocal page, 1130 x 260, so 1695 x 390 where the
    // display has room for it.
    const HostTestSupport::StoredScale stored ("1.500");
    const auto vocalPage = HostTestSupport::pageSizeOnThisDisplay (1130, 260, 1.5);

    const auto binary = bundle.getChildFile ("libBrevantPlugin.so");
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();
    // Kept loaded to the end of the process, as hosts keep plug-in binaries.
    void* library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto pluginDescriptors = (LV2_Descriptor_Function) dlsym (library, "lv2_descriptor");
    const auto uiDescriptors = (LV2UI_DescriptorFunction) dlsym (library, "lv2ui_descriptor");
    ASSERT_NE (pluginDescriptors, nullptr);
    ASSERT_NE (uiDescriptors, nullptr);
    const auto* plugin = pluginDescriptors (0);
    const auto* ui = uiDescriptors (0);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (ui, nullptr);
    const auto bundlePath = bundle.getFullPathName() + "/";

    UridMap urids;
    const LV2_URID intType = UridMap::map (&urids, "http://lv2plug.in/ns/ext/atom#Int");
    const int32_t blockLength = 512;
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__maxBlockLength), sizeof (blockLength), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, (void*) options };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* const pluginFeatures[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    LV2_Handle instance = plugin->instantiate (plugin, 48000.0, bundlePath.toRawUTF8(), pluginFeatures);
    ASSERT_NE (instance, nullptr);

    const auto* stateInterface = (const LV2_State_Interface*) plugin->extension_data (LV2_STATE__interface);
    ASSERT_NE (stateInterface, nullptr);
    StateToRestore state;
    state.text = HostTestSupport::pluginBlob (HostTestSupport::vocalState()).toBase64Encoding().toStdString();
    state.key = UridMap::map (&urids, (juce::String (plugin->URI) + ":StateString").toRawUTF8());
    state.stringType = UridMap::map (&urids, "http://lv2plug.in/ns/ext/atom#String");
    ASSERT_EQ (stateInterface->restore (instance, StateToRestore::retrieve, &state, 0, pluginFeatures), LV2_STATE_SUCCESS);

    // The host's window for the user interface.
    juce::Component hostWindow;
    hostWindow.setSize (200, 200);
    HostTestSupport::ignoreWindowSystemErrors();
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    ASSERT_NE (hostWindow.getPeer(), nullptr);

    ToldSizes told;
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance };
    const LV2_Feature parentFeature { LV2_UI__parent, hostWindow.getPeer()->getNativeHandle() };
    const LV2_Feature resizeFeature { LV2_UI__resize, &told.feature };
    const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    const LV2_Feature* const uiFeatures[] { &instanceFeature, &parentFeature, &resizeFeature, &mapFeature, &idleFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    LV2UI_Handle uiInstance = ui->instantiate (ui, plugin->URI, bundlePath.toRawUTF8(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                               nullptr, &widget, uiFeatures);
    ASSERT_NE (uiInstance, nullptr);
    const auto* idle = (const LV2UI_Idle_Interface*) ui->extension_data (LV2_UI__idleInterface);
    ASSERT_NE (idle, nullptr);

    // The host calls the user interface's idle as it runs, until it has been
    // told the page's size (or the deadline passes), and once more after that
    // for whatever the editor has queued meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (told.sizes.isEmpty() || told.sizes.getLast() != vocalPage)
    {
        idle->idle (uiInstance);
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    idle->idle (uiInstance);

    ASSERT_FALSE (told.sizes.isEmpty());
    EXPECT_EQ (told.sizes.getLast(), vocalPage) << "told " << HostTestSupport::sizesText (told.sizes);
    for (const auto& size : told.sizes)
        EXPECT_EQ (size, vocalPage) << "told " << HostTestSupport::sizesText (told.sizes);

    ui->cleanup (uiInstance);
    plugin->cleanup (instance);
}
