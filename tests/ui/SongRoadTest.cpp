/*
 * Drives the plugin's editor through its song page: tempo, tuning and key go in, Calculate turns
 * them into a report, and the tests check where the result lands. A song reaches four places: the
 * processor, the process-wide session, the last-song file and the editor's own display. The
 * session and the file outlive any one processor and decide what a new editor shows, so tests that
 * build several instances in one body clear them by hand where a pass must start blank. Module
 * settings are compared as flat lists of floats against a fresh processor given the same report
 * directly.
 */
#include "EditorTestSupport.h"

#include "engine/MixplanData.h"
#include "support/GeneratedReport.h"
#include "ui/LastSongFile.h"

#include <limits>

namespace
{
    // What a strip's report settings and its room send's settings are; equal
    // fingerprints mean the same report was applied.
    std::vector<float> stripFingerprint (const ChannelStripDsp& s)
    {
        // Entries are compared by position and exactly, with no tolerance. That works because the
        // expected list comes from running the same apply calls on another strip, not from numbers
        // written by hand. A setting left out here could go wrong without any test in this group
        // noticing.
        std::vector<float> v { s.attackMs, s.releaseMs, s.ratio, s.kneeDb, s.lowCutFreq, s.highCutFreq,
                               s.attack2Ms, s.release2Ms, s.targetGainReductionDb };
        v.insert (v.end(), s.cutFreqs.begin(), s.cutFreqs.end());
        v.insert (v.end(), s.boostFreqs.begin(), s.boostFreqs.end());
        // A strip without a room gives a list four entries shorter than the same strip with one,
        // so a missing room shows up as a mismatch instead of a crash.
        if (s.room != nullptr)
            v.insert (v.end(), { s.room->predelayMs, s.room->decay, s.room->lowCutHz, s.room->highCutHz });
        return v;
    }

    // Gives the expected fingerprint for a report by applying it to a strip in a throwaway
    // processor, bypassing the editor and the track buttons altogether.
    std::vector<float> stripFingerprintFor (const juce::String& report, int stripIndex)
    {
        BrevantPluginAudioProcessor reference;
        const auto whole = MixplanDataParser::parse (report);
        // The one index picks both the strip and the track type, so the strips must stand in the
        // same order as the first entries of getAllTrackTypes(). It isn't range-checked.
        auto& strip = *reference.channelStrips[(size_t) stripIndex];
        strip.applyMixplanData (MixplanDataParser::filterForTrackType (whole, getAllTrackTypes()[(size_t) stripIndex]));
        // The room takes the whole report, while the strip above takes only the part filtered for
        // its track type. Passing the filtered map here would make the reference differ from what
        // the road is expected to do.
        strip.applyRoomMixplanData (whole);
        return stripFingerprint (strip);
    }

    std::vector<float> masterFingerprint (const MasterDsp& m)
    {
        // The settings are copied once, so every array below is read from the same snapshot.
        const auto s = m.getSettings();
        std::vector<float> v { s.lowCutFreq, s.limiterReleaseMs };
        v.insert (v.end(), std::begin (s.crossoverFreq), std::end (s.crossoverFreq));
        v.insert (v.end(), std::begin (s.bandAttackMs), std::end (s.bandAttackMs));
        v.insert (v.end(), std::begin (s.bandReleaseMs), std::end (s.bandReleaseMs));
        v.insert (v.end(), std::begin (s.bandRatio), std::end (s.bandRatio));
        v.insert (v.end(), std::begin (s.mcutFreq), std::end (s.mcutFreq));
        return v;
    }

    // Builds the exact expected bytes, CRLF line ends included. The tempo comes in as text because
    // the file keeps one decimal where the field drops it: a song at 120 is "120.0" here but "120"
    // in the field.
    std::string lastSongBytes (const char* tempo, int tuning, int root, int major)
    {
        return std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SONG tempo=\"") + tempo
             + "\" tuning=\"" + std::to_string (tuning) + "\" keyRoot=\"" + std::to_string (root)
             + "\" major=\"" + std::to_string (major) + "\"/>\r\n";
    }

    //==========================================================================
    struct CalculateCase
    {
        const char* text;
        double tempo;         // 0: unusable
        const char* field;    // the field's text afterwards
    };

    // Usable tempi are rounded to one decimal and held between 50 and 180. "12,5" is read as 12.5
    // and raised to 50, while "179.95" rounds to 180.0 and loses its decimal in the field. Rows
    // with tempo 0 expect their text to stay exactly as typed.
    const CalculateCase calculateCases[] = {
        { "", 0, "" },
        { ".", 0, "." },
        { ",", 0, "," },
        { "0", 0, "0" },
        { "0.0", 0, "0.0" },
        { "000000", 0, "000000" },
        { "nan", 0, "nan" },        // not a number is not above 0
        { "-5", 0, "-5" },
        { "97,5", 97.5, "97.5" },   // the comma is a decimal point
        { "12,5", 50.0, "50" },
        { "1.2.3", 50.0, "50" },    // the leading number
        { ".5", 50.0, "50" },
        { "45.04", 50.0, "50" },
        { "97.25", 97.3, "97.3" },  // 972.5 goes away from zero
        { "179.95", 180.0, "180" },
        { "250", 180.0, "180" },
        { "999999", 180.0, "180" },
        { "120.0", 120.0, "120" },
        { " 97", 97.0, "97" },      // leading blanks are skipped
    };
}

// Joins the editor fixture with a table row, so each row runs as its own test with its own set-up
// and tear-down.
class TempoOnCalculate : public EditorTest, public ::testing::WithParamInterface<CalculateCase> {};

TEST_P (TempoOnCalculate, UsableTempiRunTheRoadOthersSelectTheField)
{
    const auto& c = GetParam();
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);
    auto& field = Access::tempoEditor (editor);
    // setText bypasses the field's input filter, which is how rows such as "nan", "-5" and " 97"
    // get in although they can't be typed. False keeps the change from being announced to
    // listeners.
    field.setText (c.text, false);

    editor.onCalculateClicked();

    EXPECT_EQ (field.getText(), juce::String (c.field));
    // A refused tempo must leave no trace in the processor, the session or the file, so the branch
    // checks all three and not just the page.
    if (c.tempo == 0)
    {
        EXPECT_EQ (editor.getUiState(), UiState::songPage);
        // With the whole text selected, the next key typed replaces it. For the empty field the
        // expected range is simply 0 to 0.
        EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, field.getTotalNumChars()));
        EXPECT_FALSE (p.currentSong.applied);
        EXPECT_TRUE (p.mixplanRawText.isEmpty());
        EXPECT_FALSE (session().applied);
        EXPECT_FALSE (lastSongFile().exists());
    }
    else
    {
        EXPECT_EQ (editor.getUiState(), UiState::trackPage);
        // The comparison is exact: rounding must give the very double that a literal such as 97.3
        // gives, not one a hair away from it.
        EXPECT_EQ (p.currentSong.tempo, c.tempo);
        EXPECT_TRUE (p.currentSong.applied);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, TempoOnCalculate, ::testing::ValuesIn (calculateCases));

TEST_F (EditorTest, TempoFieldStepsTidiesAndRefusesBadTyping)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);
    auto& field = Access::tempoEditor (editor);

    struct StepCase { const char* text; const char* down; const char* up; };
    // An empty or zero field steps from 120. Otherwise the step is added first and the sum is then
    // limited: "45" up is 46, raised to 50, whereas tidying first would have given 51. In the same
    // way "50" down stays at 50 and "180" up at 180.
    const StepCase steps[] = {
        { "", "119", "121" }, { "0", "119", "121" }, { "97.5", "96.5", "98.5" },
        { "50", "50", "51" }, { "180", "179", "180" }, { "0.5", "50", "50" },
        { "45", "50", "50" }, // the step works on the text as typed, not as tidied
    };
    for (const auto& s : steps)
    {
        field.setText (s.text, false);
        editor.nudgeTempo (-1.0);
        EXPECT_EQ (field.getText(), juce::String (s.down)) << s.text;
        // The step down has rewritten the field, so the text is put back before stepping up. The
        // two directions also enter differently: one through nudgeTempo, the other through the
        // button's own handler.
        field.setText (s.text, false);
        Access::tempoUpButton (editor).onClick();
        EXPECT_EQ (field.getText(), juce::String (s.up)) << s.text;
    }

    struct TidyCase { const char* text; const char* after; };
    // Leaving the field applies the same rounding and limits as Calculate, but text with no usable
    // tempo stays as it is, so a half-typed entry isn't replaced.
    const TidyCase tidy[] = { { "45", "50" }, { "200", "180" }, { "97.25", "97.3" }, { "45.04", "50" },
                              { "179.95", "180" }, { "0", "0" }, { "", "" }, { ".", "." } };
    for (const auto& t : tidy)
    {
        field.setText (t.text, false);
        // The handler is called directly, so the test needs neither a window nor real keyboard
        // focus.
        field.onFocusLost();
        EXPECT_EQ (field.getText(), juce::String (t.after)) << t.text;
    }

    // Typing goes through the field's filter: six characters from digits, '.' and ','.
    field.setText ({}, false);
    // The letter is dropped before the length is counted. Cutting to six characters first would
    // keep "12a345" and leave only "12345".
    field.insertTextAtCaret ("12a3456789");
    EXPECT_EQ (field.getText(), "123456");
    field.setText ({}, false);
    field.insertTextAtCaret ("9x7,5");
    EXPECT_EQ (field.getText(), "97,5");

    // The step buttons leave the keyboard focus where it is.
    for (auto* b : { &Access::tempoDownButton (editor), &Access::tempoUpButton (editor) })
    {
        EXPECT_FALSE (b->getWantsKeyboardFocus());
        EXPECT_FALSE (b->getMouseClickGrabsKeyboardFocus());
        EXPECT_EQ (b->getComponentID(), "step");
    }
    EXPECT_EQ (Access::tempoDownButton (editor).getTooltip(), "Tempo -1");
    EXPECT_EQ (Access::tempoUpButton (editor).getTooltip(), "Tempo +1");
}

TEST_F (EditorTest, CalculateAppliesTheSongEverywhereAndWritesTheFile)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);
    Access::tempoEditor (editor).setText ("97,5", false);
    Access::tuningBox (editor).setSelectedId (2);
    // Minor ids are 101 plus the key root, so 111 stands for root 10; major ids are the root plus
    // 1. The expected song below therefore has root 10 and major false.
    Access::keyBox (editor).setSelectedId (111); // A#m

    Access::clickCalculate (editor);

    const SongSettings expected { 97.5, 432, 10, false, true };
    EXPECT_EQ (p.currentSong, expected);
    EXPECT_EQ (p.mixplanRawText, generatedReport (97.5, 432, 10, false));
    EXPECT_EQ (session(), expected);
    EXPECT_EQ (readBytes (lastSongFile()), lastSongBytes ("97.5", 432, 10, 0));
    // Checks the length independently of the helper that built the expected bytes: 42 for the
    // declaration and its two line ends, 56 for the element and 2 for the last line end.
    EXPECT_EQ (readBytes (lastSongFile()).size(), 100u);

    EXPECT_EQ (Access::tempoEditor (editor).getText(), "97.5");
    EXPECT_EQ (Access::reportText (editor), p.mixplanRawText);
    // The editor keeps a parsed map beside the report text, and the two must describe the same
    // report.
    EXPECT_EQ (Access::reportMap (editor), MixplanDataParser::parse (p.mixplanRawText));
    EXPECT_EQ (editor.getUiState(), UiState::trackPage);
    EXPECT_EQ (editor.getBounds().getWidth(), 760);
    EXPECT_EQ (editor.getHeight(), 612);
    EXPECT_EQ (Access::songBadge (editor).tempoText, "97.5 BPM");
    EXPECT_EQ (Access::songBadge (editor).keyText, "A#m");
    EXPECT_EQ (Access::songBadge (editor).tuningText, "432 Hz");

    // No track yet: no module was configured.
    EXPECT_EQ (p.activeKind.load(), 0);

    // A later instance in the same process starts from this song.
    BrevantPluginAudioProcessor later;
    EXPECT_EQ (later.currentSong, expected);
    EXPECT_EQ (later.mixplanRawText, p.mixplanRawText);
}

TEST_F (EditorTest, LastSongFileBytesFollowTheSong)
{
    struct FileCase { const char* text; int tuningId, keyId; std::string bytes; };
    const FileCase cases[] = {
        { "120", 1, 110, lastSongBytes ("120.0", 440, 9, 0) },
        { "97.3", 2, 3, lastSongBytes ("97.3", 432, 2, 1) },
        { "180", 1, 12, lastSongBytes ("180.0", 440, 11, 1) },
        { "50", 1, 0, lastSongBytes ("50.0", 440, 9, 0) }, // no key selected: A minor
    };

    for (const auto& c : cases)
    {
        BrevantPluginAudioProcessor p;
        BrevantPluginAudioProcessorEditor editor (p);
        // Each editor after the first opens on the previous row's song, so every control is set
        // explicitly. That is also why the last row has to clear the key: left alone, the box
        // would still show the key before it.
        Access::tempoEditor (editor).setText (c.text, false);
        Access::tuningBox (editor).setSelectedId (c.tuningId);
        if (c.keyId == 0)
            Access::keyBox (editor).setSelectedId (0);
        else
            Access::keyBox (editor).setSelectedId (c.keyId);
        editor.onCalculateClicked();
        EXPECT_EQ (readBytes (lastSongFile()), c.bytes) << c.text;
    }
}

TEST_F (EditorTest, SongControlsHoldTheirItems)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);

    auto& tuning = Access::tuningBox (editor);
    ASSERT_EQ (tuning.getNumItems(), 2);
    EXPECT_EQ (tuning.getItemText (0), "Modern 440Hz");
    EXPECT_EQ (tuning.getItemId (0), 1);
    EXPECT_EQ (tuning.getItemText (1), "Classical 432Hz");
    EXPECT_EQ (tuning.getItemId (1), 2);

    auto& key = Access::keyBox (editor);
    const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    ASSERT_EQ (key.getNumItems(), 24);
    // Majors take ids 1 to 12 and minors 101 to 112. Ids start at 1 because a combo box uses 0 for
    // "nothing selected", and the prefill and file tests rely on this numbering.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (key.getItemText (i), juce::String (names[i]));
        EXPECT_EQ (key.getItemId (i), i + 1);
        EXPECT_EQ (key.getItemText (12 + i), juce::String (names[i]) + "m");
        EXPECT_EQ (key.getItemId (12 + i), 101 + i);
    }

    for (auto* box : { &tuning, &key })
    {
        EXPECT_EQ (box->getComponentID(), "field");
        EXPECT_EQ (box->getJustificationType().getFlags(), 33);
    }
    EXPECT_EQ (Access::calculateButton (editor).getComponentID(), "cta");
    EXPECT_EQ (Access::keyResetButton (editor).getComponentID(), "reset");
    EXPECT_EQ (Access::backButton (editor).getComponentID(), "mini");
    EXPECT_EQ (Access::helpButton (editor).getComponentID(), "help");
}

//==============================================================================
namespace
{
    struct PrefillCase
    {
        const char* name;
        std::string file;   // "<none>", "<folder>" or the bytes
        const char* field;
        int tuningId, keyId;
    };

    // Must stay above the table: both are built at start-up in the order they are defined, and
    // several rows append to this string.
    const std::string validSong = "<SONG tempo=\"97.5\" tuning=\"432\" keyRoot=\"10\" major=\"0\"/>";

    // The fallbacks are 120, 440 Hz and A minor (id 110), applied to each attribute separately. In
    // the lower-case row 300 is limited to 180, 400 is not a known tuning and becomes 440, and
    // root 14 wraps to 2, giving id 3 as a major. Root -1 wraps to 11, giving id 12. "abc" ends at
    // the lower limit of 50, but "nan" falls back to 120. Broken UTF-8 or too many bytes discard
    // the whole file, even when the song in it is readable.
    const PrefillCase prefillCases[] = {
        { "missing", "<none>", "120", 1, 110 },
        { "folder", "<folder>", "120", 1, 110 },
        { "not XML", "<SONG tempo=", "120", 1, 110 },
        { "another root", "<OTHER tempo=\"97.5\"/>", "120", 1, 110 },
        { "written by an editor", lastSongBytes ("97.5", 432, 10, 0), "97.5", 2, 111 },
        { "lower case, out of range", "<song tempo=\"300\" tuning=\"400\" keyRoot=\"14\" major=\"yes\"/>", "180", 1, 3 },
        { "no attributes", "<SONG/>", "120", 1, 110 },
        { "tempo not a number", "<SONG tempo=\"abc\"/>", "50", 1, 110 },
        { "tempo NaN", "<SONG tempo=\"nan\"/>", "120", 1, 110 },
        { "leading integers", "<SONG tempo=\"97.25\" tuning=\"432.7\" keyRoot=\"-1\" major=\"True\"/>", "97.3", 2, 12 },
        { "huge key root", "<SONG keyRoot=\"99999999999999999999\"/>", "120", 1, 108 }, // saturates at 2147483647: mod 12 = 7
        { "not UTF-8", "<SONG tempo=\"97.5\" tuning=\"432\"/>\xc3", "120", 1, 110 },
        { "padded with blanks", validSong + std::string (2000, ' '), "97.5", 2, 111 },
        { "byte-order mark", "\xef\xbb\xbf" + lastSongBytes ("97.5", 432, 10, 0), "97.5", 2, 111 },
        { "too large", validSong + std::string (LastSongFile::maxBytes, ' '), "120", 1, 110 },
    };
}

class PrefillFromFile : public EditorTest, public ::testing::WithParamInterface<PrefillCase> {};

TEST_P (PrefillFromFile, ShowsTheFilesSongWithoutApplyingIt)
{
    const auto& c = GetParam();
    // The file has to be in place before the processor and editor exist, because the controls are
    // filled while they are being constructed.
    if (c.file == "<folder>")
        lastSongFile().createDirectory();
    else if (c.file != "<none>")
        writeBytes (lastSongFile(), c.file);

    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);

    EXPECT_EQ (Access::tempoEditor (editor).getText(), juce::String (c.field));
    EXPECT_EQ (Access::tuningBox (editor).getSelectedId(), c.tuningId);
    EXPECT_EQ (Access::keyBox (editor).getSelectedId(), c.keyId);

    // Prefilling touches only the controls. Until Calculate is pressed there is no report, and
    // other instances must not see the file's song as applied.
    EXPECT_FALSE (p.currentSong.applied);
    EXPECT_TRUE (p.mixplanRawText.isEmpty());
    EXPECT_FALSE (session().applied);
    EXPECT_EQ (editor.getUiState(), UiState::songPage);
    if (c.file != "<none>" && c.file != "<folder>")
    {
        // Opening an editor must not rewrite the file, not even when its contents were rejected or
        // corrected for display.
        EXPECT_EQ (readBytes (lastSongFile()), c.file);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, PrefillFromFile, ::testing::ValuesIn (prefillCases),
                          [] (const auto& info)
                          {
                              // Test names may hold only letters, digits and underscores, so
                              // everything but letters is stripped: "not UTF-8" becomes "notUTF".
                              // Two rows whose names differ only in digits or punctuation would
                              // collide.
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

TEST_F (EditorTest, AnAppliedSongIsShownInsteadOfTheFile)
{
    writeBytes (lastSongFile(), lastSongBytes ("97.5", 432, 10, 0));
    BrevantPluginAudioProcessor p;
    // The song differs from the file in tempo, tuning and key alike, so each control shows on its
    // own which source it was filled from.
    p.applySongSettingsInternal ({ 150.0, 440, 2, true, true });

    BrevantPluginAudioProcessorEditor editor (p);
    EXPECT_EQ (Access::tempoEditor (editor).getText(), "150");
    EXPECT_EQ (Access::tuningBox (editor).getSelectedId(), 1);
    EXPECT_EQ (Access::keyBox (editor).getSelectedId(), 3);
}

TEST_F (EditorTest, AnUnwritableFolderDoesNotStopTheRoad)
{
    // Blocks the write in two ways: first a plain file sits where the folder should be, then a
    // folder sits where the song file should be. The child inside that folder keeps it from being
    // removed as an empty directory.
    for (const bool folderIsAFile : { true, false })
    {
        folder().deleteRecursively();
        if (folderIsAFile)
            writeBytes (folder(), "x");
        else
            writeBytes (lastSongFile().getChildFile ("keeps the folder"), "x");
        // Deleting the folder does not clear the session, and the song of the first pass would
        // otherwise carry over into the second.
        setSession ({});

        BrevantPluginAudioProcessor p;
        BrevantPluginAudioProcessorEditor editor (p);
        Access::tempoEditor (editor).setText ("97", false);
        editor.onCalculateClicked();

        const SongSettings expected { 97.0, 440, 9, false, true };
        EXPECT_EQ (p.currentSong, expected);
        EXPECT_EQ (session(), expected);
        EXPECT_EQ (editor.getUiState(), UiState::trackPage);
        // The obstacle must still be there afterwards: a failed write may not clear the path by
        // deleting what it finds.
        EXPECT_EQ (folder().existsAsFile(), folderIsAFile);
        EXPECT_EQ (lastSongFile().isDirectory(), ! folderIsAFile);
    }
}

TEST_F (EditorTest, CalculateReappliesTheActiveModule)
{
    // A vocal instance: the strip and its room send follow the new song.
    {
        BrevantPluginAudioProcessor p;
        BrevantPluginAudioProcessorEditor editor (p);
        Access::tempoEditor (editor).setText ("120", false);
        editor.onCalculateClicked();
        editor.onTrackButtonClicked (trackIndex ("Vocal"));
        const auto before = stripFingerprint (*p.channelStrips[0]);

        // This pass returns to the song page through Back and then the badge, while the master
        // pass below uses the badge alone, so both routes are covered.
        Access::clickBack (editor);
        Access::clickBadge (editor);
        Access::tempoEditor (editor).setText ("72", false);
        Access::tuningBox (editor).setSelectedId (2);
        editor.onCalculateClicked();

        const auto after = stripFingerprint (*p.channelStrips[0]);
        // Shows that the new song really moves these settings. If both songs gave the same values,
        // the comparison below would pass even with nothing reapplied.
        EXPECT_NE (after, before);
        EXPECT_EQ (after, stripFingerprintFor (generatedReport (72.0, 432, 9, false), 0));
        EXPECT_EQ (p.activeTrackType, "Vocal");
        EXPECT_EQ (p.activeStripIndex.load(), 0);
    }

    // The master.
    setSession ({});
    // Both stores have to go. With the file left behind, the next editor would be prefilled with
    // 72 and 432 Hz, and this pass never sets the tuning itself.
    folder().deleteRecursively();
    {
        BrevantPluginAudioProcessor p;
        BrevantPluginAudioProcessorEditor editor (p);
        editor.onCalculateClicked();
        editor.onTrackButtonClicked (trackIndex ("Master"));
        const auto before = masterFingerprint (*p.master);

        Access::clickBadge (editor);
        Access::tempoEditor (editor).setText ("60", false);
        editor.onCalculateClicked();

        BrevantPluginAudioProcessor reference;
        // The expected master settings come from its filtered part of the report alone; unlike a
        // strip, it has no room to feed.
        reference.master->applyMixplanData (MixplanDataParser::filterForTrackType (
            MixplanDataParser::parse (generatedReport (60.0)), getAllTrackTypes()[(size_t) trackIndex ("Master")]));
        EXPECT_NE (masterFingerprint (*p.master), before);
        EXPECT_EQ (masterFingerprint (*p.master), masterFingerprint (*reference.master));
    }

    // A report without a track type, or with an unknown one: no module moves.
    for (const char* type : { "", "Bogus" })
    {
        setSession ({});
        folder().deleteRecursively();
        BrevantPluginAudioProcessor p;
        // Puts a report in the processor without pressing a track button, so a report exists while
        // no module is active.
        p.setLastMixplanData (generatedReport(), type);
        BrevantPluginAudioProcessorEditor editor (p);
        // Taken after the editor is built, so that any difference found later can only come from
        // the steps that follow.
        const auto vocalBefore = stripFingerprint (*p.channelStrips[0]);
        const auto masterBefore = masterFingerprint (*p.master);
        Access::clickBadge (editor);
        Access::tempoEditor (editor).setText ("60", false);
        editor.onCalculateClicked();
        EXPECT_EQ (stripFingerprint (*p.channelStrips[0]), vocalBefore) << type;
        EXPECT_EQ (masterFingerprint (*p.master), masterBefore) << type;
        EXPECT_EQ (p.activeKind.load(), 0) << type;
        EXPECT_EQ (editor.getUiState(), UiState::trackPage);
    }
}

TEST_F (EditorTest, KeyFinderResetStartsTheDisplayOver)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor editor (p);
    // The finder's state is written directly in place of playing audio: a signal, 60 blocks
    // counted and key 21, which the label shows as A Minor.
    auto& finder = p.keyFinder;
    finder.hasSignal = true;
    finder.blockCount = 60;
    finder.detectedKey = 21;
    // The label is refreshed from the timer callback, so the test calls it by hand after each
    // change instead of waiting for a real timer.
    editor.timerCallback();
    // Stops here if no key is shown, since the dash expected after the reset would then prove
    // nothing.
    ASSERT_EQ (Access::keyResultLabel (editor).getText(), "A Minor");

    Access::clickKeyReset (editor);
    EXPECT_FALSE (finder.hasSignal.load());
    EXPECT_EQ (finder.blockCount.load(), 0);
    EXPECT_EQ (finder.detectedKey.load(), -1);

    editor.timerCallback();
    // The dash is not ASCII, so its bytes must go through fromUTF8; the plain string constructor
    // expects ASCII text.
    EXPECT_EQ (Access::keyResultLabel (editor).getText(), juce::String::fromUTF8 ("\xe2\x80\x93"));

    // Only the signal returns. The block count is still 0 and the key still -1, so the old result
    // must not reappear.
    finder.hasSignal = true; // signal comes back
    editor.timerCallback();
    EXPECT_EQ (Access::keyResultLabel (editor).getText(), "Analyzing...");
}
