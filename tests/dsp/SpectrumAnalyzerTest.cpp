#include "dsp/SpectrumAnalyzer.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

std::vector<float> readSpectrum (SpectrumAnalyzer& a)
{
    std::vector<float> out (SpectrumAnalyzer::numBins);
    a.copySpectrum (out.data());
    return out;
}

// Pushes `count` samples of a sine at bin `bin` (frequency bin * fs / 4096),
// continuing from `pos`; returns how many transforms ran.
int pushOnBin (SpectrumAnalyzer& a, int bin, double amp, int count, long long& pos)
{
    int transforms = 0;
    for (int i = 0; i < count; ++i, ++pos)
    {
        a.pushSample (static_cast<float> (amp * std::sin (2.0 * pi * bin * static_cast<double> (pos) / 4096.0)));
        if (a.newDataReady.exchange (false))
            ++transforms;
    }
    return transforms;
}

float smoothedAfter (int transforms, float target)
{
    // Each transform moves a bin 0.2 of the way from where it was towards the new value.
    return target + (-100.0f - target) * std::pow (0.8f, static_cast<float> (transforms));
}

TEST (SpectrumAnalyzer, SilenceUntilTheFirstTransform)
{
    SpectrumAnalyzer a;
    for (float v : readSpectrum (a))
        ASSERT_EQ (v, -100.0f);

    a.prepare (48000.0);
    EXPECT_FALSE (a.newDataReady.load());
    long long pos = 0;
    EXPECT_EQ (pushOnBin (a, 85, 1.0, 4095, pos), 0);
    for (float v : readSpectrum (a))
        ASSERT_EQ (v, -100.0f);
}

TEST (SpectrumAnalyzer, FirstTransformAfterAFullWindowThenEveryHop)
{
    SpectrumAnalyzer a;
    a.prepare (44100.0);

    std::vector<long long> at;
    for (long long n = 1; n <= 4096 + 5 * 2048; ++n)
    {
        a.pushSample (0.25f);
        if (a.newDataReady.exchange (false))
            at.push_back (n);
    }
    const std::vector<long long> expected { 4096, 6144, 8192, 10240, 12288, 14336 };
    EXPECT_EQ (at, expected);

    // Preparing again restarts the window.
    a.prepare (44100.0);
    long long pos = 0;
    EXPECT_EQ (pushOnBin (a, 10, 0.5, 4095, pos), 0);
    EXPECT_EQ (pushOnBin (a, 10, 0.5, 1, pos), 1);
}

struct OnBinCase
{
    double fs;
    int bin;
};

class SpectrumOnBin : public ::testing::TestWithParam<OnBinCase> {};

TEST_P (SpectrumOnBin, FullScaleSineLandsInItsBinAtMinusSixDb)
{
    const auto& p = GetParam();
    SpectrumAnalyzer a;
    a.prepare (p.fs);
    EXPECT_EQ (a.sampleRate.load(), p.fs);

    // A 0 dBFS sine exactly on a bin: magnitude 0.5 (Hann gain 0.5 with the 2/N
    // scale) = -6.0206 dB; its neighbours get half of that, -12.0412 dB.
    const float centre = 20.0f * std::log10 (0.5f);
    const float side = 20.0f * std::log10 (0.25f);

    long long pos = 0;
    ASSERT_EQ (pushOnBin (a, p.bin, 1.0, 4096, pos), 1);
    auto s = readSpectrum (a);
    EXPECT_NEAR (s[static_cast<size_t> (p.bin)], smoothedAfter (1, centre), 0.01f); // about -81.20
    EXPECT_NEAR (s[static_cast<size_t> (p.bin - 1)], smoothedAfter (1, side), 0.01f); // about -82.41
    EXPECT_NEAR (s[static_cast<size_t> (p.bin + 1)], smoothedAfter (1, side), 0.01f);

    // The smoothing law, transform by transform.
    for (int t = 2; t <= 6; ++t)
    {
        ASSERT_EQ (pushOnBin (a, p.bin, 1.0, 2048, pos), 1);
        EXPECT_NEAR (a.smoothedDb[static_cast<size_t> (p.bin)], smoothedAfter (t, centre), 0.01f) << t;
    }

    // Settled.
    ASSERT_EQ (pushOnBin (a, p.bin, 1.0, 2048 * 80, pos), 80);
    s = readSpectrum (a);
    EXPECT_NEAR (s[static_cast<size_t> (p.bin)], centre, 0.01f);
    EXPECT_NEAR (s[static_cast<size_t> (p.bin - 1)], side, 0.01f);
    EXPECT_NEAR (s[static_cast<size_t> (p.bin + 1)], side, 0.01f);
    // The peak is the sine's bin and nothing else comes close.
    for (int k = 0; k < SpectrumAnalyzer::numBins; ++k)
    {
        if (std::abs (k - p.bin) > 1)
        {
            ASSERT_LT (s[static_cast<size_t> (k)], -60.0f) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Bins, SpectrumOnBin,
                          ::testing::Values (OnBinCase { 48000.0, 85 },   // 996.09 Hz
                                             OnBinCase { 44100.0, 93 },   // 1001.29 Hz
                                             OnBinCase { 48000.0, 1000 }, // 11.72 kHz
                                             OnBinCase { 96000.0, 7 }));

TEST (SpectrumAnalyzer, HalfAmplitudeReadsSixDbLower)
{
    SpectrumAnalyzer a;
    a.prepare (48000.0);
    long long pos = 0;
    pushOnBin (a, 300, 0.5, 4096 + 2048 * 80, pos);
    EXPECT_NEAR (a.smoothedDb[300], 20.0f * std::log10 (0.25f), 0.01f);
}

TEST (SpectrumAnalyzer, SilenceSinksTowardsTheFloor)
{
    SpectrumAnalyzer a;
    a.prepare (48000.0);
    long long pos = 0;
    ASSERT_EQ (pushOnBin (a, 1, 0.0, 4096, pos), 1);
    for (float v : readSpectrum (a))
        ASSERT_NEAR (v, smoothedAfter (1, -120.0f), 1e-4f); // -104

    pushOnBin (a, 1, 0.0, 2048 * 100, pos);
    for (float v : readSpectrum (a))
        ASSERT_NEAR (v, -120.0f, 1e-3f);
}

TEST (SpectrumAnalyzer, ReaderGetsTheNewestSpectrumAndKeepsItUntilTheNext)
{
    SpectrumAnalyzer a;
    a.prepare (48000.0);
    long long pos = 0;
    pushOnBin (a, 85, 1.0, 4096, pos);
    const auto first = readSpectrum (a);
    EXPECT_EQ (readSpectrum (a), first); // nothing new: the same spectrum again

    pushOnBin (a, 85, 1.0, 2048 * 3, pos); // three more, the reader skipped two
    const auto fourth = readSpectrum (a);
    EXPECT_NEAR (fourth[85], smoothedAfter (4, 20.0f * std::log10 (0.5f)), 0.01f);
    EXPECT_EQ (std::vector<float> (a.smoothedDb.begin(), a.smoothedDb.end()), fourth);

    // A preparation resets what the reader sees to silence.
    a.prepare (48000.0);
    for (float v : readSpectrum (a))
        ASSERT_EQ (v, -100.0f);
}

TEST (SpectrumAnalyzer, FeedingAndTransformingAllocateNothing)
{
    SpectrumAnalyzer a;
    a.prepare (48000.0);
    std::vector<float> out (SpectrumAnalyzer::numBins);
    long long pos = 0;

    const AllocationCounter::Scope scope;
    const int transforms = pushOnBin (a, 85, 0.7, 4096 + 2048 * 4, pos);
    a.runFFT();
    a.copySpectrum (out.data());
    EXPECT_EQ (transforms, 5);
    EXPECT_EQ (scope.count(), 0);
    EXPECT_EQ (scope.frees(), 0);
}

TEST (SpectrumAnalyzer, ReaderNeverSeesAHalfWrittenSpectrum)
{
    // With silent input every bin follows the same law from -100 towards -120,
    // so every whole spectrum has all bins equal; a torn copy would not.
    SpectrumAnalyzer a;
    a.prepare (48000.0);
    std::atomic<bool> done { false };
    std::atomic<long> torn { 0 }, reads { 0 };

    std::thread reader ([&] {
        std::vector<float> s (SpectrumAnalyzer::numBins);
        while (! done.load())
        {
            a.copySpectrum (s.data());
            reads.fetch_add (1);
            for (float v : s)
                if (v != s[0])
                {
                    torn.fetch_add (1);
                    break;
                }
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        a.prepare (48000.0);
        for (int i = 0; i < 4096 + 2048 * 40; ++i)
            a.pushSample (0.0f);
    }
    done = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (reads.load(), 0);
}
} // namespace
