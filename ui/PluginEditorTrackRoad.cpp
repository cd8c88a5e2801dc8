// The track road: a track chosen on the routing map (or restored with the
// processor's state) becomes this instance's module, with its narrowed report
// applied, its panel on the module page and the page sized for it.

#include "ui/PluginEditor.h"

// The first track with this name is chosen; an unknown name does nothing.
void BrevantPluginAudioProcessorEditor::onTrackChosen (const juce::String& trackName)
{
    for (int i = 0; i < (int) trackTypes.size(); ++i)
    {
        if (trackTypes[(size_t) i].name == trackName)
        {
            onTrackButtonClicked (i);
            return;
        }
    }
}

void BrevantPluginAudioProcessorEditor::refreshReportFromProcessor()
{
    // A host may have restored another song while the editor was open; the
    // module must be configured from the song the badge shows.
    juce::String current;
    {
        const juce::ScopedLock sl (processor.stateLock);
        current = processor.mixplanRawText;
    }

    // Parsing is done only when the text differs, and after the lock has been released.
    if (current != reportText)
    {
        reportText = current;
        reportMap = MixplanDataParser::parse (reportText);
    }
}

// Turns a row of trackTypes into the active module. The name decides the kind, tried in the order
// strip, room, master; a track that is none of these gets the text view and no module.
void BrevantPluginAudioProcessorEditor::onTrackButtonClicked (int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= (int) trackTypes.size())
        return;

    // Has to come before the report is narrowed below, or the module would be set from the old
    // song.
    refreshReportFromProcessor();

    currentTrackIndex = trackIndex;
    const TrackTypeDef& type = trackTypes[(size_t) trackIndex];
    trackTitleLabel.setText (type.name, juce::dontSendNotification);

    // All three go before a new one is made, so at most one panel exists and the layout finds the
    // others null.
    masterPanel.reset();
    roomPanel.reset();
    stripPanel.reset();

    // Each loop stops at its first match, and -1 means no match. The definitions and the
    // processor's modules share their indices, but their counts are checked separately before a
    // module is touched.
    int s = -1, r = -1;
    for (int i = 0; i < (int) processor.channelStripDefs.size() && s < 0; ++i)
        if (processor.channelStripDefs[(size_t) i].name == type.name)
            s = i;
    for (int i = 0; i < (int) processor.roomDefs.size() && r < 0; ++i)
        if (processor.roomDefs[(size_t) i].name == type.name)
            r = i;

    const auto narrowed = MixplanDataParser::filterForTrackType (reportMap, type);
    const auto& strips = processor.channelStrips;

    // Settings first, selection last: the first block the new module runs
    // already has its settings.
    if (s >= 0)
    {
        // Neither the strip that was active nor the chosen one keeps a band in
        // listen mode: the new panel shows none lit, and the user hears what
        // it shows.
        const int previous = processor.activeStripIndex;
        // The index can be -1 when no strip was active, so both ends of the range are checked.
        if (previous >= 0 && previous < (int) strips.size())
            strips[(size_t) previous]->listenIndex = -2;
        if (s < (int) strips.size())
            strips[(size_t) s]->listenIndex = -2;

        {
            const juce::ScopedLock sl (processor.stateLock);
            if (s < (int) strips.size())
            {
                strips[(size_t) s]->applyMixplanData (narrowed);
                strips[(size_t) s]->applyRoomMixplanData (reportMap);
            }
        }
        // The index that does not apply to the chosen kind is passed as -1, which the range checks
        // in reapplyReportToActiveModule then reject.
        processor.setActiveModule ((int) ActiveModuleKind::channelStrip, s, -1);

        stripPanel = std::make_unique<ChannelStripControlsComponent> (processor, processor.channelStripDefs[(size_t) s], s);
        addAndMakeVisible (*stripPanel);
        checkView.setVisible (false);
        stripPanel->setVisible (true);
        // The processor is given the full report, not the narrowed one, together with the track's
        // name.
        processor.setLastMixplanData (reportText, type.name);
    }
    else if (r >= 0)
    {
        {
            const juce::ScopedLock sl (processor.stateLock);
            if (r < (int) processor.rooms.size())
                processor.rooms[(size_t) r]->applyMixplanData (narrowed);
        }
        processor.setActiveModule ((int) ActiveModuleKind::room, -1, r);

        roomPanel = std::make_unique<RoomControlsComponent> (processor, processor.roomDefs[(size_t) r]);
        addAndMakeVisible (*roomPanel);
        checkView.setVisible (false);
        roomPanel->setVisible (true);
        processor.setLastMixplanData (reportText, type.name);
    }
    else if (type.name == "Master")
    {
        {
            const juce::ScopedLock sl (processor.stateLock);
            if (processor.master != nullptr)
                processor.master->applyMixplanData (narrowed);
        }
        processor.setActiveModule ((int) ActiveModuleKind::master, -1, -1);

        masterPanel = std::make_unique<MasterControlsComponent> (processor);
        addAndMakeVisible (*masterPanel);
        checkView.setVisible (false);
        masterPanel->setVisible (true);
        processor.setLastMixplanData (reportText, type.name);
    }
    else
    {
        // No module is active from here on, so a later calculation has nothing to re-apply for
        // this track.
        processor.setActiveModule ((int) ActiveModuleKind::none, -1, -1);
        checkView.setText (checkViewText (narrowed, type), false);
        checkView.setVisible (true);
    }

    // The state is set before the size because resized() lays out whichever page uiState names;
    // the other way round, the new size would be laid out for the old page.
    setState (UiState::modulePage);
    applyOptimalSizeForTrack (trackIndex);
}

void BrevantPluginAudioProcessorEditor::applyOptimalSizeForTrack (int trackIndex)
{
    const auto size = modulePageSize (trackTypes, processor.channelStripDefs, trackIndex);
    if (! size.isEmpty())
        setSize (size.getWidth(), size.getHeight());
}

// Works from its arguments alone. An empty rectangle means "keep the present size", and
// applyOptimalSizeForTrack then does not resize.
juce::Rectangle<int> BrevantPluginAudioProcessorEditor::modulePageSize (const std::vector<TrackTypeDef>& types,
                                                                        const std::vector<ChannelStripDef>& strips,
                                                                        int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= (int) types.size())
        return {};

    if (types[(size_t) trackIndex].name == "Master")
        return { 680, 590 };

    // Rooms (and anything else past the strips) keep the editor's size.
    if (trackIndex >= (int) strips.size())
        return {};

    // The same index is used for both lists, so the strips have to come first among the track
    // types and in the same order as their definitions.
    const auto& def = strips[(size_t) trackIndex];
    // Counts the panel's columns. All cut bands share one column while each boost band has its
    // own, and the four saturation kinds share one, as do the two delays. A strip with a
    // compressor, cut bands, two boost bands and a room has 1 + 1 + 2 + 1 = 5.
    int columns = 0;
    columns += def.hasCompressor ? 1 : 0;
    columns += def.hasDeEsser ? 1 : 0;
    columns += def.cutBands.empty() ? 0 : 1;
    columns += (int) def.boostBands.size();
    columns += (def.hasSubResonance || def.hasSnapSaturation || def.hasTubeSaturation || def.hasAirSaturation) ? 1 : 0;
    columns += def.id == "snare" ? 1 : 0;
    columns += def.id == "bass" ? 1 : 0;
    columns += def.hasRoom ? 1 : 0;
    columns += def.id == "melodyBus" ? 1 : 0;
    columns += (def.hasDelay || def.hasPingPong) ? 1 : 0;

    const int columnWidth = def.id == "melodyBus" ? 130 : 120;
    // Five columns of 120 give 600 + 50 = 650. Two give only 240, so the minimum of 250 applies
    // and the page is 300 wide.
    return { juce::jmax (columns * columnWidth, 250) + 50, 260 };
}

juce::String BrevantPluginAudioProcessorEditor::checkViewText (const MixplanData& narrowed, const TrackTypeDef& type)
{
    juce::String text ("(Ez csak egy ELLENORZO nezet.)\n\n");
    for (const auto& key : type.keys)
    {
        // A key the report lacks is still listed, with nothing after its colon, so gaps can be
        // seen.
        const auto found = narrowed.find (key);
        text << key << ": " << (found != narrowed.end() ? found->second : juce::String()) << "\n";
    }
    return text;
}
