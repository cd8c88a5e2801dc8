// The song page's controls and the generator road: from the tempo, tuning and
// key the user entered to the processor's new report, the session song,
// "last-song.xml", the re-applied module and the track page.

#include "ui/PluginEditor.h"

#include "engine/MixplanEngine.h"
#include "ui/LastSongFile.h"
#include "ui/SongPageRules.h"
#include "ui/UiStyle.h"

// The controls are added without being made visible, so they stay hidden until the page they
// belong to is shown. Their values come later, from loadSettingsIntoControls.
void BrevantPluginAudioProcessorEditor::setUpSongControls()
{
    tempoEditor.setInputRestrictions (SongPageRules::tempoMaxCharacters, SongPageRules::tempoAllowedCharacters());
    tempoEditor.setJustification (juce::Justification::centred);
    tempoEditor.setFont (UiStyle::archivo (34.0f, 0.0f));
    tempoEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    tempoEditor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    tempoEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    tempoEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    tempoEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffffc925));
    tempoEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    tempoEditor.setColour (juce::TextEditor::shadowColourId, juce::Colours::black);
    // Typing after a click into the field replaces the old tempo instead of adding digits to it.
    tempoEditor.setSelectAllWhenFocused (true);
    tempoEditor.onReturnKey = [this] { onCalculateClicked(); };
    tempoEditor.onFocusLost = [this] { normaliseTempoText(); };
    tempoEditor.setName ("tempoEditor");
    addChildComponent (tempoEditor);

    // The step buttons never take the keyboard focus: the tempo field keeps
    // it, so a step works on exactly the text the user sees (45 then "+"
    // steps from 45) instead of on the text the field's focus-lost tidying
    // would leave.
    const auto setUpStep = [this] (juce::TextButton& button, const char* name, juce::uint32 colour,
                                   const char* tooltip, double delta)
    {
        button.setComponentID ("step");
        button.setName (name);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
        button.setTooltip (tooltip);
        // Holding a button repeats its click after 450 ms and then every 70 ms, without speeding
        // up. Each repeat goes through onClick and so steps the tempo once more.
        button.setRepeatSpeed (450, 70, -1);
        button.setWantsKeyboardFocus (false);
        button.setMouseClickGrabsKeyboardFocus (false);
        // The step is captured by value because the parameter is gone by the time the button is
        // clicked.
        button.onClick = [this, delta] { nudgeTempo (delta); };
        addChildComponent (button);
    };
    setUpStep (tempoDownButton, "tempoDownButton", 0xff2f8fd3, "Tempo -1", -1.0);
    setUpStep (tempoUpButton, "tempoUpButton", 0xffffc800, "Tempo +1", 1.0);

    // Item ids come from SongPageRules, which also turns them back into settings when the user
    // calculates. They must not be 0, which a combo box uses for "nothing selected".
    tuningBox.addItem ("Modern 440Hz", SongPageRules::tuningId440);
    tuningBox.addItem ("Classical 432Hz", SongPageRules::tuningId432);
    tuningBox.setName ("tuningBox");
    styleComboBox (tuningBox);

    keyBox.addSectionHeading ("Major");
    // Both loops share one id space, so keyIdFor has to give 24 different ids for the 12 roots in
    // major and minor. The section headings take no id and cannot be chosen.
    for (int root = 0; root < 12; ++root)
        keyBox.addItem (MixplanEngine::keyDisplayName (root, true), SongPageRules::keyIdFor (root, true));
    keyBox.addSectionHeading ("Minor");
    for (int root = 0; root < 12; ++root)
        keyBox.addItem (MixplanEngine::keyDisplayName (root, false), SongPageRules::keyIdFor (root, false));
    keyBox.setName ("keyBox");
    styleComboBox (keyBox);

    // These colours are set on the look-and-feel, not on the two boxes, so they reach every popup
    // menu drawn with it.
    uiLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffffffff));
    uiLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xff000000));
    uiLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff009ade));
    uiLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffffc925));
    uiLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff000000));

    calculateButton.setComponentID ("cta");
    calculateButton.setName ("calculateButton");
    calculateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffc800));
    calculateButton.onClick = [this] { onCalculateClicked(); };
    addChildComponent (calculateButton);
}

// Background and outline are transparent so that the card paintSongPage draws under the box shows
// through as its frame.
void BrevantPluginAudioProcessorEditor::styleComboBox (juce::ComboBox& box)
{
    box.setComponentID ("field");
    box.setJustificationType (juce::Justification::centredLeft);
    box.setColour (juce::ComboBox::textColourId, juce::Colours::black);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::focusedOutlineColourId, juce::Colours::transparentBlack);
    addChildComponent (box);
}

// The processor's song wins if it has been applied; otherwise the fields start from the last song
// on disk. The file is read after the lock is released, so nobody waits for the disk.
void BrevantPluginAudioProcessorEditor::prefillSongControls()
{
    SongSettings song;
    {
        const juce::ScopedLock sl (processor.stateLock);
        song = processor.currentSong;
    }

    // Only shown: the processor, the session song and the report stay as
    // they are until the user calculates.
    if (! song.applied)
        song = LastSongFile::read (LastSongFile::location());

    loadSettingsIntoControls (song);
}

//==============================================================================
void BrevantPluginAudioProcessorEditor::loadSettingsIntoControls (const SongSettings& song)
{
    // All three controls are set without notifications, so filling them in does not count as an
    // edit by the user.
    tempoEditor.setText (SongPageRules::tempoFieldText (song.tempo), false);
    tuningBox.setSelectedId (SongPageRules::tuningIdFor (song.tuning), juce::dontSendNotification);
    keyBox.setSelectedId (SongPageRules::keyIdFor (song.keyRoot, song.keyMajor), juce::dontSendNotification);
}

// The step starts from the text in the field, not from a stored tempo, so typed text that has not
// been calculated yet counts.
void BrevantPluginAudioProcessorEditor::nudgeTempo (double delta)
{
    tempoEditor.setText (SongPageRules::tempoFieldText (SongPageRules::steppedTempo (tempoEditor.getText(), delta)), false);
}

void BrevantPluginAudioProcessorEditor::normaliseTempoText()
{
    // Text that gives no usable tempo is left as typed; onCalculateClicked is where it gets
    // refused.
    const double value = SongPageRules::readTempoText (tempoEditor.getText());
    if (SongPageRules::isUsableTempo (value))
        tempoEditor.setText (SongPageRules::tempoFieldText (value), false);
}

// The Return key and the button both end here. The order matters: the processor gets the song
// first, because the session value, the file, the module and the editor's own report are all taken
// from the processor afterwards.
void BrevantPluginAudioProcessorEditor::onCalculateClicked()
{
    const double value = SongPageRules::readTempoText (tempoEditor.getText());
    if (! SongPageRules::isUsableTempo (value))
    {
        // Nothing has been changed yet at this point, so a refused tempo leaves the song and the
        // report in force. The text is selected so that the next key replaces it.
        focus.give (tempoEditor);
        tempoEditor.selectAll();
        return;
    }

    SongSettings song;
    song.tempo = SongSettings::normaliseTempo (value);
    song.tuning = SongPageRules::tuningForId (tuningBox.getSelectedId());
    SongPageRules::keyForId (keyBox.getSelectedId(), song.keyRoot, song.keyMajor);
    song.applied = true;

    processor.applySongSettingsInternal (song);

    // The song is read back so that the session and the file get what the processor now holds. The
    // state lock is released before the session's mutex is taken, so this method never holds both
    // and no lock order arises between them.
    SongSettings current;
    {
        const juce::ScopedLock sl (processor.stateLock);
        current = processor.currentSong;
    }
    {
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        SongSettingsStore::sessionValue() = current;
    }

    // A folder or file that cannot be written costs only the memory of the
    // song for the next run; the song is in force all the same.
    LastSongFile::write (LastSongFile::location(), current);

    reapplyReportToActiveModule();

    // Shows the tempo as it was normalised, which may differ from what was typed.
    loadSettingsIntoControls (song);

    {
        const juce::ScopedLock sl (processor.stateLock);
        reportText = processor.mixplanRawText;
    }
    // Parsed from the copy, outside the lock. reportText and reportMap must change together,
    // because refreshReportFromProcessor compares only the text to decide whether the map is
    // current.
    reportMap = MixplanDataParser::parse (reportText);

    setState (UiState::trackPage);
}

// Gives the module already in use the values of the new report without choosing it again. The lock
// is held throughout, so the track type, the report and the indices read here belong together.
void BrevantPluginAudioProcessorEditor::reapplyReportToActiveModule()
{
    const juce::ScopedLock sl (processor.stateLock);

    // Without a chosen track or a report there is nothing to apply, and the module keeps its
    // settings.
    if (processor.activeTrackType.isEmpty() || processor.mixplanRawText.isEmpty())
        return;

    // The local copy has to outlive row, which points into it.
    const auto types = getAllTrackTypes();
    const TrackTypeDef* row = nullptr;
    for (const auto& t : types)
    {
        if (t.name == processor.activeTrackType)
        {
            row = &t;
            break;
        }
    }
    if (row == nullptr)
        return;

    const auto map = MixplanDataParser::parse (processor.mixplanRawText);
    const auto narrowed = MixplanDataParser::filterForTrackType (map, *row);

    switch ((ActiveModuleKind) processor.activeKind.load())
    {
        case ActiveModuleKind::channelStrip:
        {
            const int s = processor.activeStripIndex;
            if (s >= 0 && s < (int) processor.channelStrips.size())
            {
                // The strip takes the entries narrowed to its track, but its room part takes the
                // whole report, just as when the track is first chosen in onTrackButtonClicked.
                processor.channelStrips[(size_t) s]->applyMixplanData (narrowed);
                processor.channelStrips[(size_t) s]->applyRoomMixplanData (map);
            }
            break;
        }
        case ActiveModuleKind::room:
        {
            const int r = processor.activeRoomIndex;
            if (r >= 0 && r < (int) processor.rooms.size())
                processor.rooms[(size_t) r]->applyMixplanData (narrowed);
            break;
        }
        case ActiveModuleKind::master:
            if (processor.master != nullptr)
                processor.master->applyMixplanData (narrowed);
            break;
        case ActiveModuleKind::none:
        default:
            break;
    }
}

void BrevantPluginAudioProcessorEditor::onKeyResetClicked()
{
    // The shown text is not touched here; timerCallback picks up the finder's state on its next
    // tick on the song page and repaints the box if the text differs.
    processor.keyFinder.reset();
}
