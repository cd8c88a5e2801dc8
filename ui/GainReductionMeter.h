#pragma once

// A small bar showing how many dB a compressor takes away. It polls its value
// source about 30 times a second and moves toward the value like a damped
// spring (so it overshoots and rings a little), over a 12 dB full scale.
// Vertical meters grow from the bottom and change colour with the value;
// horizontal ones grow from the left in yellow.
//
// It repaints only itself, and only when the drawn bar changes: when its end
// moves by at least one physical pixel, when its colour changes, or when the
// bar comes to rest (so the picture at rest is exact). A meter at rest costs
// one value read per tick. It paints every pixel of its bounds, so it is
// opaque and nothing behind it is drawn for its repaints.
//
// Threads: message thread only. The value source is called on the message
// thread and must read what the audio thread publishes through atomics. A
// non-finite value counts as 0, so one bad reading cannot stick in the
// spring's state.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GainReductionMeter : public juce::Component, public juce::Timer
{
public:
    static constexpr float fullScaleDb = 12.0f;
    static constexpr int tickMilliseconds = 33;

    static constexpr juce::uint32 fieldColour = 0xffffffff;
    static constexpr juce::uint32 horizontalColour = 0xffffc925;
    static constexpr juce::uint32 lowColour = 0xff26e622;  // below 3 dB
    static constexpr juce::uint32 midColour = 0xfff2cd0c;  // below 6 dB
    static constexpr juce::uint32 highColour = 0xfff2280c; // 6 dB or more

    GainReductionMeter();
    ~GainReductionMeter() override;

    // The current gain reduction in dB (0 or more); empty means 0.
    std::function<float()> valueSource;

    float value = 0.0f;    // the displayed reduction, dB
    float velocity = 0.0f; // the bar's ballistic speed
    bool horizontal = false;

    // One ballistics step, then a repaint where the drawn bar changed.
    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    // The vertical bar's colour at a value.
    static juce::Colour verticalColourFor (float valueDb);

    // The value the meter's picture shows: the one of its last paint or
    // repaint request.
    float getDrawnValue() const noexcept { return drawnValue; }

private:
    // The bar's length along its axis, in the meter's own pixels.
    float barLength (float valueDb) const;
    bool drawnBarDiffersFrom (float valueDb, bool atRest) const;

    float drawnValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionMeter)
};
