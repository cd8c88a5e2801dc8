#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// Synthetic snare layer: high-passed white noise gated by the snare's own
// envelope (0.5 ms rise, 20 .. 80 ms fall) and mixed in by the layer knob.
//
// The release time is kept in ms as well as as a coefficient, so a report
// applied before the strip is prepared (as hosts do when they restore a
// session) still sets the release once the rate is known.
struct SnareLayer
{
    double sampleRate = 44100.0;
    float attackCoeff = 0.99f;
    float releaseCoeff = 0.998f;
    float envelope = 0.0f;
    float noiseOut = 0.0f;
    float noiseIn = 0.0f;
    juce::Random random;
    bool enabled = false;
    float releaseMs = 40.0f;

    SnareLayer() { random.setSeedRandomly(); }

    void prepare (double newSampleRate) noexcept
    {
        enabled = true;
        sampleRate = newSampleRate;
        attackCoeff = (float) std::exp (-1.0 / (0.0005 * sampleRate));
        updateReleaseCoeff();
        envelope = 0.0f;
        noiseOut = 0.0f;
        noiseIn = 0.0f;
    }

    // Release in ms, limited to 20 .. 80 ms.
    void setRelease (float ms) noexcept
    {
        releaseMs = std::isfinite (ms) ? juce::jlimit (20.0f, 80.0f, ms) : 40.0f;

        if (enabled)
            updateReleaseCoeff();
    }

    void updateReleaseCoeff() noexcept
    {
        if (sampleRate > 0.0)
            releaseCoeff = (float) std::exp (-1.0 / (0.001 * (double) releaseMs * sampleRate));
    }

    void process (juce::AudioBuffer<float>& block, float level) noexcept
    {
        const auto numChannels = block.getNumChannels();

        if (! enabled || ! (level > 0.001f) || numChannels <= 0)
            return;

        const auto divisor = numChannels >= 2 ? (float) numChannels : 1.0f;
        auto* const* channels = block.getArrayOfWritePointers();

        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            float sum = 0.0f;

            for (int ch = 0; ch < numChannels; ++ch)
                sum += channels[ch][i];

            const auto m = std::abs (sum) / divisor;

            if (m > envelope)
                envelope = (1.0f - attackCoeff) * m + attackCoeff * envelope;
            else
                envelope *= releaseCoeff;

            const auto gate = envelope > 0.013f ? std::min ((envelope - 0.013f) * 2.5f, 1.0f) : 0.0f;
            const auto white = 2.0f * random.nextFloat() - 1.0f;
            noiseOut = 0.85f * (noiseOut + white - noiseIn);
            noiseIn = white;
            const auto s = noiseOut * 0.7f * gate * 0.075f;

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] += s * level;
        }
    }
};
