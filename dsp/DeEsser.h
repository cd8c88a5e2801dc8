#pragma once

#include "dsp/StripFilterDesign.h"

#include <atomic>

// Split-band de-esser: a complementary first-order pair splits the signal at
// `frequency`; only the high band is compressed (10:1, no knee, peak detected
// with 1 ms attack and 150 ms release), then the bands are summed again.
// Because the two halves add up to exactly 1, an untouched high band gives the
// input back.
struct DeEsser
{
    StripFilter lowPass = StripFilterDesign::makeIdentityFilter (1);
    StripFilter highPass = StripFilterDesign::makeIdentityFilter (1);
    juce::AudioBuffer<float> scratch;
    double sampleRate = 44100.0;
    float frequency = 7000.0f;
    float amount = 0.0f;
    float attackCoeff = 0.999f;
    float releaseCoeff = 0.999f;
    float envelope = 0.0f;
    // Read by the strip panel's meter on the message thread.
    std::atomic<float> gainReductionDb { 0.0f };

    // Sizes the scratch for the largest block, so processing never allocates.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Designs the split pair at `frequency` for `sampleRate`.
    void designSplit();

    // knob: the de-esser knob (0 .. 1); backing vocals reach the full amount
    // at 0.625 of the knob.
    void process (juce::AudioBuffer<float>& block, float knob, bool backingVocals) noexcept;
};
