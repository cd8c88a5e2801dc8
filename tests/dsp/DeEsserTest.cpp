/*
 * Checks a de-esser that splits the signal into two bands, compresses the high one and adds them
 * back together. The tests first pin the split coefficients and the envelope timing, then the
 * cases where the output must equal the input, and last the amount of reduction on a steady tone.
 * Reduction is checked both in the published meter value and in the output level, so the two
 * cannot drift apart unnoticed.
 */
#include "dsp/DeEsser.h"
#include "support/StripTestSignals.h"

#include <gtest/gtest.h>

using namespace StripTestSignals;

namespace
{
void prepared (DeEsser& deEsser, double rate, float frequency, int block = 480)
{
    // The frequency is set before prepare(), which designs the split filters from it.
    deEsser.frequency = frequency;
    deEsser.prepare (spec (rate, block, 2));
}
} // namespace

TEST (DeEsser, SplitPairIsComplementary)
{
    DeEsser deEsser;
    prepared (deEsser, 44100, 7000);
    const auto* low = deEsser.lowPass.state->getRawCoefficients();
    const auto* high = deEsser.highPass.state->getRawCoefficients();

    // n = tan(pi 7000 / 44100); low b = n/(n+1), high b = +-1/(n+1), a1 = (n-1)/(n+1).
    EXPECT_NEAR (low[0], 0.352571027, 2e-6);
    EXPECT_NEAR (low[1], 0.352571027, 2e-6);
    EXPECT_NEAR (low[2], -0.294857946, 2e-6);
    EXPECT_NEAR (high[0], 0.647428973, 2e-6);
    EXPECT_NEAR (high[1], -0.647428973, 2e-6);
    EXPECT_NEAR (high[2], -0.294857946, 2e-6);
    // The two numerators must add up to the shared denominator, 1 and a1. The summed bands then
    // have a transfer function of 1, so an uncompressed signal comes back unchanged.
    EXPECT_NEAR (low[0] + high[0], 1.0f, 1e-6);
    EXPECT_NEAR (low[1] + high[1], low[2], 1e-6);
}

TEST (DeEsser, PrepareSetsTimesAndClearsState)
{
    DeEsser deEsser;
    // Stale values are planted so that the zeros below can come only from prepare().
    deEsser.envelope = 0.7f;
    deEsser.gainReductionDb = 5.0f;
    prepared (deEsser, 48000, 5473);
    // These are exp(-1/48) and exp(-1/7200), a 1 ms attack and a 150 ms release at 48 kHz.
    EXPECT_NEAR (deEsser.attackCoeff, 0.97938218, 1e-6);
    EXPECT_NEAR (deEsser.releaseCoeff, 0.99986112, 1e-6);
    EXPECT_EQ (deEsser.envelope, 0.0f);
    EXPECT_EQ (deEsser.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (deEsser.scratch.getNumChannels(), 2);
    EXPECT_EQ (deEsser.scratch.getNumSamples(), 480);
}

TEST (DeEsser, KnobAtZeroIsAnExactIdentity)
{
    DeEsser deEsser;
    prepared (deEsser, 48000, 5473);
    juce::Random random (3);
    juce::AudioBuffer<float> block (2, 480);
    fillNoise (block, random, 1.0f);
    const juce::AudioBuffer<float> original (block);
    // A leftover meter reading must be cleared even when the knob is at zero and the audio is left
    // alone.
    deEsser.gainReductionDb = 3.0f;

    deEsser.process (block, 0.0f, false);
    EXPECT_TRUE (identical (block, original));
    EXPECT_EQ (deEsser.gainReductionDb.load(), 0.0f);

    deEsser.process (block, 0.0009f, false);
    EXPECT_TRUE (identical (block, original));
}

TEST (DeEsser, HighBandBelowThresholdGivesTheInputBack)
{
    DeEsser deEsser;
    prepared (deEsser, 48000, 5473);
    juce::Random random (5);
    juce::AudioBuffer<float> block (2, 480);

    for (int b = 0; b < 20; ++b)
    {
        fillNoise (block, random, 0.01f); // -40 dBFS, threshold at knob 1 is -30 dB
        const juce::AudioBuffer<float> original (block);
        deEsser.process (block, 1.0f, false);

        // The signal still passes through the split and the sum here, so rounding is allowed,
        // unlike the bit-exact result at knob zero.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                ASSERT_NEAR (block.getSample (ch, i), original.getSample (ch, i), 1e-6);
    }

    EXPECT_EQ (deEsser.gainReductionDb.load(), 0.0f);
}

// At Nyquist the low band is exactly 0 and the high band is the input, so the
// output is the compressed high band alone: a -10 dBFS peak envelope against
// a threshold of (-24 amount - 6) dB, reduced by 0.9 x the excess.
TEST (DeEsser, ReducesASteadyHighBandByNineTenthsOfItsExcess)
{
    struct Case { float knob; bool backing; float reductionDb; };
    const Case cases[] = {
        { 1.0f, false, 18.0f },    // threshold -30 dB: 0.9 x 20
        { 0.5f, false, 7.2f },     // threshold -18 dB: 0.9 x 8
        { 0.625f, true, 18.0f },   // backing vocals reach the full amount at 0.625
        { 0.25f, true, 5.04f },    // amount 0.4: threshold -15.6 dB, 0.9 x 5.6
        { 0.1f, false, 0.0f },     // threshold -8.4 dB: below it, nothing happens
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "knob " << c.knob << " backing " << c.backing);
        DeEsser deEsser;
        prepared (deEsser, 48000, 5473);
        juce::AudioBuffer<float> block (2, 480);
        long long position = 0;

        // 4800 samples are a hundred attack time constants, so the envelope has settled on the
        // tone's level before anything is measured.
        for (int b = 0; b < 10; ++b, position += 480)
        {
            fillNyquist (block, 0.316228f, position); // -10 dBFS
            deEsser.process (block, c.knob, c.backing);
        }

        // For 18 dB the peak falls from 0.316228 to 0.0398, that is from -10 to -28 dBFS.
        const auto expected = 0.316228f * std::pow (10.0f, -c.reductionDb / 20.0f);
        EXPECT_NEAR (deEsser.gainReductionDb.load(), c.reductionDb, 0.01f);
        EXPECT_NEAR (peak (block, 0, 240, 480), expected, 1e-4);
        EXPECT_NEAR (peak (block, 1, 240, 480), expected, 1e-4);
    }
}

TEST (DeEsser, ASmallerBlockKeepsTheScratchItWasPreparedWith)
{
    DeEsser deEsser;
    prepared (deEsser, 48000, 5473, 512);
    // An unchanged address and length show that a shorter block did not reallocate the scratch,
    // which would be costly during audio processing.
    const auto* before = deEsser.scratch.getReadPointer (0);
    juce::AudioBuffer<float> block (2, 100);
    fillNyquist (block, 0.5f);
    deEsser.process (block, 1.0f, false);
    EXPECT_EQ (deEsser.scratch.getNumSamples(), 512);
    EXPECT_EQ (deEsser.scratch.getReadPointer (0), before);
    // A reading above 0 shows the short block was really compressed and not skipped.
    EXPECT_GT (deEsser.gainReductionDb.load(), 0.0f);
}
