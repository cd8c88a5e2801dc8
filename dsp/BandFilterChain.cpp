#include "dsp/BandFilterChain.h"

#include "dsp/FilterDesign.h"
#include "dsp/SettingsHandoff.h"

#include <algorithm>

void BandFilterChain::init (int)
{
    stages.clear();
    stages.resize (2);

    // A default coefficient set is already second order with room for eight
    // values; zero it so an unset chain is silent rather than undefined.
    for (auto& stage : stages)
        writeCoefficients (*stage.state, std::array<float, 6> { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
}

void BandFilterChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& stage : stages)
        stage.prepare (spec);

    preparedChannels = (int) spec.numChannels;
}

void BandFilterChain::setAllLP (double sampleRate, float frequency) noexcept
{
    if (sampleRate > 0.0)
        setAll (FilterDesign::butterworthLowPass (sampleRate, frequency));
}

void BandFilterChain::setAllHP (double sampleRate, float frequency) noexcept
{
    if (sampleRate > 0.0)
        setAll (FilterDesign::butterworthHighPass (sampleRate, frequency));
}

void BandFilterChain::setAll (const std::array<float, 6>& values) noexcept
{
    for (auto& stage : stages)
        writeCoefficients (*stage.state, values);
}

void BandFilterChain::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), preparedChannels);

    if (channels <= 0 || buffer.getNumSamples() == 0)
        return;

    // Two stages at a time, in one pass over the samples.
    auto* const* data = buffer.getArrayOfWritePointers();
    const auto numSamples = (size_t) buffer.getNumSamples();
    size_t next = 0;

    for (; next + 2 <= stages.size(); next += 2)
        Stage::processPair (stages[next], stages[next + 1], data, (size_t) channels, numSamples);

    if (next < stages.size())
    {
        juce::dsp::AudioBlock<float> block (data, (size_t) channels, numSamples);
        stages[next].process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}
