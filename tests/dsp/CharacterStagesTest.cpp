/*
 * Checks the saturation and low-boost stages against values derived from their curves and filters.
 * Constant blocks suit the tube curve, whose result depends on the current sample alone, while
 * Nyquist tones make the high band equal the input, so the snap and air curves can be read from
 * the output level. Filter corners are read from the coefficients instead of from audio. The
 * filtered stages are prepared first and carry state between blocks, so steady levels are measured
 * after several blocks.
 */
#include "dsp/AirSaturation.h"
#include "dsp/SnapSaturation.h"
#include "dsp/SubResonance.h"
#include "dsp/TubeSaturation.h"
#include "support/StripTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace StripTestSignals;

TEST (CharacterStages, MixRule)
{
    // The mix is the knob divided by 3 and held to 0..1, so 1.5 gives 0.5 and 6.0 stops at 1.
    // Negative and NaN knobs must give 0.
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f }, { 0.0009f, 0.0f }, { 0.002f, 0.0f }, // 0.002 / 3 is below 0.001
        { 0.003f, 0.001f }, { 1.5f, 0.5f }, { 3.0f, 1.0f }, { 6.0f, 1.0f }, { -1.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& [knob, mix] : cases)
        EXPECT_NEAR (saturationMix (knob), mix, 1e-7) << "knob " << knob;
}

TEST (CharacterStages, TubeCurve)
{
    // x + mix ((tanh(1.8 (x + 0.15)) - tanh 0.27) / tanh 1.8 - x)
    struct Case { float x; float knob; float expected; };
    // The 0.15 bias makes the curve lopsided: at full mix 0.5 becomes 0.592, but -0.5 becomes
    // (tanh(-0.63) - tanh 0.27) / tanh 1.8 = -0.868. Subtracting tanh 0.27 keeps silence at 0.
    const Case cases[] = {
        { 0.5f, 3.0f, 0.5921459f }, { 0.5f, 1.5f, 0.5460730f }, { -0.5f, 3.0f, -0.8678410f },
        { 0.0f, 3.0f, 0.0f }, { 0.3f, 0.0f, 0.3f }, { 0.3f, 0.002f, 0.3f },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> block (2, 4);
        fillConstant (block, c.x);
        processTubeSaturation (block, c.knob);
        EXPECT_NEAR (block.getSample (0, 3), c.expected, 1e-6) << c.x << " knob " << c.knob;
        EXPECT_NEAR (block.getSample (1, 0), c.expected, 1e-6);
    }

    // Small-signal slope 1.8 (1 - tanh^2 0.27) / tanh 1.8 = 1.769004.
    juce::AudioBuffer<float> quiet (1, 1), zero (1, 1);
    quiet.setSample (0, 0, 1.0e-3f);
    zero.setSample (0, 0, 0.0f);
    processTubeSaturation (quiet, 3.0f);
    processTubeSaturation (zero, 3.0f);
    // Subtracting the output for silence removes any constant offset. The curve's bend lowers the
    // slope measured at 0.001 by about 0.0008, which the tolerance covers.
    EXPECT_NEAR ((quiet.getSample (0, 0) - zero.getSample (0, 0)) / 1.0e-3f, 1.769004f, 2e-3);
}

// Far above the high-pass corner (at Nyquist the Butterworth high-pass has a
// gain of exactly 1) the high band is the signal itself.
TEST (CharacterStages, SaturationOfTheHighBandAtNyquist)
{
    struct Case { const char* name; float drive; bool snap; float amplitude; float knob; float expected; };
    const Case cases[] = {
        { "snap, mix 1", 0, true, 0.5f, 3.0f, 0.8597926f },          // tanh(1.25) / tanh(2.5)
        { "snap, high band of 1 adds nothing", 0, true, 1.0f, 3.0f, 1.0f },
        { "snap, quiet band lifted 2.5339x", 0, true, 1.0e-3f, 3.0f, 2.533918e-3f },
        { "snap, knob 0.002 skipped", 0, true, 0.5f, 0.002f, 0.5f },
        { "air drive 1.5", 1.5f, false, 0.5f, 3.0f, 0.7017071f },    // tanh(0.75) / tanh(1.5)
        { "air drive 2.2", 2.2f, false, 0.5f, 3.0f, 0.8203993f },    // tanh(1.1) / tanh(2.2)
        { "air quiet band lifted 1.6572x", 1.5f, false, 1.0e-3f, 3.0f, 1.657187e-3f },
        { "air quiet band at drive 2.2", 2.2f, false, 1.0e-3f, 3.0f, 2.254692e-3f },
        { "air half mix", 1.5f, false, 0.5f, 1.5f, 0.6008535f },     // 0.5 + 0.5 (0.7017071 - 0.5)
        { "air knob 0.002 skipped", 1.5f, false, 0.5f, 0.002f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SnapSaturation snap;
        AirSaturation air;
        air.drive = c.drive;
        snap.prepare (spec (48000, 512, 2));
        air.prepare (spec (48000, 512, 2));
        juce::AudioBuffer<float> block (2, 512);
        long long position = 0;

        // Filter state carries over, so 4096 samples let the high-pass start-up transient die away
        // before the level is read.
        for (int b = 0; b < 8; ++b, position += 512)
        {
            fillNyquist (block, c.amplitude, position);

            if (c.snap)
                snap.process (block, c.knob);
            else
                air.process (block, c.knob);
        }

        // The tolerance scales with the amplitude, so the 0.001 rows are held to 1e-7 and not to a
        // margin that would hide an error.
        EXPECT_NEAR (peak (block, 0, 256, 512), c.expected, c.amplitude * 1e-4f);
        EXPECT_NEAR (peak (block, 1, 256, 512), c.expected, c.amplitude * 1e-4f);
    }
}

TEST (CharacterStages, HighPassesSitAtTheirFrequencies)
{
    SnapSaturation snap;
    AirSaturation air;
    snap.prepare (spec (48000, 64, 2));
    air.prepare (spec (48000, 64, 2));
    EXPECT_NEAR (snap.highPass.state->getMagnitudeForFrequency (2090, 48000), 0.7071068, 1e-5);
    EXPECT_NEAR (air.highPass.state->getMagnitudeForFrequency (1292, 48000), 0.7071068, 1e-5);

    // Assigning the frequency after prepare() needs updateFilter() to redesign the coefficients.
    air.frequency = 3382.0f;
    air.updateFilter();
    EXPECT_NEAR (air.highPass.state->getMagnitudeForFrequency (3382, 48000), 0.7071068, 1e-5);
}

TEST (CharacterStages, SubResonanceBoostsItsFrequencyByTheKnob)
{
    SubResonance sub;
    sub.prepare (spec (48000, 480, 2));
    // Prepared flat.
    EXPECT_NEAR (sub.peak.state->getMagnitudeForFrequency (72, 48000), 1.0, 1e-6);

    juce::Random random (11);
    juce::AudioBuffer<float> block (2, 480);
    fillNoise (block, random, 0.5f);
    const juce::AudioBuffer<float> original (block);
    sub.process (block, 0.04f);
    EXPECT_TRUE (identical (block, original));

    // The knob is in dB: 0.05 gives 10^(0.05/20) = 1.0057735, while 0.04 above had to leave the
    // samples bit-identical.
    sub.process (block, 0.05f);
    // Designed in single precision, as the framework does: a narrow bell this
    // low is accurate to a few parts in 1e5.
    EXPECT_NEAR (sub.peak.state->getMagnitudeForFrequency (72, 48000), 1.0057735, 1e-4);

    // A steady 72 Hz sine through +6 dB leaves about 1.995 times as loud.
    SubResonance loud;
    loud.prepare (spec (48000, 480, 2));
    long long position = 0;

    for (int b = 0; b < 400; ++b, position += 480)
    {
        // A block holds 0.72 of a 72 Hz cycle, so the running position keeps the sine continuous
        // across block edges. That is also more than half a cycle, so the last block is sure to
        // contain a crest or a trough.
        fillSine (block, 72.0, 48000, 0.1f, position);
        loud.process (block, 6.0f);
    }

    EXPECT_NEAR (peak (block, 0, 0, 480), 0.19952623f, 2e-3);
    EXPECT_NEAR (loud.peak.state->getMagnitudeForFrequency (72, 48000), 1.9952623, 5e-4);
}
