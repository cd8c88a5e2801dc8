/*
 * Gives the knob look's defaulted constructor and destructor their definitions.
 */
#include "ui/MascotRotaryLookAndFeel.h"

MascotRotaryLookAndFeel::MascotRotaryLookAndFeel() = default;
MascotRotaryLookAndFeel::~MascotRotaryLookAndFeel() = default;
