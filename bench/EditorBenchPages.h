#pragma once

// What the editor benchmarks share: a private home and the framework started
// once, the pages they open and how a processor is brought to each page.

#include "plugin/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace juce
{
    // The framework's own dispatcher for one queued message.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace EditorBench
{
    // The editor reads (and a resize writes) small files in the user's
    // application-data folder: give the benchmark a private home first.
    inline void startGui()
    {
        static const bool homeSet = []
        {
            std::string tmpl = (std::filesystem::temp_directory_path() / "brevant-bench-home-XXXXXX").string();
            if (char* dir = ::mkdtemp (tmpl.data()))
                ::setenv ("HOME", dir, 1);
            return true;
        }();
        juce::ignoreUnused (homeSet);
        // Never shut down: the framework's own shutdown lists are function
        // statics that exit may already have destroyed by then.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (gui);
    }

    enum class Page { song, track, kick, vocal, master, room };

    inline const char* pageName (Page page)
    {
        switch (page)
        {
            case Page::song:   return "song";
            case Page::track:  return "track";
            case Page::kick:   return "module/kick";
            case Page::vocal:  return "module/vocal";
            case Page::master: return "module/master";
            case Page::room:   return "module/vocal room";
        }
        return "";
    }

    // A song and the page's track, so that the editor opens on that page; the
    // song page needs neither.
    inline void setUpProcessor (BrevantPluginAudioProcessor& p, Page page)
    {
        if (page == Page::song)
            return;
        p.applySongSettingsInternal ({ 97.5, 432, 10, false, true });
        const char* track = page == Page::kick     ? "Kick"
                          : page == Page::vocal    ? "Vocal"
                          : page == Page::master   ? "Master"
                          : page == Page::room     ? "Vocal Room"
                                                   : "";
        p.setLastMixplanData (p.mixplanRawText, track);
    }

    // Brings the main editor to its page's own size, with the flash faded.
    inline void settle (BrevantPluginAudioProcessorEditor& editor)
    {
        for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
        for (int tick = 0; tick < 12; ++tick)
            editor.timerCallback();
    }
}
