#pragma once

#include "dsp/SaturationMix.h"
#include "dsp/StripFilterDesign.h"

// The shared frame of the strip's band saturations: the band above `frequency`
// is high-passed out of a copy of the block, shaped, and the difference
// (shaped - band) is added to the signal at the knob's mix. Only the shaping
// curve differs between the stages built on it.
struct HighBandSaturation
{
    StripFilter highPass = StripFilterDesign::makeIdentityFilter (2);
    double sampleRate = 44100.0;
    float frequency;
    juce::AudioBuffer<float> scratch;

    explicit HighBandSaturation (float defaultFrequency) : frequency (defaultFrequency) {}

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

protected:
    template <typename Shape>
    void processWith (juce::AudioBuffer<float>& block, float knob, Shape&& shape) noexcept
    {
        const auto mix = saturationMix (knob);
        const auto numChannels = block.getNumChannels();
        const auto numSamples = block.getNumSamples();

        if (mix <= 0.0f || numChannels <= 0 || numSamples <= 0)
            return;

        // The strip hands over at most the prepared block size; this only
        // guards a caller that was never prepared.
        if (scratch.getNumChannels() < numChannels || scratch.getNumSamples() < numSamples)
            scratch.setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            scratch.copyFrom (ch, 0, block, ch, 0, numSamples);

        StripFilterDesign::run (highPass, scratch, numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* x = block.getWritePointer (ch);
            const auto* h = scratch.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
                x[i] += (shape (h[i]) - h[i]) * mix;
        }
    }
};
