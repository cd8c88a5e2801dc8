#pragma once

#include "dsp/SaturationMix.h"
#include "dsp/StripFilterDesign.h"

// The snare's snap: saturates the band above `frequency` (tanh at 2.5, scaled
// so a high-passed sample of 1 stays 1) and adds the difference to the signal.
struct SnapSaturation
{
    StripFilter highPass = StripFilterDesign::makeIdentityFilter (2);
    double sampleRate = 44100.0;
    float frequency = 2090.0f;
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

    void process (juce::AudioBuffer<float>& block, float knob) noexcept
    {
        const auto mix = saturationMix (knob);
        const auto numChannels = block.getNumChannels();
        const auto numSamples = block.getNumSamples();

        if (mix <= 0.0f || numChannels <= 0 || numSamples <= 0)
            return;

        if (scratch.getNumChannels() < numChannels || scratch.getNumSamples() < numSamples)
            scratch.setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            scratch.copyFrom (ch, 0, block, ch, 0, numSamples);

        StripFilterDesign::run (highPass, scratch, numChannels, numSamples);

        constexpr float tanhOf2_5 = 0.9866143f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* x = block.getWritePointer (ch);
            const auto* h = scratch.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
                x[i] += (std::tanh (2.5f * h[i]) / tanhOf2_5 - h[i]) * mix;
        }
    }
};
