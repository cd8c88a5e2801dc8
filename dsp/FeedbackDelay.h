#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Delay length in samples for a line of `lineLength` samples: the integer part
// of rate x time, at least 1 and at most lineLength - 1. Computed in double and
// clamped before the conversion, so an absurd time can never overflow.
inline int stripDelaySamples (double sampleRate, float delayMs, int lineLength) noexcept
{
    const auto n = std::floor (sampleRate * (double) delayMs * 0.001);

    if (! (n > 0.0))
        return 1;

    const auto longest = std::max (lineLength - 1, 1);
    return n >= (double) longest ? longest : (int) n;
}

inline float stripDelayFeedback (float feedback) noexcept
{
    return feedback > 0.0f ? (feedback < 0.95f ? feedback : 0.95f) : 0.0f; // NaN gives 0
}

// The time and feedback both strip delays share: the report's delay in ms (at
// least 1), its feedback (0..0.95), and the delay in samples for a line of the
// length the delay was prepared with.
struct StripDelayTiming
{
    int delaySamples = 441;
    float delayMs = 100.0f;
    float feedback = 0.3f;
    double sampleRate = 44100.0;

    void setSettings (float newDelayMs, float newFeedback) noexcept
    {
        delayMs = std::isfinite (newDelayMs) ? std::max (newDelayMs, 1.0f) : 1.0f;

        if (lineLength > 0)
            delaySamples = stripDelaySamples (sampleRate, delayMs, lineLength);

        feedback = stripDelayFeedback (newFeedback);
    }

protected:
    // Lines hold 2.5 s at the new rate; returns their length.
    int prepareTiming (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        lineLength = std::max (0, (int) (newSampleRate * 2.5));
        delaySamples = stripDelaySamples (sampleRate, delayMs, lineLength);
        return lineLength;
    }

    int lineLength = 0;
};

// Mono feedback delay: the channel mean feeds one 2.5 s line; its echo is added
// to every channel at the knob's level, each repeat `feedback` times the last.
struct FeedbackDelay : StripDelayTiming
{
    std::vector<float> buffer;
    int writeIndex = 0;

    void prepare (double newSampleRate)
    {
        buffer.assign ((size_t) prepareTiming (newSampleRate), 0.0f);
        writeIndex = 0;
    }

    void process (juce::AudioBuffer<float>& block, float level) noexcept
    {
        const auto length = (int) buffer.size();
        const auto numChannels = block.getNumChannels();

        if (length < 2 || numChannels <= 0)
            return;

        const auto distance = juce::jlimit (1, length - 1, delaySamples);
        const auto divisor = numChannels >= 2 ? (float) numChannels : 1.0f;
        auto* const* channels = block.getArrayOfWritePointers();
        auto* line = buffer.data();
        auto w = writeIndex;

        for (int j = 0; j < block.getNumSamples(); ++j)
        {
            float in = 0.0f;

            for (int ch = 0; ch < numChannels; ++ch)
                in += channels[ch][j];

            in /= divisor;

            auto r = w - distance;
            if (r < 0)
                r += length;

            const auto echo = line[r];
            line[w] = feedback * echo + in;

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][j] += echo * level;

            if (++w == length)
                w = 0;
        }

        writeIndex = w;
    }
};
