#pragma once

// What the host tests share: the plug-in's own state blob as a host hands it
// over, the scale file the plug-in reads when its editor opens, the size a
// page of the editor is given on the display the tests run on, and the host's
// message loop and window-system errors.
//
// Threads: the test's main thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <ostream>
#include <thread>

namespace juce
{
    // The framework's own dispatcher for one queued message (its plug-in
    // wrappers on Linux drive their message thread with it).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);

    // Sizes in a failed check's message read as sizes.
    inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
}

namespace HostTestSupport
{
    // The plug-in's own state blob: the framework's binary XML around a
    // "PARAMETERS" element.
    inline juce::MemoryBlock pluginBlob (const juce::String& xmlText)
    {
        juce::MemoryBlock blob;
        if (auto xml = juce::parseXML (xmlText))
            juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        return blob;
    }

    // An instance with a song and the Vocal track: its editor opens on the
    // Vocal module page, 1130 x 260 at scale 1.
    inline const char* vocalState()
    {
        return "<PARAMETERS songTempo=\"97.5\" songTuning=\"432\" songKeyRoot=\"10\" songKeyMajor=\"0\" "
               "activeTrackType=\"Vocal\"/>";
    }

    // "ui_scale.txt" in the plug-in's folder under the test's private HOME,
    // holding a scale for as long as the object lives.
    struct StoredScale
    {
        explicit StoredScale (const char* text)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }
        ~StoredScale() { file.deleteFile(); }

        const juce::File file { juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                    .getChildFile (".config/Brevant/ui_scale.txt") };
    };

    // The size the editor gives a page of w x h at the user's scale: that
    // scale, or the largest at which the page takes at most 95 % of the
    // primary display's usable width and 90 % of its height.
    inline juce::Rectangle<int> pageSizeOnThisDisplay (int w, int h, double scale)
    {
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            scale = juce::jmin (scale, display->userArea.getWidth() * 0.95 / w, display->userArea.getHeight() * 0.9 / h);
        return { juce::roundToInt (w * scale), juce::roundToInt (h * scale) };
    }

    // Runs the host's message loop until the condition holds or the deadline
    // passes; true if it holds.
    template <typename Condition>
    bool runMessagesUntil (Condition condition, std::chrono::seconds deadline = std::chrono::seconds (30))
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    // Makes errors the X server reports harmless, as hosts built on the
    // framework do (see HostWindowSystem.cpp); called before a host window
    // goes on the screen.
    void ignoreWindowSystemErrors();

    // The plug-in's own window inside a host's native window: the deepest
    // window in it that shows something; 0 where there is none or no
    // display.
    unsigned long deepestWindowIn (void* hostWindow);

    // A native window's size; empty where it cannot be asked.
    juce::Rectangle<int> windowSize (unsigned long window);

    // A press and release of the left button at a point of a native window,
    // sent to it by the X server as another program sends them.
    bool clickIn (unsigned long window, juce::Point<int> at);

    // What a native window shows; a null image where it is not on the
    // screen.
    juce::Image windowPixels (unsigned long window);

    inline juce::String sizesText (const juce::Array<juce::Rectangle<int>>& sizes)
    {
        juce::StringArray texts;
        for (const auto& s : sizes)
            texts.add (juce::String (s.getWidth()) + "x" + juce::String (s.getHeight()));
        return texts.joinIntoString (", ");
    }
}
