#pragma once

#include "dsp/SaturationMix.h"
#include "dsp/StripFilterDesign.h"

// Air: saturates the band above `frequency` with tanh(drive h) / tanh(drive)
// and adds the difference to the signal. Vocals use drive 1.5, the drum bus 2.2.
struct AirSaturation
{
    StripFilter highPass = StripFilterDesign::makeIdentityFilter (2);
    double sampleRate = 44100.0;
    float frequency = 1292.0f;
    float drive = 1.5f;
    juce::AudioBuffer<float> scratch;

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        highPass.prepare (spec);
        updateFilter();
        highPass.reset();
        scratch.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
    }

    void updateFilter()
    {
        if (sampleRate > 0.0)
            StripFilterDesign::setHighPass (highPass, sampleRate, frequency);
    }

    void process (juce::AudioBuffer<float>& block, float amount) noexcept
    {
        const auto mix = saturationMix (amount);
        const auto numChannels = block.getNumChannels();
        const auto numSamples = block.getNumSamples();

        if (mix <= 0.0f || numChannels <= 0 || numSamples <= 0)
            return;

        if (scratch.getNumChannels() < numChannels || scratch.getNumSamples() < numSamples)
            scratch.setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            scratch.copyFrom (ch, 0, block, ch, 0, numSamples);

        StripFilterDesign::run (highPass, scratch, numChannels, numSamples);

        const auto t = std::tanh (drive);
        const auto linear = ! (t > 0.0001f);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* x = block.getWritePointer (ch);
            const auto* h = scratch.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto shaped = linear ? h[i] : std::tanh (drive * h[i]) / t;
                x[i] += (shaped - h[i]) * mix;
            }
        }
    }
};
