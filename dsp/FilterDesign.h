#pragma once

#include <array>

/** Coefficient designs shared by the modules, in JUCE's value order
    (b0, b1, [b2,] a0, a1, [a2]), not yet normalised.

    Frequencies reach these designs from the settings report and from saved
    state, so nothing about them can be trusted: every design first holds its
    frequency between 10 Hz and 49 % of the sample rate (NaN and infinity
    included), because a pole at or beyond half the sample rate, or at 0 Hz,
    turns the output into NaN. Callers keep the values they were given and let
    the design do the clamping. A sample rate that is not positive gives a
    filter that passes its input unchanged. */
struct FilterDesign
{
    static constexpr float minFrequency = 10.0f;
    static constexpr double maxFrequencyRatio = 0.49;

    /** f held in [10 Hz, 0.49 * sampleRate]; NaN reads as 10 Hz. */
    static float safeFrequency (double sampleRate, float frequency) noexcept;

    /** Second-order Butterworth low-pass (Q = 1/sqrt 2), bilinear transform. */
    static std::array<float, 6> butterworthLowPass (double sampleRate, float frequency) noexcept;

    /** Second-order Butterworth high-pass (Q = 1/sqrt 2), bilinear transform. */
    static std::array<float, 6> butterworthHighPass (double sampleRate, float frequency) noexcept;

    /** First-order low-pass, bilinear transform. */
    static std::array<float, 4> firstOrderLowPass (double sampleRate, float frequency) noexcept;

    /** Peaking bell (Audio EQ Cookbook) with a linear gain factor. Frequencies
        below 2 Hz are taken as 2 Hz and above 0.49 * sampleRate as that (NaN
        as 2 Hz); the gain factor is held in [1e-15, 1e15] (NaN as 1); a Q
        that is not above 0.01 (or NaN) is taken as 0.01. */
    static std::array<float, 6> peak (double sampleRate, float frequency, float q, float gainFactor) noexcept;
};
