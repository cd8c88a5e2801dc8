#pragma once

#include "dsp/FastMath.h"
#include "dsp/SaturationMix.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The bass's tube: an asymmetric tanh curve (offset 0.15) on the whole signal,
// shifted and scaled so that silence stays (almost exactly) silent and
// mixed in by the knob.
inline void processTubeSaturation (juce::AudioBuffer<float>& block, float knob) noexcept
{
    const auto mix = saturationMix (knob);

    if (mix <= 0.0f)
        return;

    constexpr float tanhOf0_27 = 0.26362485f;
    constexpr float tanhOf1_8 = 0.946806f;

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* x = block.getWritePointer (ch);

        for (int i = 0; i < block.getNumSamples(); ++i)
            x[i] += mix * ((FastMath::tanh (1.8f * (x[i] + 0.15f)) - tanhOf0_27) / tanhOf1_8 - x[i]);
    }
}
