#pragma once

#include "dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Short-term loudness of a block stream: a K-weighted mean square (left and
// right summed, not averaged) smoothed with a 3-second one-pole and read in
// LUFS with a floor of -70.
//
// The weighting is our own pair of cookbook filters (a +4 dB high shelf at
// 1681.97 Hz with slope 1 and a Butterworth high-pass at 38.13 Hz), not the
// broadcast standard's published coefficients. The meter therefore reads about
// 0.24 LU low on a 1 kHz tone; that is the reading users calibrate against, so
// keep these filters.
//
// Audio thread only; the owner publishes the returned value.
class LoudnessMeter
{
public:
    static constexpr float floorLufs = -70.0f;

    // Computes the coefficients for the rate and clears the mean square. The
    // filter states carry on, as they would across a rate change in a host.
    void prepare (double sampleRate) noexcept;

    // Weights and accumulates the block (channel 0 as left, channel 1 as right,
    // a mono block counted as both) and returns the loudness in LUFS. A block
    // without samples or channels only re-reads the held mean square.
    float measure (const juce::AudioBuffer<float>& block) noexcept;

    // The reading that the held mean square gives.
    float currentLufs() const noexcept;

    Biquad kShelf[2];
    Biquad kHighPass[2];
    float lufsMeanSquare = 0.0f;
    float lufsCoeff = 0.99999f;
};
