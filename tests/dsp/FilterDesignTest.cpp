/*
 * Checks the filter designs as plain numbers: against hand values, against the framework's own
 * frequency response, and for stability when frequency, gain, Q or sample rate is unusable.
 * Coefficients come as b0, b1, b2, a0, a1, a2, or b0, b1, a0, a1 for first order, and a0 need not
 * be 1. The tests therefore either divide by a0 through normalised and compare single values, or
 * pass all six to magnitudeDb and compare decibels.
 */
#include "dsp/FilterDesign.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
// a0 sits at N / 2 in both layouts: index 3 of six, index 2 of four. It is dropped from the
// result, which leaves b0, b1, b2, a1, a2 or b0, b1, a1.
template <size_t N>
std::array<float, N - 1> normalised (const std::array<float, N>& v)
{
    std::array<float, N - 1> out {};
    const float a0 = v[N / 2];
    for (size_t i = 0, j = 0; i < N; ++i)
        if (i != N / 2)
            out[j++] = v[i] / a0;
    return out;
}

// Takes the values as designed, since the framework's six-value constructor divides by a0 itself.
double magnitudeDb (const std::array<float, 6>& v, double frequency, double rate)
{
    juce::dsp::IIR::Coefficients<float> c (v[0], v[1], v[2], v[3], v[4], v[5]);
    return 20.0 * std::log10 (c.getMagnitudeForFrequency (frequency, rate));
}
} // namespace

// The range runs from 10 Hz to 0.49 of the rate: 44100 * 0.49 = 21609 and 48000 * 0.49 = 23520.
// NaN goes to the lower end.
TEST (FilterDesign, SafeFrequencyHoldsTheRange)
{
    struct Case { double rate; float given; float expected; };
    const Case cases[] = {
        { 48000.0, 1000.0f, 1000.0f }, { 48000.0, 10.0f, 10.0f },  { 48000.0, 9.99f, 10.0f },
        { 48000.0, 0.0f, 10.0f },      { 48000.0, -50.0f, 10.0f }, { 48000.0, std::nanf (""), 10.0f },
        { 44100.0, 30000.0f, 21609.0f }, { 48000.0, 24000.0f, 23520.0f }, { 48000.0, INFINITY, 23520.0f },
        { 48000.0, -INFINITY, 10.0f },
    };
    for (const auto& k : cases)
        EXPECT_EQ (FilterDesign::safeFrequency (k.rate, k.given), k.expected) << k.given << " at " << k.rate;
}

TEST (FilterDesign, RoomFiltersMatchHandValues)
{
    // Vocal room at 48 kHz: high-pass 305 Hz, first-order low-pass 5473 Hz.
    const auto hp = normalised (FilterDesign::butterworthHighPass (48000.0, 305.0f));
    EXPECT_NEAR (hp[0], 0.97216380, 2.0e-6);
    EXPECT_NEAR (hp[1], -1.94432759, 2.0e-6);
    EXPECT_NEAR (hp[2], 0.97216380, 2.0e-6);
    EXPECT_NEAR (hp[3], -1.94355261, 2.0e-6);
    EXPECT_NEAR (hp[4], 0.94510263, 2.0e-6);

    // Unity gain at DC shows in these numbers: 2 * 0.27238715 equals 1 - 0.45522574 within the
    // tolerance.
    const auto lp = normalised (FilterDesign::firstOrderLowPass (48000.0, 5473.0f));
    EXPECT_NEAR (lp[0], 0.27238715, 2.0e-6);
    EXPECT_NEAR (lp[1], 0.27238715, 2.0e-6);
    EXPECT_NEAR (lp[2], -0.45522574, 2.0e-6);
}

TEST (FilterDesign, EveryDesignStaysStableForUnusableFrequencies)
{
    for (float f : { 0.0f, -100.0f, 24000.0f, 30000.0f, 1.0e9f, std::nanf (""), INFINITY })
    {
        SCOPED_TRACE (f);
        for (const auto& v : { FilterDesign::butterworthLowPass (48000.0, f),
                               FilterDesign::butterworthHighPass (48000.0, f),
                               FilterDesign::peak (48000.0, f, 0.7f, 2.0f) })
        {
            // After normalising, index 3 is a1 and index 4 is a2.
            const auto n = normalised (v);
            for (float x : n)
                ASSERT_TRUE (std::isfinite (x));
            // Second-order stability triangle: |a2| < 1 and |a1| < 1 + a2.
            EXPECT_LT (std::abs (n[4]), 1.0f);
            EXPECT_LT (std::abs (n[3]), 1.0f + n[4]);
        }
        // One pole at -a1, so |a1| < 1 is the whole condition.
        const auto first = normalised (FilterDesign::firstOrderLowPass (48000.0, f));
        EXPECT_LT (std::abs (first[2]), 1.0f);
    }
}

TEST (FilterDesign, PeakFollowsTheCookbook)
{
    // The gain argument is linear: 3 dB is about 1.4125.
    const float plus3 = std::pow (10.0f, 3.0f / 20.0f);
    const auto bell = FilterDesign::peak (48000.0, 2000.0f, 0.7f, plus3);
    EXPECT_NEAR (magnitudeDb (bell, 2000.0, 48000.0), 3.0, 1.0e-3);
    EXPECT_NEAR (magnitudeDb (bell, 1000.0, 48000.0), 1.417, 2.0e-3);
    EXPECT_NEAR (magnitudeDb (bell, 4000.0, 48000.0), 1.385, 2.0e-3);

    // A gain of 1 makes numerator and denominator equal, so the response is 0 dB away from the
    // centre too.
    const auto flat = FilterDesign::peak (48000.0, 2000.0f, 0.7f, 1.0f);
    EXPECT_NEAR (magnitudeDb (flat, 500.0, 48000.0), 0.0, 1.0e-5);

    // Unusable gain and Q are held, not passed on as NaN.
    for (const auto& v : { FilterDesign::peak (48000.0, 1000.0f, 0.0f, 2.0f),
                           FilterDesign::peak (48000.0, 1000.0f, -1.0f, 2.0f),
                           FilterDesign::peak (48000.0, 1000.0f, 1.0f, INFINITY),
                           FilterDesign::peak (48000.0, 1000.0f, 1.0f, std::nanf ("")),
                           FilterDesign::peak (48000.0, 1000.0f, 1.0f, 0.0f) })
        for (float x : v)
            EXPECT_TRUE (std::isfinite (x));
}

TEST (FilterDesign, NoSampleRateGivesAPassThrough)
{
    const auto lp = normalised (FilterDesign::butterworthLowPass (0.0, 1000.0f));
    EXPECT_EQ (lp[0], 1.0f);
    EXPECT_EQ (lp[1], 0.0f);
    const auto first = normalised (FilterDesign::firstOrderLowPass (-1.0, 1000.0f));
    EXPECT_EQ (first[0], 1.0f);
    EXPECT_EQ (first[1], 0.0f);
}
