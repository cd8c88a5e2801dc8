#pragma once

#include "dsp/FastMath.h"
#include "dsp/HighBandSaturation.h"

#include <cmath>

// Air: saturates the band above `frequency` with tanh(drive h) / tanh(drive)
// and adds the difference to the signal. Vocals use drive 1.5, the drum bus 2.2.
struct AirSaturation : HighBandSaturation
{
    float drive = 1.5f;

    AirSaturation() : HighBandSaturation (1292.0f) {}

    void process (juce::AudioBuffer<float>& block, float amount) noexcept
    {
        const auto t = std::tanh (drive);

        // A vanishing drive leaves the band as it is, which adds nothing.
        if (! (t > 0.0001f))
            return;

        const auto d = drive;
        processWith (block, amount, [d, t] (float h) { return FastMath::tanh (d * h) / t; });
    }
};
