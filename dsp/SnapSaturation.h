#pragma once

#include "dsp/FastMath.h"
#include "dsp/HighBandSaturation.h"

#include <cmath>

// The snare's snap: saturates the band above `frequency` (tanh at 2.5, scaled
// so a high-passed sample of 1 stays 1) and adds the difference to the signal.
struct SnapSaturation : HighBandSaturation
{
    SnapSaturation() : HighBandSaturation (2090.0f) {}

    void process (juce::AudioBuffer<float>& block, float knob) noexcept
    {
        constexpr float tanhOf2_5 = 0.9866143f;
        processWith (block, knob, [] (float h) { return FastMath::tanh (2.5f * h) / tanhOf2_5; });
    }
};
