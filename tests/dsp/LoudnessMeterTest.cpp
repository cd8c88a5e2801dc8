#include "dsp/LoudnessMeter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Feeds `seconds` of a sine (amplitude `amp`, frequency `freq`) in blocks of
// 512; `channelMask` bit c puts the sine on channel c, other channels are silent.
// Returns the last reading. `phase` carries the sample position across calls.
float feedSine (LoudnessMeter& meter, double fs, int numChannels, unsigned channelMask,
                double amp, double freq, double seconds, long long& phase)
{
    juce::AudioBuffer<float> block (numChannels, 512);
    const long long total = static_cast<long long> (seconds * fs);
    float reading = LoudnessMeter::floorLufs;

    for (long long done = 0; done < total;)
    {
        const int n = static_cast<int> (std::min<long long> (512, total - done));
        block.setSize (numChannels, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            const float v = static_cast<float> (amp * std::sin (2.0 * pi * freq * static_cast<double> (phase + i) / fs));
            for (int c = 0; c < numChannels; ++c)
                block.setSample (c, i, (channelMask >> c) & 1u ? v : 0.0f);
        }
        reading = meter.measure (block);
        phase += n;
        done += n;
    }
    return reading;
}

struct SettledCase
{
    double fs;
    int numChannels;
    unsigned mask;
    double amp;
    float expectedLufs; // 20*log10|K(997 Hz)| + 10*log10(sum of channel powers) - 0.691, worked in double
};

class LoudnessSettled : public ::testing::TestWithParam<SettledCase> {};

TEST_P (LoudnessSettled, SineSettlesOnItsWeightedPower)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& p = GetParam();
    LoudnessMeter meter;
    meter.prepare (p.fs);
    long long phase = 0;
    const float reading = feedSine (meter, p.fs, p.numChannels, p.mask, p.amp, 997.0, 30.0, phase);
    // Single-precision smoothing with (1 - c) near 7e-6 scatters the settled value a little.
    EXPECT_NEAR (reading, p.expectedLufs, 0.06f);
}

INSTANTIATE_TEST_SUITE_P (
    SineAt997Hz, LoudnessSettled,
    ::testing::Values (
        SettledCase { 48000.0, 2, 0b11, 1.0, -0.2448f },  // 0 dBFS in both channels
        SettledCase { 48000.0, 2, 0b01, 1.0, -3.2551f },  // 0 dBFS, left only
        SettledCase { 48000.0, 2, 0b10, 1.0, -3.2551f },  // 0 dBFS, right only
        SettledCase { 48000.0, 2, 0b11, 0.1, -20.2448f }, // -20 dBFS in both
        SettledCase { 48000.0, 2, 0b01, 0.1, -23.2551f }, // -20 dBFS, one channel
        SettledCase { 44100.0, 2, 0b11, 1.0, -0.2456f },
        SettledCase { 44100.0, 2, 0b01, 0.1, -23.2559f },
        SettledCase { 96000.0, 2, 0b11, 1.0, -0.2417f },
        SettledCase { 48000.0, 1, 0b01, 1.0, -0.2448f },  // a mono block counts as both sides
        SettledCase { 48000.0, 1, 0b01, 0.1, -20.2448f },
        SettledCase { 48000.0, 3, 0b111, 1.0, -0.2448f }, // a third channel is not measured
        SettledCase { 48000.0, 3, 0b100, 1.0, LoudnessMeter::floorLufs }));

TEST (LoudnessMeter, CoefficientsAt48k)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    for (const auto& s : meter.kShelf)
    {
        EXPECT_NEAR (s.b0, 1.5293266f, 2e-6f);
        EXPECT_NEAR (s.b1, -2.6361326f, 2e-6f);
        EXPECT_NEAR (s.b2, 1.1584720f, 2e-6f);
        EXPECT_NEAR (s.a1, -1.6537537f, 2e-6f);
        EXPECT_NEAR (s.a2, 0.7054197f, 2e-6f);
    }
    for (const auto& s : meter.kHighPass)
    {
        EXPECT_NEAR (s.b0, 0.9964769f, 2e-6f);
        EXPECT_NEAR (s.b1, -1.9929538f, 2e-6f);
        EXPECT_NEAR (s.b2, 0.9964769f, 2e-6f);
        EXPECT_NEAR (s.a1, -1.9929414f, 2e-6f);
        EXPECT_NEAR (s.a2, 0.9929662f, 2e-6f);
    }
    EXPECT_NEAR (meter.lufsCoeff, std::exp (-1.0 / 144000.0), 1e-7);
    EXPECT_EQ (meter.lufsMeanSquare, 0.0f);
}

TEST (LoudnessMeter, MonoBlockReadsExactlyLikeStereoWithBothSidesEqual)
{
    LoudnessMeter mono, stereo;
    mono.prepare (48000.0);
    stereo.prepare (48000.0);
    long long p1 = 0, p2 = 0;
    const float a = feedSine (mono, 48000.0, 1, 0b1, 0.3, 440.0, 2.0, p1);
    const float b = feedSine (stereo, 48000.0, 2, 0b11, 0.3, 440.0, 2.0, p2);
    EXPECT_EQ (a, b);
    EXPECT_EQ (mono.lufsMeanSquare, stereo.lufsMeanSquare);
}

TEST (LoudnessMeter, RiseAndFallFollowTheThreeSecondTimeConstant)
{
    const juce::ScopedNoDenormals noDenormals;
    LoudnessMeter meter;
    meter.prepare (48000.0);
    long long phase = 0;

    // From silence, after 3 s the mean square is (1 - 1/e) of its final value: 1.99 dB low.
    const float afterThree = feedSine (meter, 48000.0, 2, 0b11, 0.1, 997.0, 3.0, phase);
    EXPECT_NEAR (afterThree, -20.2448f + 10.0f * std::log10 (1.0f - std::exp (-1.0f)), 0.07f);

    const float settled = feedSine (meter, 48000.0, 2, 0b11, 0.1, 997.0, 40.0, phase);
    EXPECT_NEAR (settled, -20.2448f, 0.06f);

    // After the signal stops the mean square falls by 1/e every 3 s: 4.34 dB.
    const float fallen = feedSine (meter, 48000.0, 2, 0b00, 0.0, 997.0, 3.0, phase);
    EXPECT_NEAR (fallen - settled, -10.0f * std::log10 (std::exp (1.0f)), 0.02f);

    // The reading falls 1.45 dB per second; from about -20 LUFS it meets the
    // -70 floor after roughly 34 s of silence and stays there.
    const float stillAbove = feedSine (meter, 48000.0, 2, 0b00, 0.0, 997.0, 27.0, phase); // 30 s silent
    EXPECT_NEAR (stillAbove - settled, -10.0f * 10.0f * std::log10 (std::exp (1.0f)), 0.2f);
    const float floored = feedSine (meter, 48000.0, 2, 0b00, 0.0, 997.0, 10.0, phase);
    EXPECT_EQ (floored, LoudnessMeter::floorLufs);
}

TEST (LoudnessMeter, FloorAndEmptyBlocks)
{
    LoudnessMeter meter;
    EXPECT_EQ (meter.currentLufs(), -70.0f); // before anything
    meter.prepare (44100.0);
    EXPECT_EQ (meter.currentLufs(), -70.0f);

    juce::AudioBuffer<float> empty (2, 0);
    EXPECT_EQ (meter.measure (empty), -70.0f);

    long long phase = 0;
    const float reading = feedSine (meter, 44100.0, 2, 0b11, 0.5, 1000.0, 1.0, phase);
    const float held = meter.lufsMeanSquare;

    // A block without samples, or without channels, re-reads the held mean square.
    EXPECT_EQ (meter.measure (empty), reading);
    juce::AudioBuffer<float> noChannels (0, 64);
    EXPECT_EQ (meter.measure (noChannels), reading);
    EXPECT_EQ (meter.lufsMeanSquare, held);
    EXPECT_TRUE (std::isfinite (reading));

    // Very quiet input (mean square below 1e-10) reads the floor, never lower.
    LoudnessMeter quiet;
    quiet.prepare (44100.0);
    long long p2 = 0;
    EXPECT_EQ (feedSine (quiet, 44100.0, 2, 0b11, 1e-6, 1000.0, 5.0, p2), -70.0f);
}

TEST (LoudnessMeter, PrepareClearsMeanSquareButNotFilterState)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    long long phase = 0;
    feedSine (meter, 48000.0, 2, 0b11, 1.0, 997.0, 0.5, phase);
    const float z1 = meter.kShelf[0].z1;
    meter.prepare (48000.0);
    EXPECT_EQ (meter.lufsMeanSquare, 0.0f);
    EXPECT_EQ (meter.kShelf[0].z1, z1);
    EXPECT_EQ (meter.currentLufs(), -70.0f);
}

TEST (LoudnessMeter, NonFiniteInputDoesNotLeaveTheMeterStuck)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    juce::AudioBuffer<float> bad (2, 16);
    bad.clear();
    bad.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (meter.measure (bad), -70.0f);

    long long phase = 0;
    const float reading = feedSine (meter, 48000.0, 2, 0b11, 1.0, 997.0, 1.0, phase);
    EXPECT_TRUE (std::isfinite (reading));
    EXPECT_GT (reading, -10.0f);
}
} // namespace
