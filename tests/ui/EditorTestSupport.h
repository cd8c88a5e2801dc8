#pragma once

// Helpers shared by the editor's tests: a reach into the main editor's
// widgets and state, the message queue pumped by hand (tests run no message
// loop), and a clean application-data folder per test.

#include "plugin/PluginProcessor.h"
#include "plugin/SongSettings.h"
#include "ui/PluginEditor.h"
#include "ui/ScalableEditor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace juce
{
    // The framework's own dispatcher for one queued message (its plug-in
    // wrappers on Linux drive their message thread with it).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Runs every message queued so far (posted calls, async updates).
inline void pumpMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

struct PluginEditorTestAccess
{
    using Editor = BrevantPluginAudioProcessorEditor;

    static juce::TextEditor& tempoEditor (Editor& e) { return e.tempoEditor; }
    static juce::ComboBox& tuningBox (Editor& e) { return e.tuningBox; }
    static juce::ComboBox& keyBox (Editor& e) { return e.keyBox; }
    static juce::TextButton& calculateButton (Editor& e) { return e.calculateButton; }
    static juce::TextButton& tempoDownButton (Editor& e) { return e.tempoDownButton; }
    static juce::TextButton& tempoUpButton (Editor& e) { return e.tempoUpButton; }
    static juce::TextButton& keyResetButton (Editor& e) { return e.keyResetButton; }
    static juce::TextButton& backButton (Editor& e) { return e.backButton; }
    static juce::TextButton& helpButton (Editor& e) { return e.helpButton; }
    static juce::Label& keyHintLabel (Editor& e) { return e.keyHintLabel; }
    static juce::Label& keyResultLabel (Editor& e) { return e.keyResultLabel; }
    static juce::Label& trackTitleLabel (Editor& e) { return e.trackTitleLabel; }
    static juce::TextEditor& checkView (Editor& e) { return e.checkView; }
    static SongBadge& songBadge (Editor& e) { return e.songBadge; }
    static RoutingMapComponent* routingMap (Editor& e) { return e.routingMap.get(); }
    static PageChangeGuard& pageChangeGuard (Editor& e) { return e.pageChangeGuard; }
    static ChannelStripControlsComponent* stripPanel (Editor& e) { return e.stripPanel.get(); }
    static RoomControlsComponent* roomPanel (Editor& e) { return e.roomPanel.get(); }
    static MasterControlsComponent* masterPanel (Editor& e) { return e.masterPanel.get(); }
    static const juce::String& reportText (Editor& e) { return e.reportText; }
    static const MixplanData& reportMap (Editor& e) { return e.reportMap; }
    static void setFlashLevel (Editor& e, float f) { e.flashLevel = f; }

    struct SongPageAreas
    {
        juce::Rectangle<int> keyFinder, bubble, mascot, tempoCard, tuningCard, keyCard, tempoCaption, tuningCaption, keyCaption;
    };
    static SongPageAreas areas (Editor& e)
    {
        return { e.keyFinderArea, e.bubbleArea, e.mascotArea, e.tempoCard, e.tuningCard, e.keyCard,
                 e.tempoCaptionArea, e.tuningCaptionArea, e.keyCaptionArea };
    }

    static void clickBack (Editor& e) { e.backButton.onClick(); }
    static void clickBadge (Editor& e) { e.songBadge.onClick(); }
    static void clickHelp (Editor& e) { e.helpButton.onClick(); }
    static void clickCalculate (Editor& e) { e.calculateButton.onClick(); }
    static void clickKeyReset (Editor& e) { e.keyResetButton.onClick(); }
    static void chooseOnMap (Editor& e, const juce::String& name) { e.routingMap->onTrackChosen (name); }
};

using Access = PluginEditorTestAccess;

// Every test starts with no application-data folder and the session song
// unset, and leaves them so. Outer editors see no display, so their sizes do
// not depend on the machine, and their clock stands still until a test moves
// it on, so whose resize it is never depends on how fast the machine runs.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder().deleteRecursively();
        setSession ({});
        BrevantScalableEditor::primaryUserArea = [] { return juce::Rectangle<int>(); };
        BrevantScalableEditor::userAreaHolding = [] (juce::Rectangle<int>) { return juce::Rectangle<int>(); };
        BrevantScalableEditor::millisecondClock = [] { return clockNow(); };
    }

    static juce::uint32& clockNow()
    {
        static juce::uint32 now = 0;
        return now;
    }
    static void advanceClock (juce::uint32 ms) { clockNow() += ms; }

    void TearDown() override
    {
        pumpMessages();
        folder().deleteRecursively();
        setSession ({});
    }

    static juce::File folder() { return SongSettingsStore::getFolder(); }
    static juce::File lastSongFile() { return folder().getChildFile ("last-song.xml"); }
    static juce::File scaleFile() { return folder().getChildFile ("ui_scale.txt"); }

    static void setSession (const SongSettings& s)
    {
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        SongSettingsStore::sessionValue() = s;
    }
    static SongSettings session()
    {
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        return SongSettingsStore::sessionValue();
    }

    static void writeBytes (const juce::File& f, const std::string& bytes)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithData (bytes.data(), bytes.size());
    }
    static std::string readBytes (const juce::File& f)
    {
        juce::MemoryBlock mb;
        f.loadFileAsData (mb);
        return std::string ((const char*) mb.getData(), mb.getSize());
    }

    // A scale file written a while ago; its modification time, so that a
    // test can tell nothing wrote it since.
    static juce::Time writeScaleFileAWhileAgo (const std::string& bytes)
    {
        writeBytes (scaleFile(), bytes);
        scaleFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (10));
        return scaleFile().getLastModificationTime();
    }

    static int trackIndex (const juce::String& name)
    {
        const auto types = getAllTrackTypes();
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i].name == name)
                return (int) i;
        return -1;
    }
};
