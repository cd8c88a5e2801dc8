#pragma once

#include <cmath>

// Shared knob-to-mix rule of the saturation stages: a knob of 0 .. 3 maps to a
// mix of knob / 3, and a stage with a knob below 0.001 or a mix below 0.001
// does not run at all (returns 0).
inline float saturationMix (float knob) noexcept
{
    if (! (knob >= 0.001f))
        return 0.0f;

    const auto mix = knob / 3.0f > 1.0f ? 1.0f : knob / 3.0f;
    return mix < 0.001f ? 0.0f : mix;
}
