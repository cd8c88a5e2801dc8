/*
 * Follows a track choice from the editor into the processor: the page's size and layout, the
 * module that becomes selected, and the report settings that reach its strip. Apart from the plain
 * text check at the end, the tests start from OnTrackPage, choose tracks through the map or the
 * button handler, and compare the outcome with table values or with a reference processor fed by
 * hand. They also cover a report replaced while the editor is open, listening that has to stop,
 * and names or indexes that match no track.
 */
#include "EditorTestSupport.h"

#include "engine/MixplanData.h"
#include "support/GeneratedReport.h"

namespace
{
    // Flattens a strip's settings into one vector so that two strips compare with a single ==. No
    // tolerance is needed, because both sides come from the same calculation on the same report.
    std::vector<float> stripSettings (const ChannelStripDsp& s)
    {
        std::vector<float> v { s.attackMs, s.releaseMs, s.ratio, s.kneeDb, s.lowCutFreq, s.highCutFreq };
        v.insert (v.end(), s.cutFreqs.begin(), s.cutFreqs.end());
        v.insert (v.end(), s.boostFreqs.begin(), s.boostFreqs.end());
        // A strip without a room gives four values fewer, so it cannot equal one that has a room.
        if (s.room != nullptr)
            v.insert (v.end(), { s.room->predelayMs, s.room->decay, s.room->lowCutHz, s.room->highCutHz });
        return v;
    }

    // The strip as a fresh processor gets it from the report: narrowed map,
    // then the whole map for its room send.
    std::vector<float> expectedStripSettings (const juce::String& report, int strip)
    {
        // A separate processor keeps the expected values free of whatever the tested one went
        // through before.
        BrevantPluginAudioProcessor reference;
        const auto whole = MixplanDataParser::parse (report);
        // strip indexes both the processor's strips and the track types, which works because the
        // strips come first in that table, at 0 to 13.
        reference.channelStrips[(size_t) strip]->applyMixplanData (
            MixplanDataParser::filterForTrackType (whole, getAllTrackTypes()[(size_t) strip]));
        reference.channelStrips[(size_t) strip]->applyRoomMixplanData (whole);
        return stripSettings (*reference.channelStrips[(size_t) strip]);
    }

    // An editor on the track page of a processor with the default song.
    struct OnTrackPage
    {
        // The song has to be applied before the editor is built: the report it produces makes the
        // editor open on the track page.
        OnTrackPage()
        {
            processor.applySongSettingsInternal ({ 120.0, 440, 9, false, true });
            editor = std::make_unique<BrevantPluginAudioProcessorEditor> (processor);
        }

        // Declared before the editor and therefore destroyed after it, as the editor is built on
        // this processor.
        BrevantPluginAudioProcessor processor;
        std::unique_ptr<BrevantPluginAudioProcessorEditor> editor;
    };

    struct SizeCase { const char* track; int width, height; };

    // Strip widths are the columns plus 50: 9 x 120 + 50 = 1130 for Vocal, 6 x 130 + 50 = 830 for
    // Melody Bus, 5 x 120 + 50 = 650 for Kick.
    const SizeCase sizeCases[] = {
        { "Vocal", 1130, 260 },             // 9 columns of 120
        { "Backing Vocals Bus", 530, 260 },
        { "Bass", 770, 260 },
        { "Instrument Bus", 530, 260 },
        { "Melody Bus", 830, 260 },         // 6 columns of 130
        { "Drum Bus", 410, 260 },
        { "Kick", 650, 260 },
        { "Snare", 890, 260 },
        { "Hihat", 410, 260 },
        { "Tom 1", 530, 260 }, { "Tom 2", 530, 260 }, { "Tom 3", 530, 260 }, { "Tom 4", 530, 260 },
        { "Overhead", 530, 260 },
        { "Vocal Room", 760, 612 },         // rooms keep the page's size
        { "Backing Vocal Room", 760, 612 }, { "Snare Room", 760, 612 }, { "Tom Room", 760, 612 },
        { "Instrument Room", 760, 612 }, { "Melody Room", 760, 612 }, { "Drum Room", 760, 612 },
        { "Master", 680, 590 },
    };
}

class ModulePageSize : public EditorTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P (ModulePageSize, FollowsTheTrack)
{
    const auto& c = GetParam();
    OnTrackPage t;
    const int index = trackIndex (c.track);
    // Stops at a name the table lacks; the click below would be ignored and bury the cause under
    // later failures.
    ASSERT_GE (index, 0);

    t.editor->onTrackButtonClicked (index);

    auto& e = *t.editor;
    EXPECT_EQ (e.getUiState(), UiState::modulePage);
    EXPECT_EQ (e.getCurrentTrackIndex(), index);
    EXPECT_EQ (e.getWidth(), c.width);
    EXPECT_EQ (e.getHeight(), c.height);
    EXPECT_EQ (Access::trackTitleLabel (e).getText(), juce::String (c.track));
    // Title and help button follow the page width: for Kick the title is 650 - 40 = 610 wide, and
    // the help button runs from 598 to 626.
    EXPECT_EQ (Access::trackTitleLabel (e).getBounds(), juce::Rectangle<int> (20, 20, c.width - 40, 34));
    EXPECT_EQ (Access::backButton (e).getBounds(), juce::Rectangle<int> (20, 23, 66, 28));
    EXPECT_EQ (Access::helpButton (e).getBounds(), juce::Rectangle<int> (c.width - 52, 23, 28, 28));

    // Takes whichever module panel exists, so one bounds check serves strips, rooms and the
    // master.
    juce::Component* panel = Access::stripPanel (e);
    if (panel == nullptr) panel = Access::roomPanel (e);
    if (panel == nullptr) panel = Access::masterPanel (e);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    // For Kick this is 610 x 178 from y = 62, ending at 240 and leaving 20 below.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (20, 62, c.width - 40, c.height - 82));
    EXPECT_FALSE (Access::checkView (e).isVisible());

    // The state now names the track; the report text is the same.
    EXPECT_EQ (t.processor.activeTrackType, juce::String (c.track));
    EXPECT_EQ (t.processor.parameters.state["activeTrackType"].toString(), juce::String (c.track));
    EXPECT_EQ (t.processor.mixplanRawText, generatedReport());
}

INSTANTIATE_TEST_SUITE_P (Tracks, ModulePageSize, ::testing::ValuesIn (sizeCases),
                          [] (const auto& info)
                          {
                              // Digits are kept because Tom 1 to Tom 4 would otherwise share the
                              // name "Tom" and collide.
                              return juce::String (info.param.track).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
                          });

// The choices run on one processor, so each must also replace the selection left by the one
// before: after Vocal, the master has to set the strip index back to -1.
TEST_F (EditorTest, TheChosenModuleGetsItsReportAndIsSelected)
{
    OnTrackPage t;
    auto& p = t.processor;

    Access::chooseOnMap (*t.editor, "Kick");
    EXPECT_EQ (p.activeKind.load(), 1);
    EXPECT_EQ (p.activeStripIndex.load(), 6);
    EXPECT_EQ (p.activeRoomIndex.load(), -1);
    EXPECT_EQ (stripSettings (*p.channelStrips[6]), expectedStripSettings (generatedReport(), 6));

    Access::chooseOnMap (*t.editor, "Vocal");
    EXPECT_EQ (p.activeStripIndex.load(), 0);
    EXPECT_EQ (stripSettings (*p.channelStrips[0]), expectedStripSettings (generatedReport(), 0));
    ASSERT_NE (p.channelStrips[0]->room, nullptr);

    Access::chooseOnMap (*t.editor, "Master");
    EXPECT_EQ (p.activeKind.load(), 3);
    EXPECT_EQ (p.activeStripIndex.load(), -1);
    EXPECT_EQ (p.activeRoomIndex.load(), -1);
    EXPECT_EQ (p.activeTrackType, "Master");

    // Choosing the same track again applies the report again.
    Access::chooseOnMap (*t.editor, "Kick");
    // Spoiled by hand, so matching the expected settings again proves that the second choice of
    // Kick reapplied the report.
    p.channelStrips[6]->attackMs = -1.0f;
    Access::clickBack (*t.editor);
    Access::chooseOnMap (*t.editor, "Kick");
    EXPECT_EQ (stripSettings (*p.channelStrips[6]), expectedStripSettings (generatedReport(), 6));
}

// Matching is exact: "HiHat" misses "Hihat" and "kick" misses "Kick". The table ends at 21, which
// makes 22 the first index past it.
TEST_F (EditorTest, NamesAndIndexesOutsideTheTableAreIgnored)
{
    OnTrackPage t;
    auto& e = *t.editor;

    for (const char* name : { "HiHat", "Master Out", "kick", "" })
        Access::chooseOnMap (e, name);
    for (int index : { -1, 22, 1000 })
    {
        e.onTrackButtonClicked (index);
        e.applyOptimalSizeForTrack (index);
    }

    EXPECT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_EQ (e.getCurrentTrackIndex(), -1);
    EXPECT_EQ (e.getWidth(), 760);
    EXPECT_EQ (e.getHeight(), 612);
    EXPECT_EQ (t.processor.activeKind.load(), 0);
    EXPECT_TRUE (t.processor.activeTrackType.isEmpty());

    const auto types = getAllTrackTypes();
    const auto strips = getAllChannelStripTypes();
    // 14 and 20 are the first and last rooms, valid tracks without a size of their own, which is
    // why room pages keep 760 x 612. Indexes outside the table get the same empty answer.
    for (int index : { -1, 14, 20, 22 })
        EXPECT_TRUE (BrevantPluginAudioProcessorEditor::modulePageSize (types, strips, index).isEmpty()) << index;
}

// The editor was built on the 120 BPM report. Once the processor's report has changed behind it, a
// track choice must take up the new text and parse it, not apply or write back the old one.
TEST_F (EditorTest, AReportRestoredWhileOpenIsTheOneApplied)
{
    OnTrackPage t;
    auto& p = t.processor;
    ASSERT_EQ (Access::reportText (*t.editor), generatedReport());

    // The host restores another song while the track page shows.
    p.applySongSettingsInternal ({ 72.0, 432, 2, true, true });
    const auto restored = generatedReport (72.0, 432, 2, true);
    ASSERT_EQ (p.mixplanRawText, restored);

    Access::chooseOnMap (*t.editor, "Snare");

    EXPECT_EQ (Access::reportText (*t.editor), restored);
    EXPECT_EQ (Access::reportMap (*t.editor), MixplanDataParser::parse (restored));
    EXPECT_EQ (p.mixplanRawText, restored);
    EXPECT_EQ (p.parameters.state["mixplanRawText"].toString(), restored);
    EXPECT_EQ (stripSettings (*p.channelStrips[7]), expectedStripSettings (restored, 7));
    // Shows that the two songs do give Snare different settings; otherwise the check above could
    // pass with the old report.
    EXPECT_NE (stripSettings (*p.channelStrips[7]), expectedStripSettings (generatedReport(), 7));
}

TEST_F (EditorTest, ListeningStopsOnTheStripsATrackChoiceTouches)
{
    struct ListenCase { const char* name; std::vector<const char*> road; int kickListen; };
    // In a road, "listen" and "back" are actions and anything else is a track to choose.
    // kickListen is what remains on Kick: 0 is still listening, -2 is stopped. The master touches
    // no strip, so Kick stays at 0 until a strip is chosen.
    const ListenCase cases[] = {
        { "another strip", { "Kick", "listen", "Snare" }, -2 },
        { "the same strip again", { "Kick", "listen", "back", "Kick" }, -2 },
        { "the master in between", { "Kick", "listen", "Master" }, 0 },
        { "back from the master", { "Kick", "listen", "Master", "Kick" }, -2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each row, so no listening carries over from the row before.
        OnTrackPage t;
        for (const char* step : c.road)
        {
            if (juce::String (step) == "listen")
                t.processor.channelStrips[6]->listenIndex = 0;
            else if (juce::String (step) == "back")
                Access::clickBack (*t.editor);
            else
                Access::chooseOnMap (*t.editor, step);
        }
        EXPECT_EQ (t.processor.channelStrips[6]->listenIndex.load(), c.kickListen);
    }
}

// The lines follow the type's own key list. A key with an empty value and one missing from the map
// print alike, so "width: " appears in both results.
TEST_F (EditorTest, ATypeWithoutModuleShowsItsKeys)
{
    TrackTypeDef type { "Aux", "Aux", { "gain", "width" } };
    const MixplanData narrowed { { "gain", "3 dB" }, { "width", "" } };
    EXPECT_EQ (BrevantPluginAudioProcessorEditor::checkViewText (narrowed, type),
               "(Ez csak egy ELLENORZO nezet.)\n\ngain: 3 dB\nwidth: \n");
    EXPECT_EQ (BrevantPluginAudioProcessorEditor::checkViewText ({}, type),
               "(Ez csak egy ELLENORZO nezet.)\n\ngain: \nwidth: \n");
}
