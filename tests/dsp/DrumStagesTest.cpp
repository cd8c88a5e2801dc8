/*
 * Checks a gate that holds and then fades drum hits, and a layer that adds noise under a snare.
 * Both turn times in milliseconds into per-sample values using the rate given to prepare(), so the
 * tests pin those values first and then run audio through them. Constant inputs make the results
 * easy to predict: the gate's gain shows directly in the output, and the added noise is what
 * remains after subtracting the input.
 */
#include "dsp/SnareLayer.h"
#include "dsp/SustainShaper.h"
#include "support/StripTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace StripTestSignals;

TEST (SustainShaper, HoldLength)
{
    struct Case { double rate; float ms; int expected; };
    // Hold is milliseconds times rate / 1000, with the fraction dropped: 106.6 ms at 48 kHz is
    // 5116.8 and gives 5116. NaN must land on the 10 ms floor.
    const Case cases[] = {
        { 48000, 154.5f, 7416 }, { 44100, 154.5f, 6813 }, { 48000, 206.0f, 9888 }, { 48000, 106.6f, 5116 },
        { 48000, 5.0f, 480 },  // floored at 10 ms
        { 48000, std::numeric_limits<float>::quiet_NaN(), 480 },
    };

    for (const auto& c : cases)
    {
        SustainShaper shaper;
        shaper.prepare (c.rate);
        shaper.setSustain (c.ms);
        EXPECT_EQ (shaper.holdSamples, c.expected) << c.rate << " " << c.ms;
    }

    SustainShaper huge;
    huge.prepare (48000);
    // This is far more samples than an int can hold, so the count has to be limited before
    // conversion or it could turn negative.
    huge.setSustain (1.0e30f);
    EXPECT_GT (huge.holdSamples, 0);

    SustainShaper byDefault;
    byDefault.prepare (48000);
    EXPECT_EQ (byDefault.holdSamples, 7200); // 150 ms
    EXPECT_NEAR (byDefault.decayCoeff, 0.99979169, 1e-7);
}

// A step from silence to DC 0.5: the first nine samples are hits (the smoothed
// rise halves from 0.25 until it is below 0.0005), then the gate holds for
// 7416 samples and falls with a 100 ms time constant.
TEST (SustainShaper, OpensOnAHitHoldsThenFalls)
{
    SustainShaper shaper;
    shaper.prepare (48000);
    shaper.setSustain (154.5f);

    juce::AudioBuffer<float> block (2, 20000);
    block.clear();

    for (int i = 100; i < 20000; ++i)
    {
        block.setSample (0, i, 0.5f);
        block.setSample (1, i, 0.5f);
    }

    shaper.process (block);
    const auto d = 0.99979169f;

    // Nine hit samples and 7416 held ones make 7425 at full gain, indices 100 to 7524. The next
    // sample is the first to be multiplied by the decay.
    for (int i = 100; i <= 100 + 7424; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.5f) << i;

    EXPECT_NEAR (block.getSample (0, 100 + 7425), 0.5f * d, 1e-6);
    EXPECT_NEAR (block.getSample (1, 100 + 7424 + 4800), 0.5f * std::exp (-1.0f), 1e-4);
}

TEST (SustainShaper, ConstantLevelClosesButAToneRetriggers)
{
    // Constant level (DC): one hit at the start, then hold and decay to silence.
    SustainShaper dc;
    dc.prepare (48000);
    juce::AudioBuffer<float> block (2, 48000);
    fillConstant (block, 0.5f);
    dc.process (block);
    // With the default 7200-sample hold, about 39800 samples of decay have passed by index 47000.
    // That is 8.3 time constants, a gain near 0.00025.
    EXPECT_LT (peak (block, 0, 47000, 48000), 0.5f * 1.0e-3f);

    // A sine rises on every half cycle, so it keeps the gate open.
    SustainShaper tone;
    tone.prepare (48000);
    fillSine (block, 100.0, 48000, 0.5f);
    tone.process (block);
    EXPECT_NEAR (peak (block, 0, 47000, 48000), 0.5f, 1e-3);
}

TEST (SustainShaper, StartsClosedSoQuietMaterialIsSilenced)
{
    SustainShaper shaper;
    shaper.prepare (48000);
    juce::AudioBuffer<float> block (2, 4800);
    fillSine (block, 100.0, 48000, 0.009f); // peaks never above 0.01
    shaper.process (block);
    // Exact zero is required, so the gain must start at 0 and not merely fall towards it.
    EXPECT_EQ (peak (block), 0.0f);
}

TEST (SnareLayer, CoefficientsAndRelease)
{
    SnareLayer layer;
    EXPECT_FALSE (layer.enabled);
    layer.prepare (48000);
    EXPECT_TRUE (layer.enabled);
    // This is exp(-1/24), a 0.5 ms attack at 48 kHz.
    EXPECT_NEAR (layer.attackCoeff, 0.95918946, 1e-7);
    EXPECT_NEAR (layer.releaseCoeff, 0.99947930, 1e-7); // 40 ms

    // Release is held to 20..80 ms: 12 and 19.3 both give exp(-1/960), the 20 ms value, and 200
    // gives exp(-1/3840), the 80 ms value.
    const std::pair<float, double> cases[] = {
        { 22.7f, 0.99908265 }, { 12.0f, 0.99895888 }, { 200.0f, 0.99973962 }, { 19.3f, 0.99895888 },
    };

    for (const auto& [ms, coeff] : cases)
    {
        layer.setRelease (ms);
        EXPECT_NEAR (layer.releaseCoeff, coeff, 1e-7) << ms;
    }
}

TEST (SnareLayer, AReleaseSetBeforePrepareSurvivesIt)
{
    SnareLayer layer;
    // No rate is known yet, so the layer must keep the milliseconds and work out the coefficient
    // again at each prepare(), as the 44.1 kHz call then confirms.
    layer.setRelease (22.7f);
    layer.prepare (48000);
    EXPECT_NEAR (layer.releaseCoeff, 0.99908265, 1e-7);
    layer.prepare (44100);
    EXPECT_NEAR (layer.releaseCoeff, std::exp (-1.0 / (0.0227 * 44100)), 1e-7);
}

TEST (SnareLayer, AddsGatedNoiseFollowingTheSnare)
{
    struct Case { const char* name; float level; float input; bool prepared; bool expectNoise; };
    const Case cases[] = {
        { "full gate", 1.0f, 0.5f, true, true },
        { "knob 0.001 adds nothing", 0.001f, 0.5f, true, false },
        { "envelope at 0.01 keeps the gate shut", 1.0f, 0.01f, true, false },
        { "not prepared: disabled", 1.0f, 0.5f, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SnareLayer layer;
        // A fixed seed makes the noise, and so its measured level, the same on every run.
        layer.random.setSeed (1234);

        if (c.prepared)
            layer.prepare (48000);

        juce::AudioBuffer<float> block (2, 48000);
        fillConstant (block, c.input);
        layer.process (block, c.level);

        if (! c.expectNoise)
        {
            for (int i = 0; i < 48000; ++i)
                ASSERT_EQ (block.getSample (0, i), c.input);

            continue;
        }

        double sumSquares = 0.0;

        for (int i = 0; i < 48000; ++i)
        {
            const auto added = block.getSample (0, i) - c.input;
            // Both channels must receive the same noise sample, which keeps the added layer mono.
            ASSERT_EQ (block.getSample (1, i) - c.input, added);
            sumSquares += (double) added * added;
        }

        // sigma of the high-passed noise 0.85 sqrt(2 / 1.85 / 3) = 0.5103, times 0.7 x 0.075.
        EXPECT_NEAR (std::sqrt (sumSquares / 48000.0), 0.02679, 0.0027);
    }
}
