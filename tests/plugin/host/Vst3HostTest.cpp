// Loads the built VST3 bundle through JUCE's hosting classes and drives it the
// way a host does: scan, instantiate, read the parameters, save and restore
// the state, prepare and process blocks of awkward sizes at common rates,
// hand it the bad samples an earlier plug-in in the chain may deliver, and
// open and close the editor.
//
// Nothing of the plug-in's code is linked here; a track type is chosen the
// only way a host can choose one, by handing the plug-in a saved state.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
    juce::File bundle()
    {
        // The binary sits in <bundle>/Contents/<architecture>/.
        return juce::File (BREVANT_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());
        if (found.size() != 1)
            return {};

        juce::String error;
        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

    using HostTestSupport::pluginBlob;

    // What a VST3 host keeps for an instance: the component's state, which for
    // this plug-in is its own blob.
    juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    std::vector<float> valuesOf (juce::AudioPluginInstance& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
        return values;
    }

    void fill (juce::AudioBuffer<float>& buffer, int offset)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto t = (float) (offset + i);
                buffer.setSample (c, i, 0.4f * std::sin (0.0571f * t * (float) (c + 1)) + 0.2f * std::sin (0.0031f * t));
            }
    }

    // The 22 track types a state can name.
    const char* const trackTypes[] = {
        "Vocal", "Backing Vocals Bus", "Bass", "Instrument Bus", "Melody Bus", "Drum Bus", "Kick", "Snare",
        "Hihat", "Tom 1", "Tom 2", "Tom 3", "Tom 4", "Overhead",
        "Vocal Room", "Backing Vocal Room", "Instrument Room", "Melody Room", "Snare Room", "Tom Room", "Drum Room",
        "Master",
    };
}

TEST (Vst3Host, ScanFindsOneEffectNamedBrevantPlugin)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    format.findAllTypesForFile (found, bundle().getFullPathName());
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Brevant Plugin");
    EXPECT_FALSE (found[0]->isInstrument);
    EXPECT_EQ (found[0]->numInputChannels, 2);
    EXPECT_EQ (found[0]->numOutputChannels, 2);
}

TEST (Vst3Host, NameAndParameters)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Brevant Plugin");

    // The 92 parameters, plus the bypass switch every VST3 host is given.
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 93);
    EXPECT_EQ (params[0]->getName (64), "Vocal Threshold");
    EXPECT_EQ (params[8]->getName (64), "Vocal Character");
    EXPECT_EQ (params[13]->getName (64), "Backing Vocal Air");
    EXPECT_EQ (params[91]->getName (64), "Master Output Gain");
    EXPECT_TRUE (params[92]->getName (64).containsIgnoreCase ("bypass"));

    // Defaults as a host sees them, normalised: the top of a threshold's
    // range, the middle of a boost, the bottom of the output gain.
    EXPECT_FLOAT_EQ (params[0]->getDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ (params[8]->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (params[91]->getDefaultValue(), 0.0f);
}

// What a host's generic editor sets for a knob's typed text, through the
// plug-in's edit controller: Vocal Threshold (-60..0 dB) at -30, normalised
// 0.5. A number, with or without its unit, sets the knob, held in the range;
// text that starts with no number leaves the value as it is.
TEST (Vst3Host, TypedTextSetsANumberAndLeavesAKnobAloneOtherwise)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* threshold = plugin->getParameters()[0];
    ASSERT_EQ (threshold->getName (64), "Vocal Threshold");
    threshold->setValueNotifyingHost (0.5f);
    ASSERT_FLOAT_EQ (threshold->getValue(), 0.5f);

    struct Case { const char* text; float normalised; };
    const Case cases[] = {
        { "-12", 0.8f },          // 48 / 60
        { "-12 dB", 0.8f },
        { "-100", 0.0f },
        { "1e400", 1.0f },
        { "abc", 0.5f },
        { "", 0.5f },
        { "nan", 0.5f },
        { "inf", 0.5f },
        { "-inf", 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (threshold->getValueForText (c.text), c.normalised, 1.0e-6f) << "\"" << c.text << "\"";
}

TEST (Vst3Host, StateSavedByOneInstanceRestoresIntoAnother)
{
    auto a = loadPlugin();
    auto b = loadPlugin();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    // Values the plug-in keeps as they are (its knobs snap to their steps):
    // the ends of each range, the default, and the middle of the first knob.
    const auto& params = a->getParameters();
    for (int i = 0; i < 92; ++i)
        if (i % 3 != 2)
            params[i]->setValueNotifyingHost ((float) (i % 3));
    params[0]->setValueNotifyingHost (0.5f);

    // Parameter changes reach the plug-in's processor with the next block.
    a->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    fill (buffer, 0);
    a->processBlock (buffer, midi);

    juce::MemoryBlock saved;
    a->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 9u);

    b->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto expected = valuesOf (*a);
    const auto restored = valuesOf (*b);
    ASSERT_EQ (restored.size(), expected.size());
    for (size_t i = 0; i < 92; ++i)
        EXPECT_NEAR (restored[i], expected[i], 1.0e-6f) << params[(int) i]->getName (64);
}

TEST (Vst3Host, StateWithASongAndTrackTypeIsAcceptedAndGarbageIsNot)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->getParameters()[0]->setValueNotifyingHost (0.25f);
    const auto before = valuesOf (*plugin);

    // Garbage in the component state leaves everything as it was.
    juce::MemoryBlock garbage ("not a state at all", 18);
    const auto hostGarbage = hostStateAround (garbage);
    plugin->setStateInformation (hostGarbage.getData(), (int) hostGarbage.getSize());
    EXPECT_EQ (valuesOf (*plugin), before);

    // A state with a song, a track type and one parameter: all other
    // parameters go back to their defaults.
    const auto state = hostStateAround (pluginBlob (
        "<PARAMETERS songTempo=\"97.3\" songTuning=\"432\" songKeyRoot=\"2\" songKeyMajor=\"1\" activeTrackType=\"Kick\">"
        "<PARAM id=\"kick_threshold\" value=\"-30.0\"/></PARAMETERS>"));
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    const auto& params = plugin->getParameters();
    for (int i = 0; i < 92; ++i)
    {
        const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (params[i]);
        const auto id = withId != nullptr ? withId->getParameterID() : juce::String();
        if (params[i]->getName (64) == "Kick Threshold")
            EXPECT_NEAR (params[i]->getValue(), 0.5f, 1.0e-6f); // -30 of -60..0
        else
            EXPECT_NEAR (params[i]->getValue(), params[i]->getDefaultValue(), 1.0e-6f) << params[i]->getName (64) << " " << id;
    }
}

TEST (Vst3Host, EveryTrackTypeProcessesOddBlocksAtCommonRatesWithoutNaN)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const int blockSize : { 1, 17, 64, 4096 })
        {
            auto plugin = loadPlugin (rate, blockSize);
            ASSERT_NE (plugin, nullptr);

            for (const char* type : trackTypes)
            {
                // Turn every knob somewhere away from its default so that the
                // stages behind them run.
                const auto state = hostStateAround (pluginBlob (
                    juce::String ("<PARAMETERS songTempo=\"128.0\" songTuning=\"440\" songKeyRoot=\"4\" songKeyMajor=\"0\" activeTrackType=\"")
                    + type + "\"/>"));
                plugin->setStateInformation (state.getData(), (int) state.getSize());
                for (int i = 0; i < 92; ++i)
                    plugin->getParameters()[i]->setValueNotifyingHost (plugin->getParameters()[i]->isBoolean() ? 1.0f : 0.7f);

                plugin->prepareToPlay (rate, blockSize);

                const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
                juce::AudioBuffer<float> buffer (channels, blockSize);
                juce::MidiBuffer midi;

                // Long enough to cross the key finder's 8192-sample analysis
                // and the master's spectrum frames.
                const int totalSamples = blockSize == 1 ? 2048 : 9000;
                bool finite = true;
                for (int done = 0; done < totalSamples && finite; done += blockSize)
                {
                    fill (buffer, done);
                    plugin->processBlock (buffer, midi);
                    for (int c = 0; c < plugin->getTotalNumOutputChannels() && finite; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            if (! std::isfinite (buffer.getSample (c, i)))
                                finite = false;
                }
                EXPECT_TRUE (finite) << type << " at " << rate << " Hz, blocks of " << blockSize;

                plugin->releaseResources();
            }
        }
    }
}

namespace
{
    // One bad sample one second into a busy signal, as a buggy instrument, a
    // damaged file or a denormal-heavy bounce earlier in the chain delivers it.
    struct BadSample
    {
        const char* name;
        float value;
        int length;   // frames replaced on both channels; 0: one sample on channel 0
    };

    const BadSample badSamples[] = {
        { "+inf", std::numeric_limits<float>::infinity(), 0 },
        { "-inf", -std::numeric_limits<float>::infinity(), 0 },
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0 },
        { "3e38", 3.0e38f, 0 },
        { "1e20", 1.0e20f, 0 },
        { "denormal burst", 1.0e-40f, 256 },
    };

    constexpr double badRate = 48000.0;
    constexpr int badBlock = 512;
    constexpr int badAt = 48000;
    constexpr int levelWindowStart = badAt + 96000;  // two seconds after it
    constexpr int levelWindowLength = 12000;

    // A chord, a bass note and a sharp noise hit every quarter second.
    float busy (int n, int channel)
    {
        const double t = (double) n / badRate;
        const double twoPi = 6.283185307179586;
        auto h = (juce::uint32) n * 2654435761u ^ ((juce::uint32) channel + 1u) * 0x9e3779b9u;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        const double noise = (double) h / 2147483648.0 - 1.0;
        return (float) (0.08 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 261.63 * t + channel) + std::sin (twoPi * 329.63 * t))
                        + 0.15 * std::sin (twoPi * 55.0 * t)
                        + 0.5 * std::exp (-(double) (n % 12000) / (0.03 * badRate)) * noise);
    }

    struct BadRun
    {
        bool finite = true;
        double windowDb = -200.0;
    };

    BadRun playWithBadSample (const char* type, const BadSample* bad)
    {
        BadRun run;
        auto plugin = loadPlugin (badRate, badBlock);
        if (plugin == nullptr)
        {
            run.finite = false;
            return run;
        }

        const auto state = hostStateAround (pluginBlob (
            juce::String ("<PARAMETERS songTempo=\"120.0\" songTuning=\"440\" songKeyRoot=\"9\" songKeyMajor=\"0\" activeTrackType=\"")
            + type + "\"/>"));
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        plugin->prepareToPlay (badRate, badBlock);

        const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, badBlock);
        juce::MidiBuffer midi;
        double sumOfSquares = 0.0;
        const int total = levelWindowStart + levelWindowLength;

        for (int start = 0; start < total; start += badBlock)
        {
            buffer.clear();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < badBlock; ++i)
                {
                    const int n = start + i;
                    float v = busy (n, c);
                    if (bad != nullptr && ((bad->length == 0 && n == badAt && c == 0)
                                           || (bad->length > 0 && n >= badAt && n < badAt + bad->length)))
                        v = bad->value;
                    buffer.setSample (c, i, v);
                }

            plugin->processBlock (buffer, midi);

            for (int c = 0; c < plugin->getTotalNumOutputChannels(); ++c)
                for (int i = 0; i < badBlock; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    run.finite = run.finite && std::isfinite (v);
                    if (start + i >= levelWindowStart)
                        sumOfSquares += (double) v * v;
                }
        }

        plugin->releaseResources();
        const double rms = std::sqrt (sumOfSquares / (2.0 * levelWindowLength));
        run.windowDb = rms > 0.0 ? 20.0 * std::log10 (rms) : -200.0;
        return run;
    }
}

TEST (Vst3Host, ABadSampleFromUpstreamNeitherPoisonsNorSilencesAStripARoomOrTheMaster)
{
    for (const char* type : { "Vocal", "Vocal Room", "Master" })
    {
        SCOPED_TRACE (type);
        const auto reference = playWithBadSample (type, nullptr);
        ASSERT_TRUE (reference.finite);
        ASSERT_GT (reference.windowDb, -50.0);

        for (const auto& bad : badSamples)
        {
            SCOPED_TRACE (bad.name);
            const auto run = playWithBadSample (type, &bad);
            EXPECT_TRUE (run.finite);
            EXPECT_GT (run.windowDb, -50.0) << "silent";
            EXPECT_NEAR (run.windowDb, reference.windowDb, 6.0);
        }
    }
}

TEST (Vst3Host, EditorOpensOnItsStartPageAndCloses)
{
    // The start page follows the instance's state: no report gives the song
    // page (760 x 470), a song without a track the track page (760 x 612).
    // The editor opens at scale 1 unless the screen is too small for that:
    // it never opens wider than 95 % of the screen or taller than 90 %.
    struct Case
    {
        const char* state;
        double width, height;
    };
    const Case cases[] = {
        { "<PARAMETERS/>", 760.0, 470.0 },
        { "<PARAMETERS songTempo=\"97.5\" songTuning=\"432\" songKeyRoot=\"10\" songKeyMajor=\"0\"/>", 760.0, 612.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());
        const auto state = hostStateAround (pluginBlob (c.state));
        plugin->setStateInformation (state.getData(), (int) state.getSize());

        double scale = 1.0;
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            scale = juce::jmin (1.0, display->userArea.getWidth() * 0.95 / c.width, display->userArea.getHeight() * 0.9 / c.height);

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (plugin->getActiveEditor(), editor.get());

        // The framework's generic editor, a list of the parameters, has a
        // size of its own.
        EXPECT_NEAR (editor->getWidth(), juce::roundToInt (c.width * scale), 1);
        EXPECT_NEAR (editor->getHeight(), juce::roundToInt (c.height * scale), 1);

        editor.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }
}

namespace
{
    // Every size the host's window for the editor takes, from the one it has
    // when the editor is created on.
    struct HostWindowSizes : private juce::ComponentListener
    {
        explicit HostWindowSizes (juce::Component& w) : window (w)
        {
            sizes.add (window.getLocalBounds());
            window.addComponentListener (this);
        }
        ~HostWindowSizes() override { window.removeComponentListener (this); }

        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                sizes.add (c.getLocalBounds());
        }

        juce::Component& window;
        juce::Array<juce::Rectangle<int>> sizes;
    };
}

TEST (Vst3Host, AnEditorOpenedOnAModulePageGivesTheHostThatPagesSizeAndNoOther)
{
    // The user's scale is 1.5 and the instance sits on the Vocal track: the
    // editor opens on the Vocal page, 1130 x 260, so 1695 x 390 where the
    // display has room for it. A host whose window only grows would keep
    // any larger size it was told on the way.
    const HostTestSupport::StoredScale stored ("1.500");
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto state = hostStateAround (pluginBlob (HostTestSupport::vocalState()));
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    const auto vocalPage = HostTestSupport::pageSizeOnThisDisplay (1130, 260, 1.5);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindowSizes window (*editor);
    HostTestSupport::ignoreWindowSystemErrors();
    editor->addToDesktop (0);
    editor->setVisible (true);

    EXPECT_TRUE (HostTestSupport::runMessagesUntil ([&] { return window.sizes.getLast() == vocalPage; }))
        << "the host's window took " << HostTestSupport::sizesText (window.sizes);
    for (const auto& size : window.sizes)
        EXPECT_EQ (size, vocalPage) << "the host's window took " << HostTestSupport::sizesText (window.sizes);

    editor.reset();
}

namespace
{
    // The edges of what differs from the page's frame colour, which fills
    // the margins around a page and its own outer band: the page's outline.
    // The window's resize corner (its bottom-right 18 x 18 pixels) is no
    // part of the page.
    juce::Rectangle<int> outlineOfThePage (const juce::Image& pixels)
    {
        const juce::Colour frame (0xff0d0d1a);
        const auto corner = pixels.getBounds().removeFromBottom (18).removeFromRight (18);
        int left = pixels.getWidth(), top = pixels.getHeight(), right = -1, bottom = -1;
        for (int y = 0; y < pixels.getHeight(); ++y)
            for (int x = 0; x < pixels.getWidth(); ++x)
                if (pixels.getPixelAt (x, y) != frame && ! corner.contains (x, y))
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        return right < left ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }
}

TEST (Vst3Host, AHostThatKeepsItsWindowAndSizesTheEditorBackLateStoresNothing)
{
    // The track page at 1.0 (760 x 612). The user picks Kick (650 x 260):
    // the plug-in asks for that size and the host grants it. Two seconds
    // later the host, which keeps its 760 x 612 window, sizes the editor back
    // to it; as it does for every size, it first checks the size with the
    // plug-in, which bends it to the page's proportions: 760 x 304, the page
    // at 1.0 with margins. Nothing is the user's: the scale file keeps its
    // bytes, and Kick shows whole and centred at 1.0 in the editor's window.
    const HostTestSupport::StoredScale stored ("1.000");
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto state = hostStateAround (pluginBlob ("<PARAMETERS songTempo=\"97.5\" songTuning=\"432\" songKeyRoot=\"10\" songKeyMajor=\"0\"/>"));
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostTestSupport::ignoreWindowSystemErrors();
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (760, 612));

    unsigned long pluginWindow = 0;
    ASSERT_TRUE (HostTestSupport::runMessagesUntil ([&]
    {
        pluginWindow = HostTestSupport::deepestWindowIn (editor->getWindowHandle());
        return pluginWindow != 0 && HostTestSupport::windowSize (pluginWindow) == juce::Rectangle<int> (760, 612)
            && ! HostTestSupport::windowPixels (pluginWindow).isNull();
    }));

    // Kick on the routing map.
    ASSERT_TRUE (HostTestSupport::clickIn (pluginWindow, { 231, 90 }));
    EXPECT_TRUE (HostTestSupport::runMessagesUntil ([&] { return editor->getLocalBounds() == juce::Rectangle<int> (650, 260); }))
        << "the host's window is " << editor->getLocalBounds().toString();

    HostTestSupport::runMessagesUntil ([] { return false; }, std::chrono::seconds (2));
    editor->setSize (760, 612);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (760, 304));

    // Longer than the plug-in waits before it stores a scale the user set.
    HostTestSupport::runMessagesUntil ([] { return false; }, std::chrono::seconds (2));
    EXPECT_EQ (stored.file.loadFileAsString(), "1.000");

    juce::Rectangle<int> outline;
    EXPECT_TRUE (HostTestSupport::runMessagesUntil ([&]
    {
        if (HostTestSupport::windowSize (pluginWindow) != juce::Rectangle<int> (760, 304))
            return false;
        outline = outlineOfThePage (HostTestSupport::windowPixels (pluginWindow));
        // The outline sits 10 pixels inside the page, 650 x 260 at 1.0
        // centred in 760 x 304 at (55, 22); its line is 3 wide, centred on
        // the edge of the panel.
        return std::abs (outline.getX() - (760 - outline.getRight())) <= 1
            && std::abs (outline.getY() - (304 - outline.getBottom())) <= 1
            && std::abs (outline.getWidth() - (650 - 20 + 3)) <= 2
            && std::abs (outline.getHeight() - (260 - 20 + 3)) <= 2;
    }, std::chrono::seconds (10))) << "the page's outline is at " << outline.toString();

    editor.reset();
}
