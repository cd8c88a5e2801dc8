#pragma once

#include "dsp/StripFilterDesign.h"

// The kick's sub resonance: a narrow (Q 5) bell at `frequency` whose gain in dB
// is the knob value.
struct SubResonance
{
    StripFilter peak = StripFilterDesign::makeIdentityFilter (2);
    double sampleRate = 44100.0;
    float frequency = 72.0f;

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        peak.prepare (spec);
        updateFilter (0.0f);
        peak.reset();
    }

    void updateFilter (float gainDb)
    {
        if (sampleRate > 0.0)
            StripFilterDesign::setPeak (peak, sampleRate, frequency, 5.0f, StripFilterDesign::decibelsToGain (gainDb));
    }

    // Below 0.05 dB the stage does nothing and the filter keeps its state.
    void process (juce::AudioBuffer<float>& block, float knobDb) noexcept
    {
        if (! (knobDb >= 0.05f))
            return;

        updateFilter (knobDb);
        StripFilterDesign::run (peak, block);
    }
};
