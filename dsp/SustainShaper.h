#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// Transient-triggered sustain gate for drums: every hit (a peak above 0.01
// whose smoothed rise exceeds 0.0005 per sample) opens it fully; it holds open
// for sustainMs, then falls with a 100 ms time constant until the next hit.
// It starts closed, so a track is silent until its first hit.
struct SustainShaper
{
    double sampleRate = 44100.0;
    float decayCoeff = 0.999f;
    float gain = 0.0f;
    float previousPeak = 0.0f;
    float slope = 0.0f;
    int holdCounter = 0;
    int holdSamples = 0;
    float sustainMs = 150.0f;

    static int holdLength (double rate, float ms) noexcept
    {
        const auto n = std::floor (rate * (double) ms / 1000.0);

        if (! (n > 0.0))
            return 0;

        // Ten minutes is far beyond any tempo; it only keeps the int sane.
        const auto longest = std::min (rate * 600.0, 2.0e9);
        return n > longest ? (int) longest : (int) n;
    }

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        decayCoeff = (float) std::exp (-1.0 / (0.1 * sampleRate));
        gain = 0.0f;
        previousPeak = 0.0f;
        slope = 0.0f;
        holdCounter = 0;
        holdSamples = holdLength (sampleRate, sustainMs);
    }

    void setSustain (float ms) noexcept
    {
        sustainMs = std::isfinite (ms) ? std::max (ms, 10.0f) : 10.0f;
        holdSamples = holdLength (sampleRate, sustainMs);
    }

    void process (juce::AudioBuffer<float>& block) noexcept
    {
        const auto numChannels = block.getNumChannels();

        if (holdSamples <= 0 || numChannels <= 0)
            return;

        auto* const* channels = block.getArrayOfWritePointers();

        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            float peak = 0.0f;

            for (int ch = 0; ch < numChannels; ++ch)
                peak = std::max (peak, std::abs (channels[ch][i]));

            const auto rise = peak - previousPeak;
            slope = 0.5f * slope + (rise > 0.0f ? 0.5f * rise : 0.0f);
            previousPeak = peak;

            if (slope > 0.0005f && peak > 0.01f)
            {
                holdCounter = holdSamples;
                gain = 1.0f;
                continue;
            }

            if (holdCounter > 0)
            {
                --holdCounter;
                gain = std::min (gain + 0.005f, 1.0f);
            }
            else
            {
                gain *= decayCoeff;
            }

            if (gain < 0.9999f)
                for (int ch = 0; ch < numChannels; ++ch)
                    channels[ch][i] *= gain;
        }
    }
};
