#pragma once

// The master panel's spectrum box mapping: frequency across (20 Hz to 20 kHz on
// a log scale), level down (-10 dB at the top to -90 dB at the bottom for the
// spectrum, +3 dB to -3 dB for the equaliser points), and the few texts the
// panel derives from numbers. Pure functions, so every number can be checked
// by hand.

#include <juce_graphics/juce_graphics.h>

namespace MasterPanelScale
{
// log10 of the box's left-edge frequency as the display writes it (a hair
// above log10 20, so 20 kHz lands a hair inside the right edge).
constexpr double log10Low = 1.30103;
constexpr double decades = 3.0;
constexpr float lowestHz = 20.0f;
constexpr float highestHz = 20000.0f;
constexpr float pointRangeDb = 3.0f;
constexpr float pickRadius = 12.0f;

// The frequency a pixel column c (0 .. width - 1) stands for.
double columnFrequency (int column, int width);

// y of a spectrum level, clamped to the box.
float levelY (const juce::Rectangle<int>& box, double dB);

// x of a grid frequency, truncated to a whole pixel.
int gridX (const juce::Rectangle<int>& box, double frequency);

// Left edge of a grid caption box (24 wide) centred on x, kept inside the box.
int gridCaptionLeft (const juce::Rectangle<int>& box, int x);

// Centre of an equaliser point (its frequency is held to 20 Hz .. 20 kHz).
juce::Point<float> pointCentre (const juce::Rectangle<int>& box, float freq, float gainDb);

// Frequency and gain of an equaliser point dragged to a position, held to the
// box's range (20 Hz .. 20 kHz, -3 .. +3 dB).
float dragFrequency (const juce::Rectangle<int>& box, juce::Point<float> position);
float dragGain (const juce::Rectangle<int>& box, juce::Point<float> position);

// The loudness reading: "-inf" at -69 LUFS or below, else one decimal.
juce::String lufsText (float lufs);

// A point's gain caption: one decimal, "+" in front of a positive gain.
juce::String gainText (float gainDb);
} // namespace MasterPanelScale
