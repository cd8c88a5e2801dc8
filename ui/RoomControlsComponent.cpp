/*
 * Shows a fixed text on how to use a reverb send channel, in one label that fills the panel; there
 * are no controls to operate here.
 */
#include "ui/RoomControlsComponent.h"

#include <algorithm>

RoomControlsComponent::RoomControlsComponent (BrevantPluginAudioProcessor& p, const RoomDef& definition)
    : processor (p), def (definition)
{
    infoLabel.setText (informationText(), juce::dontSendNotification);
    infoLabel.setJustificationType (juce::Justification::topLeft);
    // Lets the label squeeze its text to half width before cutting it short, which helps the long
    // text fit a small panel.
    infoLabel.setMinimumHorizontalScale (0.5f);
    infoLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (infoLabel);
}

RoomControlsComponent::~RoomControlsComponent() = default;

juce::String RoomControlsComponent::informationText()
{
    return "This is a send/return reverb channel.\n\n"
           "Set this track to 100% wet and blend the desired amount into your mix by adjusting "
           "the return fader in your DAW.\n\n"
           "For best results, consider using a room tone removal plugin on your dry tracks before "
           "processing. This ensures the mixplan's computed reverb values are heard as accurately as "
           "possible, without unwanted room ambience from the original recording.";
}

void RoomControlsComponent::resized()
{
    // Leaves a margin of 10 on each side; a panel under 20 wide or high gives an empty label, not
    // a negative size.
    infoLabel.setBounds (10, 10, std::max (getWidth() - 20, 0), std::max (getHeight() - 20, 0));
}
