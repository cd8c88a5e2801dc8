#pragma once

#include "dsp/LinkedIirFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A cascade of biquad stages that all share one low-pass or high-pass
    setting; after init it has two identical second-order Butterworth stages,
    a fourth-order (Linkwitz-Riley) slope.

    Real-time use: init and prepare allocate (build and prepare time only).
    setAllLP / setAllHP write the new values into each stage's existing
    coefficient set, so they may run on the audio thread; they leave the filter
    states alone, so retuning between blocks does not click. process touches no
    more channels than the chain was prepared for. */
class BandFilterChain
{
public:
    using Stage = LinkedIirFilter;

    std::vector<Stage> stages;

    /** Discards all stages and creates two new stages with all-zero coefficients. */
    void init (int unused);

    /** Prepares every stage (one filter state per channel of the spec). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Every stage becomes the same Butterworth low-pass; the frequency is held
        between 10 Hz and 0.49 * sampleRate. */
    void setAllLP (double sampleRate, float frequency) noexcept;

    /** Every stage becomes the same Butterworth high-pass; same clamp. */
    void setAllHP (double sampleRate, float frequency) noexcept;

    /** Filters the buffer in place through every stage in order. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    void setAll (const std::array<float, 6>& values) noexcept;

    int preparedChannels = 0;
};
