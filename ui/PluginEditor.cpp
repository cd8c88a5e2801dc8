// The main editor's construction, its page switch, the start page and the
// back, badge and help handlers.

#include "ui/PluginEditor.h"

#ifndef BREVANT_MANUAL_BASE_URL
 #define BREVANT_MANUAL_BASE_URL "https://example.com"
#endif

namespace
{
    const juce::Colour titleYellow { 0xffffc800 };

    // Names the widgets by their role, so that a test or a hosting harness
    // can find them without knowing the editor's layout.
    void nameAfterRole (juce::Component& c, const char* name)
    {
        c.setName (name);
    }
}

BrevantPluginAudioProcessorEditor::BrevantPluginAudioProcessorEditor (BrevantPluginAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    setLookAndFeel (&uiLookAndFeel);

    helpButton.setComponentID ("help");
    nameAfterRole (helpButton, "helpButton");
    helpButton.setColour (juce::TextButton::buttonColourId, titleYellow);
    helpButton.onClick = [this] { onHelpClicked(); };
    addAndMakeVisible (helpButton);

    trackTypes = getAllTrackTypes();

    keyHintLabel.setText ("Don't know the key? Play your chorus on bass or vocal.", juce::dontSendNotification);
    nameAfterRole (keyHintLabel, "keyHintLabel");
    addChildComponent (keyHintLabel);
    keyResultLabel.setText (juce::String::fromUTF8 ("\xe2\x80\x93"), juce::dontSendNotification);
    nameAfterRole (keyResultLabel, "keyResultLabel");
    addChildComponent (keyResultLabel);
    keyResetButton.setComponentID ("reset");
    nameAfterRole (keyResetButton, "keyResetButton");
    keyResetButton.setColour (juce::TextButton::buttonColourId, titleYellow);
    keyResetButton.onClick = [this] { onKeyResetClicked(); };
    addChildComponent (keyResetButton);

    setUpSongControls();

    routingMap = std::make_unique<RoutingMapComponent>();
    nameAfterRole (*routingMap, "routingMap");
    routingMap->fillWithMixContent();
    routingMap->onTrackChosen = [this] (const juce::String& name) { onTrackChosen (name); };
    addChildComponent (*routingMap);

    songBadge.onClick = [this] { onSongBadgeClicked(); };
    songBadge.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameAfterRole (songBadge, "songBadge");
    addChildComponent (songBadge);

    trackTitleLabel.setJustificationType (juce::Justification::centred);
    trackTitleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameAfterRole (trackTitleLabel, "trackTitleLabel");
    addChildComponent (trackTitleLabel);

    backButton.setComponentID ("mini");
    nameAfterRole (backButton, "backButton");
    backButton.setColour (juce::TextButton::buttonColourId, titleYellow);
    backButton.onClick = [this] { onBackClicked(); };
    addChildComponent (backButton);

    checkView.setMultiLine (true, true);
    checkView.setReadOnly (true);
    checkView.setScrollbarsShown (true);
    nameAfterRole (checkView, "checkView");
    addChildComponent (checkView);

    addAndMakeVisible (pageChangeGuard);

    prefillSongControls();
    updateSongBadge();

    goToStartPage();

    // The editor ends its construction at the size of the page it shows: a
    // host takes its first size from here (some keep every size they are
    // told, so no other may come on the way). A room's page keeps the track
    // page's size.
    setSize (760, uiState == UiState::songPage ? 470 : 612);
    if (uiState == UiState::modulePage)
        applyOptimalSizeForTrack (currentTrackIndex);

    startTimer (750);
}

BrevantPluginAudioProcessorEditor::~BrevantPluginAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void BrevantPluginAudioProcessorEditor::setState (UiState newState)
{
    uiState = newState;

    const bool onSong = newState == UiState::songPage;
    const bool onTrack = newState == UiState::trackPage;
    const bool onModule = newState == UiState::modulePage;

    if (onTrack)
        flashLevel = 0.2f;
    else if (onModule)
        flashLevel = 0.6f;

    helpButton.setVisible (true);
    keyHintLabel.setVisible (false);
    keyResultLabel.setVisible (false);

    for (auto* c : { static_cast<juce::Component*> (&keyResetButton), static_cast<juce::Component*> (&tempoDownButton),
                     static_cast<juce::Component*> (&tempoUpButton), static_cast<juce::Component*> (&tempoEditor),
                     static_cast<juce::Component*> (&tuningBox), static_cast<juce::Component*> (&keyBox),
                     static_cast<juce::Component*> (&calculateButton) })
        c->setVisible (onSong);

    if (onTrack)
        updateSongBadge();
    songBadge.setVisible (onTrack);
    if (routingMap != nullptr)
        routingMap->setVisible (onTrack);

    trackTitleLabel.setVisible (onModule);

    if (onModule)
    {
        backButton.setVisible (true);
    }
    else
    {
        bool hasReport;
        {
            const juce::ScopedLock sl (processor.stateLock);
            hasReport = processor.mixplanRawText.isNotEmpty();
        }
        backButton.setVisible (onSong && hasReport);

        checkView.setVisible (false);
        if (stripPanel != nullptr)  stripPanel->setVisible (false);
        if (roomPanel != nullptr)   roomPanel->setVisible (false);
        if (masterPanel != nullptr) masterPanel->setVisible (false);
    }

    // A new page starts with the focus on the editor, never on a button the
    // user did not pick (the first one on the page would be "?").
    focus.holdOnEditor();

    // The page's size last: the outer editor asks the host for it at once,
    // and what the window paints then must be the whole new page. (The
    // module page's size comes from its track.)
    if (onSong)
        setSize (760, 470);
    else if (onTrack)
        setSize (760, 612);
    resized();

    // The later clicks of a double click that changed the page do nothing on
    // the new one (only a page on screen can be clicked into).
    pageChangeGuard.pageChanged();
}

std::unique_ptr<juce::ComponentTraverser> BrevantPluginAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return EditorFocus::createTraverser();
}

void BrevantPluginAudioProcessorEditor::goToStartPage()
{
    juce::String trackType, report;
    {
        const juce::ScopedLock sl (processor.stateLock);
        trackType = processor.activeTrackType;
        report = processor.mixplanRawText;
    }

    if (report.isEmpty())
    {
        setState (UiState::songPage);
        return;
    }

    reportText = report;
    reportMap = MixplanDataParser::parse (reportText);

    int index = -1;
    for (int i = 0; i < (int) trackTypes.size() && index < 0; ++i)
        if (trackTypes[(size_t) i].name == trackType)
            index = i;

    if (index < 0)
    {
        setState (UiState::trackPage);
        return;
    }

    onTrackButtonClicked (index);
}

//==============================================================================
void BrevantPluginAudioProcessorEditor::onBackClicked()
{
    setState (UiState::trackPage);
}

void BrevantPluginAudioProcessorEditor::onSongBadgeClicked()
{
    SongSettings song;
    {
        const juce::ScopedLock sl (processor.stateLock);
        song = processor.currentSong;
    }

    if (song.applied)
        loadSettingsIntoControls (song);

    setState (UiState::songPage);
}

juce::String BrevantPluginAudioProcessorEditor::manualAddress()
{
    return juce::String (BREVANT_MANUAL_BASE_URL) + "/plugin-manual";
}

void BrevantPluginAudioProcessorEditor::onHelpClicked()
{
    juce::URL (manualAddress()).launchInDefaultBrowser();
}

//==============================================================================
void BrevantPluginAudioProcessorEditor::updateSongBadge()
{
    ::updateSongBadge (songBadge, processor);
}
