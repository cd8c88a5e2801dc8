// The main editor's 750 ms tick (the page flash fading, the key finder's
// result on the song page) and the swipe that leaves a module page. The tick
// repaints only what it changed: the flash's panel while the flash is
// visible, the key-finder box when its text changes.

#include "ui/PluginEditor.h"

#include <cmath>

void BrevantPluginAudioProcessorEditor::timerCallback()
{
    // The flash covers the page's panel, inset 10 from the edges; only that
    // area changes while it fades, and nothing at all once it is gone.
    const float f = flashLevel;
    if (f > 0.0f)
    {
        flashLevel = juce::jmax (f - 0.06f, 0.0f);
        repaint (getLocalBounds().reduced (10));
    }

    if (uiState != UiState::songPage)
        return;

    auto& finder = processor.keyFinder;
    juce::String text;
    if (! finder.hasSignal.load())
        text = juce::String::fromUTF8 ("\xe2\x80\x93");
    else if (finder.blockCount.load() <= 53)
        text = "Analyzing...";
    else
        text = finder.getDetectedKeyName();

    if (text != keyResultLabel.getText())
    {
        keyResultLabel.setText (text, juce::dontSendNotification);
        repaint (keyFinderArea.getIntersection (getLocalBounds()));
    }
}

void BrevantPluginAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    swipeStart = event.position;
    swipeActive = true;
}

void BrevantPluginAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    if (! swipeActive)
        return;
    swipeActive = false;

    const auto dx = event.position.x - swipeStart.x;
    const auto dy = std::abs (event.position.y - swipeStart.y);
    if (dx > 80.0f && dy < 40.0f && uiState == UiState::modulePage)
        setState (UiState::trackPage);
}
