#pragma once

// The master panel's output-gain knob look: the base look as a type of its
// own, so that one knob carries a look-and-feel object of its own while
// everything else in the editor draws with the editor's look.
//
// Threads: message thread only; no state.

#include "ui/BrevantLookAndFeel.h"

class MascotRotaryLookAndFeel : public BrevantLookAndFeel
{
public:
    MascotRotaryLookAndFeel();
    ~MascotRotaryLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MascotRotaryLookAndFeel)
};
