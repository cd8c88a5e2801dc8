/*
 * Turns successive audio blocks into one loudness reading. prepare sets the filters and the decay
 * for the sample rate; measure then passes both channels through shelf and high-pass into one
 * running mean square, which carries over between blocks and which currentLufs converts to LUFS.
 */
#include "dsp/LoudnessMeter.h"

#include <cmath>

void LoudnessMeter::prepare (double sampleRate) noexcept
{
    const float fs = static_cast<float> (sampleRate);

    {
        // High shelf, +4 dB, slope 1. 2*pi*f0 is kept as the exact single-precision
        // product so every rate sees the same corner.
        const float a = std::pow (10.0f, 4.0f / 40.0f);
        const float w0 = 10568.129f / fs;
        const float cosW = std::cos (w0);
        // At slope 1 the cookbook's gain-dependent term drops out, leaving the plain factor
        // sqrt(2).
        const float alpha = std::sin (w0) / 2.0f * std::sqrt (2.0f);
        const float twoSqrtAAlpha = 2.0f * std::sqrt (a) * alpha;

        const float b0 = a * ((a + 1.0f) + (a - 1.0f) * cosW + twoSqrtAAlpha);
        const float b1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cosW);
        const float b2 = a * ((a + 1.0f) + (a - 1.0f) * cosW - twoSqrtAAlpha);
        const float a0 = (a + 1.0f) - (a - 1.0f) * cosW + twoSqrtAAlpha;
        const float a1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * cosW);
        const float a2 = (a + 1.0f) - (a - 1.0f) * cosW - twoSqrtAAlpha;

        for (auto& stage : kShelf)
            stage.setUnnormalised (b0, b1, b2, a0, a1, a2);
    }

    {
        // High-pass at 38.13 Hz, Q = 1/sqrt(2).
        const float w0 = 239.57787f / fs;
        const float cosW = std::cos (w0);
        const float alpha = std::sin (w0) / std::sqrt (2.0f);

        const float b0 = (1.0f + cosW) / 2.0f;
        const float b1 = -(1.0f + cosW);
        const float a0 = 1.0f + alpha;
        const float a1 = -2.0f * cosW;
        const float a2 = 1.0f - alpha;

        // b0 also serves as b2; with b1 = -2 * b0 the numerator sums to zero at DC, so a constant
        // offset adds nothing once settled.
        for (auto& stage : kHighPass)
            stage.setUnnormalised (b0, b1, b0, a0, a1, a2);
    }

    // Per-sample decay: after 3 seconds old energy has fallen to 1/e, about 37 %. At 48 kHz this
    // is exp(-1/144000), about 0.999993.
    lufsCoeff = std::exp (-1.0f / (3.0f * fs));
    lufsMeanSquare = 0.0f;
}

float LoudnessMeter::measure (const juce::AudioBuffer<float>& block) noexcept
{
    const int numChannels = block.getNumChannels();
    const int numSamples = block.getNumSamples();

    if (numChannels > 0 && numSamples > 0)
    {
        const float* left = block.getReadPointer (0);
        const float* right = block.getReadPointer (numChannels >= 2 ? 1 : 0);
        const float c = lufsCoeff;
        const float oneMinusC = 1.0f - c;
        float ms = lufsMeanSquare;

        for (int i = 0; i < numSamples; ++i)
        {
            const float yL = kHighPass[0].process (kShelf[0].process (left[i]));
            const float yR = kHighPass[1].process (kShelf[1].process (right[i]));
            // The weights add up to 1, so steady input settles at its own summed power.
            ms = ms * c + (yL * yL + yR * yR) * oneMinusC;
        }

        // A non-finite sample would otherwise leave the meter stuck for good.
        if (! std::isfinite (ms))
        {
            ms = 0.0f;
            // Resetting the mean square alone is not enough: a non-finite value in a filter's
            // memory would feed back into the next block.
            for (auto* stage : { &kShelf[0], &kShelf[1], &kHighPass[0], &kHighPass[1] })
                stage->clearState();
        }

        lufsMeanSquare = ms;
    }

    return currentLufs();
}

float LoudnessMeter::currentLufs() const noexcept
{
    // The threshold keeps log10 away from zero. A mean square of 0.01 reads -20.691.
    const float lufs = lufsMeanSquare > 1e-10f ? 10.0f * std::log10 (lufsMeanSquare) - 0.691f
                                               : floorLufs;
    // Mean squares between 1e-10 and about 1.17e-7 compute below -70 and are raised here.
    return std::max (lufs, floorLufs);
}
