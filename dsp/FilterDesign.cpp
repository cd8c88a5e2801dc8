/*
 * Turns a cutoff or centre frequency into filter coefficients by plain arithmetic, with no stored
 * state. The designs share one path: test the sample rate, hold the frequency in range, then fill
 * the array from a tangent, or from a sine and cosine. The Butterworth sets come out with a0 at 1;
 * the first-order and peak sets generally do not, so their callers must divide by it.
 */
#include "dsp/FilterDesign.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float sqrt2 = juce::MathConstants<float>::sqrt2;

float holdBetween (double sampleRate, float frequency, float lowest) noexcept
{
    // At 44100 Hz this ceiling is 21609 Hz, which is also what positive infinity gives.
    const double highest = FilterDesign::maxFrequencyRatio * sampleRate;
    const double f = (double) frequency;

    if (! (f >= (double) lowest))   // also catches NaN
        return lowest;

    return (float) std::min (f, highest);
}
} // namespace

float FilterDesign::safeFrequency (double sampleRate, float frequency) noexcept
{
    return holdBetween (sampleRate, frequency, minFrequency);
}

std::array<float, 6> FilterDesign::butterworthLowPass (double sampleRate, float frequency) noexcept
{
    if (! (sampleRate > 0.0))
        return { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    const float f = safeFrequency (sampleRate, frequency);
    // At a quarter of the sample rate n is 1 and c about 0.293, giving roughly {0.293, 0.586,
    // 0.293, 1, 0, 0.172}, with unity gain at 0 Hz.
    const float n = 1.0f / std::tan (pi * f / (float) sampleRate);
    const float nSquared = n * n;
    const float c = 1.0f / (1.0f + sqrt2 * n + nSquared);

    return { c, 2.0f * c, c, 1.0f, 2.0f * c * (1.0f - nSquared), c * (1.0f - sqrt2 * n + nSquared) };
}

std::array<float, 6> FilterDesign::butterworthHighPass (double sampleRate, float frequency) noexcept
{
    if (! (sampleRate > 0.0))
        return { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    const float f = safeFrequency (sampleRate, frequency);
    // The tangent itself, not its reciprocal as in the low-pass, so the a1 term has the opposite
    // sign. The b values cancel at 0 Hz.
    const float n = std::tan (pi * f / (float) sampleRate);
    const float nSquared = n * n;
    const float c = 1.0f / (1.0f + sqrt2 * n + nSquared);

    return { c, -2.0f * c, c, 1.0f, 2.0f * c * (nSquared - 1.0f), c * (1.0f - sqrt2 * n + nSquared) };
}

std::array<float, 4> FilterDesign::firstOrderLowPass (double sampleRate, float frequency) noexcept
{
    if (! (sampleRate > 0.0))
        return { 1.0f, 0.0f, 1.0f, 0.0f };

    const float f = safeFrequency (sampleRate, frequency);
    const float t = std::tan (pi * f / (float) sampleRate);

    return { t, t, t + 1.0f, t - 1.0f };
}

std::array<float, 6> FilterDesign::peak (double sampleRate, float frequency, float q, float gainFactor) noexcept
{
    if (! (sampleRate > 0.0))
        return { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    const float f = holdBetween (sampleRate, frequency, 2.0f);
    const float safeQ = q > 0.01f ? q : 0.01f;   // also catches NaN
    // std::clamp would let NaN through, so it is tested first.
    const float safeGain = std::isnan (gainFactor) ? 1.0f : std::clamp (gainFactor, 1.0e-15f, 1.0e15f);

    // The gain is split between numerator and denominator: a factor of 4 gives a = 2 and 2 / 0.5 =
    // 4 at the centre.
    const float a = std::sqrt (safeGain);
    const float omega = 2.0f * pi * f / (float) sampleRate;
    const float alpha = std::sin (omega) / (safeQ * 2.0f);
    const float c2 = -2.0f * std::cos (omega);
    const float alphaTimesA = alpha * a;
    const float alphaOverA = alpha / a;

    return { 1.0f + alphaTimesA, c2, 1.0f - alphaTimesA, 1.0f + alphaOverA, c2, 1.0f - alphaOverA };
}
