/*
 * Drives LevelFollow with constant levels, whose mean is the sample value itself, so the settled
 * gain can be worked out by hand as target minus input level. A rider is prepared first and
 * switched on with setSwitch, then runDc feeds it blocks and hands back the last output sample.
 * Other checks read coefficients, gain and envelope directly from the rider's fields.
 */
#include "dsp/LevelFollow.h"
#include "support/StripTestSignals.h"

#include <gtest/gtest.h>

using namespace StripTestSignals;

namespace
{
float runDc (LevelFollow& rider, int channels, float left, float right, float target, double seconds)
{
    juce::AudioBuffer<float> block (channels, 480);
    // 480 samples are 10 ms at 48 kHz, hence 100 blocks per second: 3.0 seconds give 300 blocks.
    const auto blocks = (int) (seconds * 100);

    for (int b = 0; b < blocks; ++b)
    {
        // The rider writes its result into the block, so the input is filled in again before the
        // next call; otherwise the gain would pile up from block to block.
        for (int i = 0; i < 480; ++i)
        {
            block.setSample (0, i, left);

            if (channels > 1)
                block.setSample (1, i, right);
        }

        rider.process (block, target);
    }

    return block.getSample (0, 479);
}
} // namespace

TEST (LevelFollow, CoefficientsAt48k)
{
    LevelFollow rider;
    rider.prepare (48000, 12.0f);
    EXPECT_NEAR (rider.attackCoeff, 0.99958342, 1e-7);  // 50 ms
    EXPECT_NEAR (rider.smoothCoeff, 0.99973962, 1e-7);  // 80 ms
    EXPECT_EQ (rider.maxGainDb, 12.0f);
    EXPECT_EQ (rider.enabled, 0);

    rider.setTimes (5.0f, 400.0f);
    // exp(-1 / (time x rate)): 5 ms is 240 samples, exp(-1/240) = 0.99584200; 400 ms is 19200
    // samples, exp(-1/19200) = 0.99994792.
    EXPECT_NEAR (rider.attackCoeff, 0.99584200, 1e-7);
    EXPECT_NEAR (rider.releaseCoeff, 0.99994792, 1e-7);

    // Zero and negative times are raised to 1 ms, which keeps the division by the time finite.
    rider.setTimes (0.0f, -3.0f);
    EXPECT_EQ (rider.attackMs, 1.0f);
    EXPECT_EQ (rider.releaseMs, 1.0f);
}

// Target -19.4 dB (threshold -20, report gain reduction -0.6): a track whose mean
// sits at -30 dBFS asks for +10.6 dB.
TEST (LevelFollow, SteersTheMeanLevelTowardTheTargetWithinItsRange)
{
    struct Case { float range; float level; float expected; };
    const Case cases[] = {
        { 12.0f, 0.0316228f, 0.1071520f },  // +10.6 dB
        { 3.0f, 0.0316228f, 0.0446684f },   // stops at +3 dB
        { 12.0f, 0.1f, 0.1f * std::pow (10.0f, 0.6f / 20.0f) },  // -20 dBFS: +0.6 dB
        { 12.0f, 0.5f, 0.5f * std::pow (10.0f, -12.0f / 20.0f) }, // would need -13.4, stops at -12
    };

    for (const auto& c : cases)
    {
        LevelFollow rider;
        rider.prepare (48000, c.range);
        rider.setSwitch (1.0f);
        EXPECT_NEAR (runDc (rider, 1, c.level, 0, -19.4f, 3.0), c.expected, 1e-4) << "level " << c.level;
    }
}

TEST (LevelFollow, QuietAntiphaseAndSwitchedOffSignalsPassUntouched)
{
    struct Case { const char* name; int channels; float left; float right; bool on; };
    const Case cases[] = {
        { "-50 dBFS is not chased", 1, 0.00316228f, 0, true },
        { "antiphase has a zero mean", 2, 0.3f, -0.3f, true },
        { "switched off", 2, 0.01f, 0.01f, false },
    };

    for (const auto& c : cases)
    {
        LevelFollow rider;
        rider.prepare (48000, 12.0f);
        rider.setSwitch (c.on ? 1.0f : 0.0f);
        // Compared without tolerance: the gain has to be exactly 1, not merely close to it.
        EXPECT_EQ (runDc (rider, c.channels, c.left, c.right, -19.4f, 1.0), c.left) << c.name;
    }
}

TEST (LevelFollow, SwitchingOffJumpsBackToUnity)
{
    LevelFollow rider;
    rider.prepare (48000, 12.0f);
    rider.setSwitch (1.0f);
    EXPECT_EQ (rider.enabled, 1);
    runDc (rider, 1, 0.0316228f, 0, -19.4f, 1.0);
    EXPECT_GT (rider.gainDb, 5.0f);

    rider.setSwitch (0.0f);
    EXPECT_EQ (rider.enabled, 0);
    // Gain and target are zeroed inside setSwitch itself, as no block runs between the call and
    // these checks.
    EXPECT_EQ (rider.gainDb, 0.0f);
    EXPECT_EQ (rider.targetDb, 0.0f);
    // The envelope runs on.
    EXPECT_GT (rider.envelope, 0.03f);
}
