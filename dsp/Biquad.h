#pragma once

// A bare second-order section in transposed direct form II. Coefficients are
// normalised so that a0 = 1. It owns its two state values and nothing else, so
// two channels that share a response simply hold two copies.
//
// It deliberately has no denormal guard: the audio thread runs with flush-to-zero.
struct Biquad
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float z1 = 0.0f;
    float z2 = 0.0f;

    float process (float x) noexcept
    {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // Takes raw coefficients and divides them by a0; the state is kept.
    void setUnnormalised (float nb0, float nb1, float nb2, float na0, float na1, float na2) noexcept
    {
        b0 = nb0 / na0;
        b1 = nb1 / na0;
        b2 = nb2 / na0;
        a1 = na1 / na0;
        a2 = na2 / na0;
    }

    void clearState() noexcept { z1 = z2 = 0.0f; }
};
