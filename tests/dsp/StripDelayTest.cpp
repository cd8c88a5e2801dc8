/*
 * Measures echoes by sending a single impulse through the delays, so that each repeat shows up as
 * one sample whose position and height can be worked out on paper. A delay has to be prepared for
 * a sample rate before it has any effect; settings then pick the length and feedback, and process
 * works in place on the block. The helper functions that limit those settings are checked on their
 * own first, and some tests read the lines straight from the delays' public members.
 */
#include "dsp/FeedbackDelay.h"
#include "dsp/PingPongDelay.h"
#include "support/StripTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace StripTestSignals;

TEST (StripDelay, DelayLengthInSamples)
{
    struct Case { double rate; float ms; int length; int expected; };
    // A time becomes rate * ms / 1000 samples, cut down rather than rounded: 44100 * 0.1875 =
    // 8268.75 gives 8268. The result is held between 1 and length - 1, so 3000 ms at 48 kHz, which
    // is 144000 samples, ends at 119999, while NaN falls to the lower end.
    const Case cases[] = {
        { 44100, 187.5f, 110250, 8268 }, { 48000, 187.5f, 120000, 9000 }, { 96000, 187.5f, 240000, 18000 },
        { 48000, 250.0f, 120000, 12000 }, { 48000, 129.3f, 120000, 6206 }, { 44100, 129.3f, 110250, 5702 },
        { 48000, 3000.0f, 120000, 119999 }, { 48000, 0.0f, 120000, 1 }, { 48000, -5.0f, 120000, 1 },
        { 48000, std::numeric_limits<float>::quiet_NaN(), 120000, 1 }, { 48000, 1.0e30f, 120000, 119999 },
        { 48000, std::numeric_limits<float>::infinity(), 120000, 119999 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stripDelaySamples (c.rate, c.ms, c.length), c.expected) << c.rate << " " << c.ms;
}

TEST (StripDelay, FeedbackIsLimited)
{
    EXPECT_FLOAT_EQ (stripDelayFeedback (0.46f), 0.46f);
    // The ceiling below 1 makes each repeat quieter than the last; at 1 or more the echoes would
    // never die away.
    EXPECT_FLOAT_EQ (stripDelayFeedback (1.2f), 0.95f);
    EXPECT_FLOAT_EQ (stripDelayFeedback (-0.05f), 0.0f);
    EXPECT_FLOAT_EQ (stripDelayFeedback (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (StripDelay, PrepareSizesTwoAndAHalfSecondLines)
{
    for (auto [rate, length] : { std::pair<double, size_t> { 44100, 110250 }, { 48000, 120000 }, { 96000, 240000 } })
    {
        FeedbackDelay mono;
        PingPongDelay pingPong;
        mono.prepare (rate);
        pingPong.prepare (rate);
        EXPECT_EQ (mono.buffer.size(), length);
        EXPECT_EQ (pingPong.leftBuffer.size(), length);
        EXPECT_EQ (pingPong.rightBuffer.size(), length);
        EXPECT_EQ (mono.delaySamples, (int) (rate * 0.1)); // 100 ms default
    }
}

TEST (StripDelay, UnpreparedDelaysLeaveAudioAlone)
{
    FeedbackDelay mono;
    PingPongDelay pingPong;
    juce::AudioBuffer<float> block (2, 64);
    fillConstant (block, 0.25f);
    // Nothing has been prepared, so even at full wet level the block must come back unchanged.
    mono.process (block, 1.0f);
    pingPong.process (block, 1.0f);
    EXPECT_EQ (peak (block), 0.25f);
    EXPECT_EQ (block.getSample (1, 63), 0.25f);
}

TEST (StripDelay, MonoEchoesRepeatWithTheFeedback)
{
    FeedbackDelay delay;
    delay.prepare (48000);
    delay.setSettings (10.0f, 0.5f); // 480 samples
    ASSERT_EQ (delay.delaySamples, 480);

    juce::AudioBuffer<float> block (2, 2000);
    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);
    // Echoes are added on top of an unscaled dry signal. The first one does not carry the feedback
    // yet, which gives 1 at 480, 0.5 at 960 and 0.25 at 1440.
    delay.process (block, 1.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
        {
            // dry at 0, echoes at 480, 960, 1440, ... each half the last
            const float expected = i == 0 ? 1.0f : i % 480 == 0 ? std::pow (0.5f, (float) (i / 480 - 1)) : 0.0f;
            ASSERT_FLOAT_EQ (block.getSample (ch, i), expected) << ch << " " << i;
        }

    // A left-only impulse enters as the channel mean, and echoes on both sides.
    FeedbackDelay half;
    half.prepare (48000);
    half.setSettings (10.0f, 0.5f);
    block.clear();
    block.setSample (0, 0, 1.0f);
    half.process (block, 0.8f);
    // The mean (1 + 0) / 2 = 0.5 times the wet level 0.8 is 0.4; the second echo also takes the
    // feedback, 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ (block.getSample (0, 480), 0.4f);
    EXPECT_FLOAT_EQ (block.getSample (1, 480), 0.4f);
    EXPECT_FLOAT_EQ (block.getSample (1, 960), 0.2f);
}

TEST (StripDelay, PingPongAlternatesSides)
{
    PingPongDelay delay;
    delay.prepare (48000);
    delay.setSettings (187.5f, 0.46f); // 9000 samples
    ASSERT_EQ (delay.delaySamples, 9000);

    juce::AudioBuffer<float> block (2, 512);
    std::vector<float> left, right;

    // 60 blocks of 512 make 30720 samples, enough to reach the third echo at 27000. A block is
    // much shorter than the delay, so the impulse has to survive in the lines from call to call.
    for (int b = 0; b < 60; ++b)
    {
        block.clear();

        if (b == 0)
        {
            block.setSample (0, 0, 1.0f);
            block.setSample (1, 0, 1.0f);
        }

        delay.process (block, 0.5f);

        for (int i = 0; i < 512; ++i)
        {
            left.push_back (block.getSample (0, i));
            right.push_back (block.getSample (1, i));
        }
    }

    // The impulse comes out of the left line first, and each crossing to the other side costs one
    // factor of 0.46: 0.5 left, 0.23 right, 0.1058 left.
    EXPECT_FLOAT_EQ (left[9000], 0.5f);
    EXPECT_FLOAT_EQ (right[9000], 0.0f);
    EXPECT_FLOAT_EQ (right[18000], 0.46f * 0.5f);
    EXPECT_FLOAT_EQ (left[18000], 0.0f);
    EXPECT_NEAR (left[27000], 0.46f * 0.46f * 0.5f, 1e-7);
    EXPECT_FLOAT_EQ (left[8999], 0.0f);

    // Mono: the average of both lines.
    PingPongDelay mono;
    mono.prepare (48000);
    mono.setSettings (10.0f, 0.5f);
    juce::AudioBuffer<float> single (1, 1000);
    single.clear();
    single.setSample (0, 0, 1.0f);
    mono.process (single, 1.0f);
    // At 480 only the left line sounds, (1 + 0) / 2 = 0.5; at 960 only the right one does, (0 +
    // 0.5) / 2 = 0.25.
    EXPECT_FLOAT_EQ (single.getSample (0, 480), 0.5f);
    EXPECT_FLOAT_EQ (single.getSample (0, 960), 0.25f);
}

TEST (StripDelay, SettingsChangeTheLengthWithoutClearing)
{
    FeedbackDelay delay;
    delay.prepare (48000);
    juce::AudioBuffer<float> block (1, 100);
    fillConstant (block, 1.0f);
    delay.process (block, 0.0001f);
    delay.setSettings (3000.0f, 1.2f);
    // The line still has its 120000 slots, so the longer time is cut to the last usable length,
    // and slot 50 must keep the 1.0 stored before the change.
    EXPECT_EQ (delay.delaySamples, 119999);
    EXPECT_FLOAT_EQ (delay.feedback, 0.95f);
    EXPECT_FLOAT_EQ (delay.buffer[50], 1.0f);
}
