/*
 * Adds alternating echoes to a block in place, on top of the dry signal. prepare must run first,
 * since process leaves the block alone while the lines hold fewer than two samples. Both lines
 * keep their positions between blocks, so an echo carries on across a block boundary.
 */
#pragma once

#include "dsp/FeedbackDelay.h"

// Ping-pong delay: the input enters the left line only; each line's output
// feeds the other, so echoes alternate left, right, left with `feedback` per
// step. A mono block hears the average of both lines.
struct PingPongDelay : StripDelayTiming
{
    std::vector<float> leftBuffer;
    std::vector<float> rightBuffer;
    int leftIndex = 0;
    int rightIndex = 0;

    void prepare (double newSampleRate)
    {
        const auto length = (size_t) prepareTiming (newSampleRate);
        leftBuffer.assign (length, 0.0f);
        rightBuffer.assign (length, 0.0f);
        leftIndex = 0;
        rightIndex = 0;
    }

    void process (juce::AudioBuffer<float>& block, float level) noexcept
    {
        const auto length = (int) leftBuffer.size();
        const auto numChannels = block.getNumChannels();

        if (length < 2 || (int) rightBuffer.size() != length || numChannels <= 0)
            return;

        // At least 1, so the slot read was filled on an earlier step; at most length - 1, so the
        // read position needs one wrap at most. With 100 slots, a delay of 250 is held at 99.
        const auto distance = juce::jlimit (1, length - 1, delaySamples);
        const auto divisor = numChannels >= 2 ? (float) numChannels : 1.0f;
        auto* const* channels = block.getArrayOfWritePointers();
        auto* left = leftBuffer.data();
        auto* right = rightBuffer.data();
        auto a = leftIndex;
        auto b = rightIndex;

        for (int j = 0; j < block.getNumSamples(); ++j)
        {
            float in = 0.0f;

            for (int ch = 0; ch < numChannels; ++ch)
                in += channels[ch][j];

            in /= divisor;

            auto ra = a - distance;
            if (ra < 0)
                ra += length;

            auto rb = b - distance;
            if (rb < 0)
                rb += length;

            const auto p = left[ra];
            const auto r = right[rb];
            // With feedback 0.5, an input of 1 comes out left as 1 after one distance, right as
            // 0.5 after two and left as 0.25 after three.
            left[a] = feedback * r + in;
            right[b] = feedback * p;

            if (numChannels < 2)
            {
                channels[0][j] += (p + r) * 0.5f * level;
            }
            else
            {
                // Channels past the second count in the input average but get no echo.
                channels[0][j] += p * level;
                channels[1][j] += r * level;
            }

            if (++a == length)
                a = 0;

            if (++b == length)
                b = 0;
        }

        leftIndex = a;
        rightIndex = b;
    }
};
