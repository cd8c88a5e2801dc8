/*
 * Checks the filter designs in two ways: by the magnitude their coefficients give at a chosen
 * frequency, and by the coefficients themselves. A filter starts as an identity of order 1 or 2,
 * and a setter then overwrites its coefficients, limiting frequency and Q on the way. Most checks
 * need no audio, because they read the filter's state directly; the identity filter alone is run
 * on noise. A sweep over extreme inputs guards the rule that a design must stay finite and stable
 * whatever it is given.
 */
#include "dsp/StripFilterDesign.h"
#include "support/StripTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
enum class Design { peak, highPass, lowPass1, highPass1, bandPass };

// One row of the response table: the design inputs, then the frequency to measure at and the
// linear magnitude expected there. Designs that take no Q or gain ignore those columns, and
// tolerance comes last so that a row can leave it out.
struct MagnitudeCase
{
    const char* name;
    Design design;
    double sampleRate;
    float frequency;
    float q;
    float gainDb;
    double probe;
    double expected;
    double tolerance = 2.0e-5;
};

StripFilter designed (const MagnitudeCase& c)
{
    // The order has to suit the setter that follows: a first-order design has three coefficients,
    // a second-order one five.
    auto filter = StripFilterDesign::makeIdentityFilter (c.design == Design::lowPass1 || c.design == Design::highPass1 ? 1 : 2);

    switch (c.design)
    {
        // The table gives the gain in dB but setPeak takes a linear factor, so +6 dB goes in as
        // about 1.995.
        case Design::peak:      StripFilterDesign::setPeak (filter, c.sampleRate, c.frequency, c.q, StripFilterDesign::decibelsToGain (c.gainDb)); break;
        case Design::highPass:  StripFilterDesign::setHighPass (filter, c.sampleRate, c.frequency); break;
        case Design::lowPass1:  StripFilterDesign::setFirstOrderLowPass (filter, c.sampleRate, c.frequency); break;
        case Design::highPass1: StripFilterDesign::setFirstOrderHighPass (filter, c.sampleRate, c.frequency); break;
        case Design::bandPass:  StripFilterDesign::setBandPass (filter, c.sampleRate, c.frequency, c.q); break;
    }

    return filter;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

// Expected magnitudes from the cookbook and bilinear formulas evaluated by hand
// (double precision) at the probe frequency.
TEST (StripFilterDesign, MagnitudeResponses)
{
    // Digital responses differ from the analogue ones because of the bilinear warp: the 8 kHz high
    // cut at 1 kHz gives tan(pi/48) / tan(pi/6) = 0.1135, and 1 / sqrt(1 + 0.1135^2) = 0.99362.
    // For the negative low cut, a reading near 1 at 100 Hz would also fit a filter that does
    // nothing, so a second row probes 2 Hz, where a 10 Hz corner leaves (2/10)^2 = 0.04.
    const MagnitudeCase cases[] = {
        { "boost +6 dB at its centre",          Design::peak, 48000, 1000, 1.0f, 6.0f, 1000, 1.9952623 },
        { "boost +6 dB a decade below",          Design::peak, 48000, 1000, 1.0f, 6.0f, 100, 1.0075332 },
        { "cut -6 dB at its centre (44.1 kHz)",  Design::peak, 44100, 305, 5.0f, -6.0f, 305, 0.5011872 },
        { "flat bell at 0 dB",                   Design::peak, 48000, 1000, 1.0f, 0.0f, 3000, 1.0 },
        { "low cut at its corner",               Design::highPass, 48000, 116, 0, 0, 116, 0.7071068 },
        { "low cut well below",                  Design::highPass, 48000, 116, 0, 0, 20, 0.0297123 },
        { "low cut well above",                  Design::highPass, 48000, 116, 0, 0, 1000, 0.9999100 },
        { "high cut at its corner",              Design::lowPass1, 48000, 8000, 0, 0, 8000, 0.7071068 },
        { "high cut below",                      Design::lowPass1, 48000, 8000, 0, 0, 1000, 0.9936177 },
        { "high cut 798 Hz above",               Design::lowPass1, 48000, 798, 0, 0, 5000, 0.1522073 },
        { "band-pass at centre",                 Design::bandPass, 48000, 1000, 1.0f, 0, 1000, 1.0 },
        { "band-pass a decade below",            Design::bandPass, 48000, 1000, 1.0f, 0, 100, 0.1003552 },
        { "narrow band-pass an octave above",    Design::bandPass, 48000, 1000, 3.5f, 0, 2000, 0.1858236 },
        { "band-pass Q 0.05 floored to 0.1",     Design::bandPass, 48000, 305, 0.05f, 0, 3050, 0.7058720 },
        // Frequencies clamped at design time to 10 Hz .. 0.49 x rate.
        { "low cut above Nyquist -> 23520 Hz",   Design::highPass, 48000, 30000, 0, 0, 10000, 0.0005815 },
        { "high cut far above -> 23520 Hz",      Design::lowPass1, 48000, 1.0e9f, 0, 0, 1000, 0.9999979 },
        // A 10 Hz corner at 48 kHz is near the limit of single precision.
        { "negative low cut -> 10 Hz",           Design::highPass, 48000, -5, 0, 0, 100, 0.9999500, 1.0e-3 },
        { "NaN low cut -> 10 Hz",                Design::highPass, 48000, kNaN, 0, 0, 100, 0.9999500, 1.0e-3 },
        { "negative low cut is a high-pass",     Design::highPass, 48000, -5, 0, 0, 2, 0.04, 0.01 },
        { "infinite high cut -> 23520 Hz",       Design::lowPass1, 48000, kInf, 0, 0, 1000, 0.9999979 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto filter = designed (c);
        EXPECT_NEAR (filter.state->getMagnitudeForFrequency (c.probe, c.sampleRate), c.expected, c.tolerance);
    }
}

TEST (StripFilterDesign, NormalisedCoefficientsOfAPeak)
{
    // Cookbook peak at 1 kHz, Q 1, +6 dB, 48 kHz, divided by a0.
    auto filter = StripFilterDesign::makeIdentityFilter (2);
    StripFilterDesign::setPeak (filter, 48000, 1000, 1.0f, StripFilterDesign::decibelsToGain (6.0f));
    // The order is b0, b1, b2, a1, a2; a0 is divided out and not stored. In a cookbook peak b1 and
    // a1 are both -2 cos(w0), which is why the second and fourth values match.
    const auto* c = filter.state->getRawCoefficients();
    EXPECT_NEAR (c[0], 1.04395309, 2e-6);
    EXPECT_NEAR (c[1], -1.89532072, 2e-6);
    EXPECT_NEAR (c[2], 0.867722285, 2e-6);
    EXPECT_NEAR (c[3], -1.89532072, 2e-6);
    EXPECT_NEAR (c[4], 0.911675372, 2e-6);
}

TEST (StripFilterDesign, HostileValuesNeverGiveUnstableOrNaNCoefficients)
{
    const float frequencies[] = { -1.0f, 0.0f, 1.0f, 23999.0f, 24000.0f, 1.0e30f, kNaN, kInf, -kInf };
    const float qs[] = { -1.0f, 0.0f, 1.0e-9f, 1.0f, 1.0e30f, kNaN, kInf };
    // These are linear gains. Zero is a hard case because the cookbook peak divides by the square
    // root of the gain, just as a Q of 0 would divide by zero in the bandwidth term.
    const float gains[] = { 0.0f, 1.0f, 1.0e30f, kNaN, kInf };

    for (auto f : frequencies)
        for (auto q : qs)
            for (auto g : gains)
            {
                auto peak = StripFilterDesign::makeIdentityFilter (2);
                auto band = StripFilterDesign::makeIdentityFilter (2);
                auto high = StripFilterDesign::makeIdentityFilter (2);
                auto low = StripFilterDesign::makeIdentityFilter (1);
                StripFilterDesign::setPeak (peak, 48000, f, q, g);
                StripFilterDesign::setBandPass (band, 48000, f, q);
                StripFilterDesign::setHighPass (high, 48000, f);
                StripFilterDesign::setFirstOrderLowPass (low, 48000, f);

                for (auto* filter : { &peak, &band, &high, &low })
                {
                    const auto* c = filter->state->getRawCoefficients();
                    // Five coefficients mean second order and three mean first order, which
                    // decides the stability test below.
                    const auto n = (int) filter->state->coefficients.size();

                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (std::isfinite (c[i])) << "f " << f << " q " << q << " g " << g;

                    // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
                    if (n == 5)
                    {
                        // For the band-pass a2 = (1 - alpha) / (1 + alpha), and alpha shrinks as Q
                        // grows. At Q 1e30 it would round to exactly 1 and fail here, so the
                        // setter has to cap Q.
                        EXPECT_LT (std::abs (c[4]), 1.0f) << "f " << f << " q " << q << " g " << g << " design " << (filter == &peak ? "peak" : filter == &band ? "band" : "high");
                        // The small allowance covers rounding: with a 10 Hz high-pass at 48 kHz, 1
                        // + a1 + a2 is only about 1.7e-6, close to the step size of a float near
                        // 2.
                        EXPECT_LT (std::abs (c[3]), 1.0f + c[4] + 1.0e-6f);
                    }
                    else
                    {
                        // The order here is b0, b1, a1, and the single pole lies at -a1.
                        EXPECT_LT (std::abs (c[2]), 1.0f);
                    }
                }
            }
}

TEST (StripFilterDesign, AFilterThatWasNeverDesignedPassesAudio)
{
    juce::Random random (7);

    for (int order : { 1, 2 })
    {
        auto filter = StripFilterDesign::makeIdentityFilter (order);
        filter.prepare (StripTestSignals::spec (48000, 256, 2));
        juce::AudioBuffer<float> buffer (2, 256);
        StripTestSignals::fillNoise (buffer, random, 1.0f);
        // The filter works in place, so the copy has to be taken after the noise is written and
        // before the run.
        juce::AudioBuffer<float> original (buffer);
        StripFilterDesign::run (filter, buffer);
        EXPECT_TRUE (StripTestSignals::identical (buffer, original)) << "order " << order;
    }
}

TEST (StripFilterDesign, DecibelsToGain)
{
    EXPECT_FLOAT_EQ (StripFilterDesign::decibelsToGain (0.0f), 1.0f);
    EXPECT_NEAR (StripFilterDesign::decibelsToGain (-6.0f), 0.5011872f, 1e-6);
    // -100 dB is the floor and already counts as silence, giving exactly 0, while -99.9 dB is
    // still a real gain of about 1.01e-5.
    EXPECT_EQ (StripFilterDesign::decibelsToGain (-100.0f), 0.0f);
    EXPECT_EQ (StripFilterDesign::decibelsToGain (-150.0f), 0.0f);
    EXPECT_GT (StripFilterDesign::decibelsToGain (-99.9f), 0.0f);
    // NaN becomes unity gain, which leaves a bell flat instead of spreading NaN into its
    // coefficients.
    EXPECT_EQ (StripFilterDesign::decibelsToGain (kNaN), 1.0f);
}
