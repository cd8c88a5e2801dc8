/*
 * Checks how the plugin editor picks its page, size and visible widgets from the state its
 * processor already holds, and what clicks change afterwards. Data goes into the processor first,
 * the editor is then built on it, and the tests read back both the editor and the processor's
 * selection. A table of starting states drives the parameterized test; the others walk through
 * sequences of user actions. The processor outlives its editors here, so one state can be reopened
 * by several editors in turn. Where a late resize could matter, pumpMessages() runs the queued
 * messages before the size is read.
 */
#include "EditorTestSupport.h"

#include "support/GeneratedReport.h"

#include <thread>

namespace
{
    // One starting state and its outcome: report and trackType go into the processor, and the
    // values from page onwards are what the editor and the processor must then show.
    struct StartCase
    {
        const char* name;
        bool report;
        const char* trackType;
        UiState page;
        // -1 while no track is open, otherwise the row in the track table, for example 6 for Kick.
        int trackIndex;
        int width, height;             // the page's size, from construction on
        // kind is 0 without a module, 1 for a strip, 2 for a room and 3 for the master; strip and
        // room stay -1 unless their own kind is selected.
        int kind, strip, room;         // the processor's selection afterwards
    };

    // A module page needs both a report and an exact track name: "kick" and "Bogus" end on the
    // track page just like an empty name, and "Kick" without a report stays on the song page. Room
    // numbers count from the first room, so Vocal Room is track 14 but room 0.
    const StartCase startCases[] = {
        { "fresh", false, "", UiState::songPage, -1, 760, 470, 0, -1, -1 },
        { "no report but a track", false, "Kick", UiState::songPage, -1, 760, 470, 0, -1, -1 },
        { "report without track", true, "", UiState::trackPage, -1, 760, 612, 0, -1, -1 },
        { "Kick", true, "Kick", UiState::modulePage, 6, 650, 260, 1, 6, -1 },
        { "Snare", true, "Snare", UiState::modulePage, 7, 890, 260, 1, 7, -1 },
        { "Master", true, "Master", UiState::modulePage, 21, 680, 590, 3, -1, -1 },
        { "Vocal Room", true, "Vocal Room", UiState::modulePage, 14, 760, 612, 2, -1, 0 },
        { "wrong case", true, "kick", UiState::trackPage, -1, 760, 612, 0, -1, -1 },
        { "unknown", true, "Bogus", UiState::trackPage, -1, 760, 612, 0, -1, -1 },
    };

    // Every child that the page switch shows or hides, by role.
    std::map<juce::String, bool> visibility (BrevantPluginAudioProcessorEditor& e)
    {
        // These are component names, compared with getName(), so renaming a widget in the editor
        // has to be followed here and in expectedVisibility().
        static const char* roles[] = { "tempoEditor", "tempoDownButton", "tempoUpButton", "tuningBox", "keyBox",
                                       "calculateButton", "keyResetButton", "helpButton", "backButton", "keyHintLabel",
                                       "keyResultLabel", "routingMap", "songBadge", "trackTitleLabel", "checkView" };
        // A role without a matching child gets no entry, so a missing widget makes the comparison
        // with the expected map fail instead of counting as hidden.
        std::map<juce::String, bool> v;
        for (auto* c : e.getChildren())
            for (auto* role : roles)
                if (c->getName() == role)
                    v[role] = c->isVisible();
        return v;
    }

    // backOnSongPage matters for the song page alone: the track page hides the back button and the
    // module page shows it, whatever is passed.
    std::map<juce::String, bool> expectedVisibility (UiState page, bool backOnSongPage)
    {
        // Help is the one widget common to the three pages, so it starts as true and each branch
        // switches on its own. The keys must be the same fifteen as in visibility(), because the
        // maps are compared whole.
        std::map<juce::String, bool> v {
            { "tempoEditor", false }, { "tempoDownButton", false }, { "tempoUpButton", false }, { "tuningBox", false },
            { "keyBox", false }, { "calculateButton", false }, { "keyResetButton", false }, { "helpButton", true },
            { "backButton", false }, { "keyHintLabel", false }, { "keyResultLabel", false }, { "routingMap", false },
            { "songBadge", false }, { "trackTitleLabel", false }, { "checkView", false } };

        if (page == UiState::songPage)
        {
            for (auto* n : { "tempoEditor", "tempoDownButton", "tempoUpButton", "tuningBox", "keyBox", "calculateButton", "keyResetButton" })
                v[n] = true;
            v["backButton"] = backOnSongPage;
        }
        else if (page == UiState::trackPage)
        {
            v["routingMap"] = true;
            v["songBadge"] = true;
        }
        else
        {
            // The module's panel is not in this map; the tests reach it through the Access
            // getters.
            v["trackTitleLabel"] = true;
            v["backButton"] = true;
        }
        return v;
    }

}

// Joins the shared editor fixture with a StartCase parameter; GoogleTest builds a new fixture
// object for each row.
class StartPage : public EditorTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P (StartPage, FollowsTheProcessorsState)
{
    const auto& c = GetParam();
    BrevantPluginAudioProcessor p;
    // The state has to be in place before the editor is built, since the page chosen at
    // construction is what is under test. The track type is passed in both branches, so a row can
    // have a track without a report.
    if (c.report)
        p.setLastMixplanData (generatedReport(), c.trackType);
    else
        p.setLastMixplanData ({}, c.trackType);

    // Held by pointer so that it can be closed in mid-test while the processor lives on.
    auto editor = std::make_unique<BrevantPluginAudioProcessorEditor> (p);

    // A host takes the editor's size as it is once constructed, and some
    // hosts keep every size they are told: the page's own size comes at once
    // and stays.
    EXPECT_EQ (editor->getUiState(), c.page);
    EXPECT_EQ (editor->getCurrentTrackIndex(), c.trackIndex);
    EXPECT_EQ (editor->getWidth(), c.width);
    EXPECT_EQ (editor->getHeight(), c.height);
    EXPECT_EQ (visibility (*editor), expectedVisibility (c.page, c.report));

    // Runs whatever construction left in the queue; size and page must still be the same
    // afterwards.
    pumpMessages();
    EXPECT_EQ (editor->getWidth(), c.width);
    EXPECT_EQ (editor->getHeight(), c.height);
    EXPECT_EQ (editor->getUiState(), c.page);

    EXPECT_EQ (p.activeKind.load(), c.kind);
    EXPECT_EQ (p.activeStripIndex.load(), c.strip);
    EXPECT_EQ (p.activeRoomIndex.load(), c.room);
    // The name is kept as given even when it matches no track: the "wrong case" row still reads
    // "kick" here.
    EXPECT_EQ (p.activeTrackType, juce::String (c.trackType));

    const bool hasPanel = Access::stripPanel (*editor) != nullptr || Access::roomPanel (*editor) != nullptr
                       || Access::masterPanel (*editor) != nullptr;
    EXPECT_EQ (hasPanel, c.page == UiState::modulePage);
    // The panel has to agree with the kind, so for kind 0 these three checks expect no panel at
    // all.
    EXPECT_EQ (Access::stripPanel (*editor) != nullptr, c.kind == 1);
    EXPECT_EQ (Access::roomPanel (*editor) != nullptr, c.kind == 2);
    EXPECT_EQ (Access::masterPanel (*editor) != nullptr, c.kind == 3);
    if (auto* panel = Access::stripPanel (*editor))
    {
        EXPECT_TRUE (panel->isVisible());
    }

    // Closing changes nothing in the processor.
    const auto report = p.mixplanRawText;
    // Destroys the editor while p is still alive, so the fields read below show what closing left
    // behind.
    editor.reset();
    EXPECT_EQ (p.activeKind.load(), c.kind);
    EXPECT_EQ (p.activeTrackType, juce::String (c.trackType));
    EXPECT_EQ (p.mixplanRawText, report);
}

INSTANTIATE_TEST_SUITE_P (Cases, StartPage, ::testing::ValuesIn (startCases),
                          [] (const auto& info)
                          {
                              // GoogleTest wants unique names made of letters, digits and
                              // underscores. Spaces are dropped here, so "no report but a track"
                              // becomes "noreportbutatrack"; rows that differ only in dropped
                              // characters would collide.
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

// Each block builds a new editor on the same processor and closes or moves it before the queue is
// pumped, so a resize posted during construction would show up as a wrong size.
TEST_F (EditorTest, NothingQueuedAtConstructionResizesTheEditorLater)
{
    BrevantPluginAudioProcessor p;
    p.setLastMixplanData (generatedReport(), "Kick");

    // The editor is gone before its queued messages run.
    {
        BrevantPluginAudioProcessorEditor editor (p);
    }
    pumpMessages();

    // The user left the module page first.
    {
        BrevantPluginAudioProcessorEditor editor (p);
        // Must come before pumpMessages(): Kick's 650 x 260 may not return once the track page has
        // set 760 x 612.
        Access::clickBack (editor);
        pumpMessages();
        EXPECT_EQ (editor.getUiState(), UiState::trackPage);
        EXPECT_EQ (editor.getWidth(), 760);
        EXPECT_EQ (editor.getHeight(), 612);
    }

    // ... or chose another track: nothing queued sizes it afterwards.
    {
        BrevantPluginAudioProcessorEditor editor (p);
        Access::chooseOnMap (editor, "Snare");
        // This width differs from Kick's 650 and from Snare's 890, so a late resize for either
        // track would be noticed.
        editor.setSize (760, 612);
        pumpMessages();
        EXPECT_EQ (editor.getCurrentTrackIndex(), 7);
        EXPECT_EQ (editor.getWidth(), 760);
    }
}

// Walks one editor through the pages and back. The order matters, since each expectation rests on
// the state left by the step before.
TEST_F (EditorTest, PagesShowTheirWidgets)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);

    EXPECT_EQ (visibility (editor), expectedVisibility (UiState::songPage, false));
    EXPECT_FLOAT_EQ (editor.getFlashLevel(), 0.0f);

    // This processor starts without a report; calculating supplies one, which is what opens the
    // track page and later brings the back button to the song page.
    editor.onCalculateClicked();
    EXPECT_EQ (visibility (editor), expectedVisibility (UiState::trackPage, false));
    EXPECT_FLOAT_EQ (editor.getFlashLevel(), 0.2f);

    Access::chooseOnMap (editor, "Kick");
    EXPECT_EQ (visibility (editor), expectedVisibility (UiState::modulePage, false));
    EXPECT_FLOAT_EQ (editor.getFlashLevel(), 0.6f);
    EXPECT_EQ (Access::trackTitleLabel (editor).getText(), "Kick");
    ASSERT_NE (Access::stripPanel (editor), nullptr);
    EXPECT_TRUE (Access::stripPanel (editor)->isVisible());

    // Back: the panel stays alive, hidden; the processor keeps its module.
    auto* panel = Access::stripPanel (editor);
    Access::clickBack (editor);
    EXPECT_EQ (editor.getUiState(), UiState::trackPage);
    EXPECT_EQ (Access::stripPanel (editor), panel);
    EXPECT_FALSE (panel->isVisible());
    // Strip 6 is Kick: leaving its page does not clear the selection.
    EXPECT_EQ (p.activeStripIndex.load(), 6);
    EXPECT_EQ (editor.getHeight(), 612);

    // The song page now offers "< Back", as the processor has a report.
    const auto flash = editor.getFlashLevel();
    // The flash level is read before the click because going to the song page must leave it alone,
    // unlike calculating (0.2) or choosing a track (0.6).
    Access::clickBadge (editor);
    EXPECT_EQ (visibility (editor), expectedVisibility (UiState::songPage, true));
    EXPECT_FLOAT_EQ (editor.getFlashLevel(), flash);
    EXPECT_EQ (editor.getHeight(), 470);

    Access::clickBack (editor);
    EXPECT_EQ (editor.getUiState(), UiState::trackPage);
}

// Calculating puts 97.5 and key 3 in force. The later 150 and key 5 are entered but not
// calculated, so after leaving and returning the controls must show the applied values again.
TEST_F (EditorTest, TheBadgeBringsBackTheSongInForce)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);
    Access::tempoEditor (editor).setText ("97.5", false);
    Access::keyBox (editor).setSelectedId (3);
    editor.onCalculateClicked();

    Access::clickBadge (editor);
    Access::tempoEditor (editor).setText ("150", false);
    Access::keyBox (editor).setSelectedId (5);
    Access::clickBack (editor);
    Access::clickBadge (editor);

    EXPECT_EQ (editor.getUiState(), UiState::songPage);
    EXPECT_EQ (Access::tempoEditor (editor).getText(), "97.5");
    EXPECT_EQ (Access::keyBox (editor).getSelectedId(), 3);

    // Without an applied song the controls keep what they hold.
    setSession ({});
    BrevantPluginAudioProcessor q;
    // A report without applied settings gives a track page with a badge to click but no song to
    // restore, so the typed 150 stays.
    q.setLastMixplanData (generatedReport(), {});
    BrevantPluginAudioProcessorEditor other (q);
    Access::clickBadge (other);
    Access::tempoEditor (other).setText ("150", false);
    Access::clickBack (other);
    Access::clickBadge (other);
    EXPECT_EQ (Access::tempoEditor (other).getText(), "150");
}

TEST_F (EditorTest, TheBadgeShowsTheProcessorsSong)
{
    struct BadgeCase { SongSettings song; const char* tempo; const char* key; const char* tuning; };
    // The third value counts semitones from C, so 1 is C#, 9 is A and 11 is B; the fourth adds the
    // "m" when false. A whole tempo loses its decimals: 120.0 reads "120 BPM".
    const BadgeCase cases[] = {
        { { 120.0, 440, 9, false, false }, "Not set", "", "" },
        { { 120.0, 440, 9, false, true }, "120 BPM", "Am", "440 Hz" },
        { { 96.5, 432, 1, true, true }, "96.5 BPM", "C#", "432 Hz" },
        { { 99.9, 440, 11, false, true }, "99.9 BPM", "Bm", "440 Hz" },
    };

    for (const auto& c : cases)
    {
        BrevantPluginAudioProcessor p;
        // The first row's numbers never reach the processor, which is why its badge has no key or
        // tuning text.
        if (c.song.applied)
            p.applySongSettingsInternal (c.song);
        BrevantPluginAudioProcessorEditor editor (p);
        const auto& badge = Access::songBadge (editor);
        EXPECT_EQ (badge.tempoText, juce::String (c.tempo));
        EXPECT_EQ (badge.keyText, juce::String (c.key));
        EXPECT_EQ (badge.tuningText, juce::String (c.tuning));
    }
}

TEST_F (EditorTest, HelpOpensTheManualAndStaysOnThePage)
{
    EXPECT_TRUE (BrevantPluginAudioProcessorEditor::manualAddress().endsWith ("/plugin-manual"));
    EXPECT_TRUE (BrevantPluginAudioProcessorEditor::manualAddress().startsWith ("http"));

    // A stand-in browser launcher first on PATH records what it was given.
    const auto bin = juce::File::createTempFile ("bin");
    bin.createDirectory();
    const auto record = bin.getChildFile ("opened.txt");
    const auto stub = bin.getChildFile ("xdg-open");
    // printf adds no newline, so the file holds exactly the address. The script is written without
    // a byte order mark, because "#!" must be its first two bytes.
    stub.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
    // Without the execute bit the search along PATH would pass over this file and go on to a real
    // launcher.
    stub.setExecutePermission (true);
    // Copied before the change: the variable is process-wide and has to be put back for the tests
    // that follow.
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);
    Access::clickHelp (editor);

    // The launcher runs in a process of its own; on a busy machine it may
    // take a while to start, so wait for what it writes, not for a time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (2);
    // A missing file reads as an empty string and a half-written one as part of the address, so
    // comparing with the whole address waits out both. The deadline lets a launch that never
    // happens fail below instead of hanging.
    while (record.loadFileAsString() != BrevantPluginAudioProcessorEditor::manualAddress()
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    EXPECT_EQ (record.loadFileAsString(), BrevantPluginAudioProcessorEditor::manualAddress());
    EXPECT_EQ (editor.getUiState(), UiState::songPage);
    EXPECT_EQ (editor.getHeight(), 470);
    bin.deleteRecursively();
}

// The first editor leaves Kick selected in the processor. Two of its fields are then set by hand
// to values that building the second editor must replace.
TEST_F (EditorTest, ReopeningOnAStripStopsItsListeningAndAppliesItsReportAgain)
{
    BrevantPluginAudioProcessor p;
    p.applySongSettingsInternal ({ 120.0, 440, 9, false, true });
    {
        BrevantPluginAudioProcessorEditor first (p);
        Access::chooseOnMap (first, "Kick");
    }
    p.channelStrips[6]->listenIndex = 0;
    p.channelStrips[6]->attackMs = -1.0f;
    // A real copy is needed: assigning a ValueTree shares its data, and the tree would then be
    // compared with itself.
    const auto tree = p.parameters.state.createCopy();

    BrevantPluginAudioProcessorEditor second (p);
    EXPECT_EQ (second.getUiState(), UiState::modulePage);
    // -2 means that nothing is listened to; 0 was set above.
    EXPECT_EQ (p.channelStrips[6]->listenIndex.load(), -2);
    EXPECT_NE (p.channelStrips[6]->attackMs, -1.0f);
    EXPECT_TRUE (p.parameters.state.isEquivalentTo (tree)); // the same report and track type again
}
