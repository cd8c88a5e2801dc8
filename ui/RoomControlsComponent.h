#pragma once

// The module page's panel for a room (send/return reverb) track. A room takes
// all its settings from the report, so the panel has no knobs: one white label
// tells the user how to use the track. It paints nothing of its own, so the
// page behind it shows through.
//
// Threads: message thread only; it reads neither the processor nor the room's
// definition after construction.

#include "engine/Definitions.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BrevantPluginAudioProcessor;

class RoomControlsComponent : public juce::Component
{
public:
    RoomControlsComponent (BrevantPluginAudioProcessor& processor, const RoomDef& def);
    ~RoomControlsComponent() override;

    void resized() override;

    // The label's text, exactly as shown.
    static juce::String informationText();

    BrevantPluginAudioProcessor& processor;
    const RoomDef def;
    juce::Label infoLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomControlsComponent)
};
