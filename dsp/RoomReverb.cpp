#include "dsp/RoomReverb.h"

#include <algorithm>

namespace
{
// Line lengths at 44.1 kHz; the right channel's are longer by the spread.
constexpr short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr short allPassTunings[] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
} // namespace

void RoomReverb::Line::setSize (int size)
{
    size = std::max (size, 1);
    if ((int) buffer.size() != size)
    {
        buffer.assign ((size_t) size, 0.0f);
        index = 0;
    }
    clear();
}

void RoomReverb::Line::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

RoomReverb::RoomReverb()
{
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void RoomReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void RoomReverb::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (isFrozen (parameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * dampScaleFactor);
        feedback.setTargetValue (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void RoomReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);
    const int intSampleRate = (int) sampleRate;

    for (int c = 0; c < 2; ++c)
    {
        const int spread = c == 0 ? 0 : stereoSpread;

        for (int i = 0; i < numCombs; ++i)
            channels[(size_t) c].combs[(size_t) i].setSize ((intSampleRate * (combTunings[i] + spread)) / 44100);

        for (int i = 0; i < numAllPasses; ++i)
            channels[(size_t) c].allPasses[(size_t) i].setSize ((intSampleRate * (allPassTunings[i] + spread)) / 44100);

        channels[(size_t) c].combLast.fill (0.0f);
    }

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void RoomReverb::reset() noexcept
{
    for (auto& channel : channels)
    {
        for (auto& line : channel.combs)
            line.clear();
        channel.combLast.fill (0.0f);
        for (auto& line : channel.allPasses)
            line.clear();
    }
}

// One sample through the channel's combs (summed in order) and all-passes.
// Each step is written as the framework writes it, including its guard
// against denormals, so every intermediate value rounds the same way.
inline float RoomReverb::Channel::run (float input, float damp, float oneMinusDamp, float feedbackLevel) noexcept
{
    float out = 0.0f;

    for (int j = 0; j < numCombs; ++j)
    {
        auto& line = combs[(size_t) j];
        float* const buffer = line.buffer.data();
        const int index = line.index;

        const float output = buffer[index];
        float last = (output * oneMinusDamp) + (combLast[(size_t) j] * damp);
        JUCE_UNDENORMALISE (last);
        combLast[(size_t) j] = last;

        float temp = input + (last * feedbackLevel);
        JUCE_UNDENORMALISE (temp);
        buffer[index] = temp;
        line.index = index + 1 == (int) line.buffer.size() ? 0 : index + 1;

        out += output;
    }

    for (int j = 0; j < numAllPasses; ++j)
    {
        auto& line = allPasses[(size_t) j];
        float* const buffer = line.buffer.data();
        const int index = line.index;

        const float buffered = buffer[index];
        float temp = out + (buffered * 0.5f);
        JUCE_UNDENORMALISE (temp);
        buffer[index] = temp;
        line.index = index + 1 == (int) line.buffer.size() ? 0 : index + 1;

        out = buffered - out;
    }

    return out;
}

void RoomReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    auto& l = channels[0];
    auto& r = channels[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();
        const float oneMinusDamp = 1.0f - damp;

        const float outL = l.run (input, damp, oneMinusDamp, feedbackLevel);
        const float outR = r.run (input, damp, oneMinusDamp, feedbackLevel);

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

void RoomReverb::processMono (float* samples, int numSamples) noexcept
{
    auto& channel = channels[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = samples[i] * gain;
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        const float output = channel.run (input, damp, 1.0f - damp, feedbackLevel);

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();

        samples[i] = output * wet1 + samples[i] * dry;
    }
}
