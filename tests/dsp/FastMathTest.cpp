// The cheaper functions against the exact ones, over the whole range their
// callers use and beyond.

#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double boundDb = 0.001;

// Mantissa edges and exact powers of two among the inputs.
[[maybe_unused]] float k3Special (double db)
{
    const int e = (int) (db / 6.0);
    switch (((int) (db * 100.0)) % 3)
    {
        case 0: return std::ldexp (1.0f, e);
        case 1: return std::ldexp (1.41421356f, e);
        default: return std::nextafter (std::ldexp (1.41421356f, e), 2.0f);
    }
}

TEST (FastMath, DecibelsFromGainStaysWithinItsBound)
{
    double worst = 0.0;

    // Every power of ten from 1e-6 to 1e6 in steps of about 0.0005 dB, plus
    // the exact powers of two where the mantissa wraps.
    for (double db = -120.0; db <= 120.0; db += 0.000497)
    {
        const auto g = (float) std::pow (10.0, db / 20.0);
        const double exact = 20.0 * std::log10 ((double) g);
        worst = std::max (worst, std::abs ((double) FastMath::decibelsFromGain (g) - exact));
    }

    for (int e = -19; e <= 19; ++e)
        for (float g : { std::ldexp (1.0f, e), std::nextafter (std::ldexp (1.0f, e), 0.0f), std::ldexp (1.41421356f, e) })
            worst = std::max (worst, std::abs ((double) FastMath::decibelsFromGain (g) - 20.0 * std::log10 ((double) g)));

    EXPECT_LT (worst, boundDb);
}

// The saturation stages feed tanh their drive times the sample: a few units
// at most for sane audio, up to a few hundred for the loudest sample the
// processor lets in. Every float in a dense sweep, and the far range.
TEST (FastMath, TanhStaysWithinItsBound)
{
    double worst = 0.0;

    for (double x = -12.0; x <= 12.0; x += 0.0000731)
    {
        const auto f = (float) x;
        worst = std::max (worst, std::abs ((double) FastMath::tanh (f) - std::tanh ((double) f)));
    }

    for (float f : { -1000.0f, -400.0f, -8.0f, -1.0e-3f, -3.9e-4f, 1.0e-20f, 3.9e-4f, 1.0e-3f, 8.0f, 450.0f, 1.0e30f })
        worst = std::max (worst, std::abs ((double) FastMath::tanh (f) - std::tanh ((double) f)));

    EXPECT_LT (worst, 1.0e-6);
    EXPECT_EQ (FastMath::tanh (0.0f), 0.0f);
    EXPECT_EQ (FastMath::tanh (-0.25f), -FastMath::tanh (0.25f));
}

TEST (FastMath, UnityAndTheEdgesAreExact)
{
    EXPECT_EQ (FastMath::decibelsFromGain (1.0f), 0.0f);
    EXPECT_LT (FastMath::decibelsFromGain (1.0e-40f), -100.0f);   // a denormal
    EXPECT_EQ (FastMath::log2 (0.25f), -2.0f);
}
#if BREVANT_FAST_MATH_SSE2
TEST (FastMath, FourAtOnceMatchTheScalarVersionBitForBit)
{
    for (double db = -130.0; db <= 130.0; db += 0.0123)
    {
        float in[4], out[4];
        for (int k = 0; k < 4; ++k)
            in[k] = (float) std::pow (10.0, (db + 0.003 * k) / 20.0);
        in[3] = k3Special (db);

        _mm_storeu_ps (out, FastMath::decibelsFromGain4 (_mm_loadu_ps (in)));
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ (out[k], FastMath::decibelsFromGain (in[k])) << in[k];
    }
}
#endif
} // namespace
