/*
 * Fills whole blocks with known signals and reduces processed blocks to a number or a yes/no a
 * test can assert on. Nothing is remembered between calls, so a test that runs several blocks must
 * advance startSample itself, and noise continues only through the caller's Random. Loops take
 * their bounds from the buffer, so an empty one is left alone and measures as peak 0.
 */
#pragma once

// Small signal generators and measurements for the channel-strip tests.

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace StripTestSignals
{
    inline void fillConstant (juce::AudioBuffer<float>& buffer, float value)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
    }

    // A sine that continues across blocks: startSample is the index of the
    // block's first sample in the whole signal.
    inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                          float amplitude, long long startSample = 0)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Phase comes from the absolute index in double, so blocks join without a jump: 1000
            // Hz at 48000 Hz repeats every 48 samples.
            const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency
                               * (double) (startSample + i) / sampleRate;
            const auto v = amplitude * (float) std::sin (phase);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, v);
        }
    }

    // +a, -a, +a, ... continuing across blocks.
    inline void fillNyquist (juce::AudioBuffer<float>& buffer, float amplitude, long long startSample = 0)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Parity uses the absolute index: after a 5-sample block, startSample 5 begins with
            // -amplitude.
            const auto v = ((startSample + i) % 2 == 0) ? amplitude : -amplitude;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, v);
        }
    }

    inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
    {
        // Channels are drawn one after another, so they differ, and a stereo signal depends on
        // block size as well as seed.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    }

    inline float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
    {
        float result = 0.0f;

        // The end is exclusive and the range is clamped, but channel is not. A NaN sample loses
        // the comparison and goes unnoticed, so pair this with allFinite.
        for (int i = std::max (0, start); i < std::min (end, buffer.getNumSamples()); ++i)
            result = std::max (result, std::abs (buffer.getSample (channel, i)));

        return result;
    }

    inline float peak (const juce::AudioBuffer<float>& buffer)
    {
        float result = 0.0f;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            result = std::max (result, peak (buffer, ch, 0, buffer.getNumSamples()));

        return result;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }

    inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Matching shapes first keeps the reads of b in range.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        // Exact comparison without tolerance: a NaN differs even from itself, while 0.0 equals
        // -0.0.
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;

        return true;
    }

    inline juce::dsp::ProcessSpec spec (double sampleRate, int blockSize, int channels)
    {
        // Braces reject narrowing from int, hence the casts; a negative count would wrap to a huge
        // one.
        return { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
    }
}
