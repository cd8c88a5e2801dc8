/*
 * Runs generated sines and squares through a whole MasterDsp and compares the output with
 * responses worked out in double, or sample by sample with a second rig. Rig owns the parameters
 * and the prepared master and keeps a running sample position, so successive runs continue one
 * signal while filters, envelopes and meters keep their state. Settings reach the master through
 * parameters, applyMixplanData, setUserEqPoint or soloBand. Band numbers in parameter names start
 * at 1, soloBand and the arrays at 0, so master_band3_threshold belongs to index 2. The last tests
 * count allocations and change settings from a second thread.
 */
#include "dsp/MasterDsp.h"
#include "support/AllocationCounter.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
// -1 dBFS as a linear sample value, about 0.8913.
const float ceiling = std::pow (10.0f, -1.0f / 20.0f);

struct Rig
{
    explicit Rig (double fs = 48000.0, int block = 512, int channels = 2)
        : sampleRate (fs), blockSize (block), numChannels (channels)
    {
        master.prepare ({ fs, static_cast<juce::uint32> (block), static_cast<juce::uint32> (channels) });
    }

    // Stores straight into the raw value the parameter exposes, without going through setValue, so
    // a test can place an exact float such as 0.05 next to a switching point.
    void setRaw (const juce::String& id, float v) { proc.raw (id)->store (v); }

    // Runs `seconds` of a generated signal through the master in blocks;
    // `onOutput` sees every output sample of channel 0 with its index.
    void run (double seconds, const std::function<float (long long, int)>& signal,
              const std::function<void (long long, const juce::AudioBuffer<float>&, int)>& onOutput = {})
    {
        const juce::ScopedNoDenormals noDenormals;
        const long long total = static_cast<long long> (seconds * sampleRate);
        juce::AudioBuffer<float> b (numChannels, blockSize);
        for (long long done = 0; done < total;)
        {
            // The last block carries the remainder: 0.2 s at 48 kHz in blocks of 512 is 18 full
            // blocks and one of 384.
            const int n = static_cast<int> (std::min<long long> (blockSize, total - done));
            // Shrinks within the existing allocation (last argument true), since n is at most
            // blockSize.
            b.setSize (numChannels, n, false, false, true);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    b.setSample (c, i, signal (position + i, c));
            // Works in place, so onOutput below reads the processed samples from the same buffer.
            master.process (b);
            if (onOutput)
                for (int i = 0; i < n; ++i)
                    onOutput (position + i, b, i);
            // Advanced after the callbacks, which need the index of the block's first sample. The
            // position survives the run, so the next one goes on without a phase jump that would
            // excite the filters again.
            position += n;
            done += n;
        }
    }

    // Gain in dB of a steady sine at an integer frequency (whole cycles in 1 s),
    // measured on channel 0 after the filters have settled.
    double gainDb (double freq, double amp = 0.1)
    {
        const auto sine = [&] (long long i, int) { return static_cast<float> (amp * std::sin (2.0 * pi * freq * static_cast<double> (i) / sampleRate)); };
        // Settling run of half a second; its output is thrown away.
        run (0.5, sine);
        double s = 0.0, c = 0.0;
        // The reference phase counts from here. The test signal may have another phase at this
        // point, and the filters shift it further, but the two sums below absorb both.
        const long long start = position;
        // Correlates the output with a sine and a cosine of the same frequency. Over whole cycles,
        // DC and other integer frequencies sum to zero, so distortion products and offsets stay
        // out of the reading.
        run (1.0, sine, [&] (long long i, const juce::AudioBuffer<float>& b, int k) {
            const double ph = 2.0 * pi * freq * static_cast<double> (i - start) / sampleRate;
            s += b.getSample (0, k) * std::sin (ph);
            c += b.getSample (0, k) * std::cos (ph);
        });
        const double n = sampleRate;
        // For an output A sin(ph + q) the sums are (n/2) A cos q and (n/2) A sin q; scaling by 2/n
        // and taking the hypotenuse gives A whatever q is. An output of 0.05 for amp 0.1 reads
        // -6.02 dB.
        return 20.0 * std::log10 (std::hypot (2.0 * s / n, 2.0 * c / n) / amp);
    }

    // Declared ahead of master because members are built in declaration order and master is
    // constructed from proc.parameters; destruction runs the other way, so the master goes first.
    TestProcessor proc;
    MasterDsp master { proc.parameters };
    double sampleRate;
    int blockSize;
    int numChannels;
    // Index of the next input sample, counted from the rig's creation and shared by run and
    // gainDb.
    long long position = 0;
};

std::function<float (long long, int)> sineAt (double freq, double amp, double fs)
{
    // Captures by value, since the returned function outlives the arguments. The channel index is
    // ignored, so all channels carry the same signal.
    return [=] (long long i, int) { return static_cast<float> (amp * std::sin (2.0 * pi * freq * static_cast<double> (i) / fs)); };
}

std::function<float (long long, int)> squareAt (double freq, double amp, double fs)
{
    return [=] (long long i, int) {
        // The fractional part of the cycle count picks the sign: at 5 kHz and 48 kHz a cycle is
        // 9.6 samples, so sample 4 (0.417) is positive and sample 5 (0.521) negative.
        return std::fmod (static_cast<double> (i) * freq / fs, 1.0) < 0.5 ? static_cast<float> (amp) : static_cast<float> (-amp);
    };
}

// Expected responses: the 30 Hz Butterworth low cut, the band's Linkwitz-Riley
// chains and the three -1.6 dB cuts, evaluated on the unit circle (double).
struct BandCase
{
    // Band index from 0; a negative value plays all bands.
    int solo;
    double freq;
    double expectedDb;
};

class MasterDspBands : public ::testing::TestWithParam<BandCase> {};

TEST_P (MasterDspBands, DefaultCrossoversAt48k)
{
    const auto& c = GetParam();
    Rig rig;
    rig.master.soloBand = c.solo;
    // Far down the slope a small absolute error in the output moves the dB figure much more, so
    // readings of -30 dB and below get a wider margin.
    const double tolerance = c.expectedDb > -30.0 ? 0.02 : 0.1;
    EXPECT_NEAR (rig.gainDb (c.freq), c.expectedDb, tolerance);
}

// Two neighbouring bands read about -6 dB where they cross, as Linkwitz-Riley halves do. At 5 kHz
// bands 2 and 3 both show -7.721: -6.02 from the split and -1.70 from the cuts, and playing both
// together restores the -1.701 listed for all bands.
INSTANTIATE_TEST_SUITE_P (
    Levels, MasterDspBands,
    ::testing::Values (
        BandCase { 0, 50, -1.056 }, BandCase { 0, 100, -6.056 }, BandCase { 0, 200, -24.613 }, BandCase { 0, 500, -55.946 },
        BandCase { 1, 50, -25.139 }, BandCase { 1, 100, -6.070 }, BandCase { 1, 200, -0.748 }, BandCase { 1, 500, -6.037 },
        BandCase { 1, 1000, -24.657 }, BandCase { 1, 2000, -48.486 },
        BandCase { 2, 200, -32.594 }, BandCase { 2, 500, -6.038 }, BandCase { 2, 1000, -0.550 }, BandCase { 2, 2000, -0.329 },
        BandCase { 2, 3000, -2.634 }, BandCase { 2, 5000, -7.721 }, BandCase { 2, 10000, -28.859 },
        BandCase { 3, 2000, -33.237 }, BandCase { 3, 3000, -21.203 }, BandCase { 3, 5000, -7.721 }, BandCase { 3, 10000, -0.523 },
        // All bands: the sum of the un-compensated split dips a little between the crossovers.
        BandCase { -1, 50, -0.549 }, BandCase { -1, 100, -0.397 }, BandCase { -1, 200, -0.316 }, BandCase { -1, 500, -0.112 },
        BandCase { -1, 1000, -0.085 }, BandCase { -1, 3000, -1.667 }, BandCase { -1, 5000, -1.701 }, BandCase { -1, 10000, -0.197 },
        BandCase { -5, 1000, -0.085 })); // any negative value plays all bands

TEST (MasterDspChain, ReportCrossoversMoveTheBands)
{
    // 120 BPM, 440 Hz, A minor: crossovers 116.5 / 798.4 / 5472.6, low cut 28, cuts at 2128.4 / 3443.8 / 5572.1.
    const MixplanData report { { "lowcut", "28" }, { "crossover1", "116.5" }, { "crossover2", "798.4" }, { "crossover3", "5472.6" },
                               { "mcut1", "2128.4" }, { "mcut2", "3443.8" }, { "mcut3", "5572.1" } };
    // Values that differ clearly from the default split: band 1 at 1 kHz is only 10.8 dB down
    // here, against 24.7 dB with the default crossovers.
    struct Case { int solo; double freq; double expectedDb; };
    for (const Case c : { Case { 2, 1000, -2.997 }, Case { 1, 1000, -10.829 }, Case { -1, 1000, -0.258 }, Case { -1, 2000, -1.302 },
                          Case { 0, 100, -3.793 }, Case { 3, 10000, -0.516 } })
    {
        Rig rig;
        // Comes after Rig's constructor has prepared the master, so the report has to reach the
        // filters without another prepare.
        rig.master.applyMixplanData (report);
        rig.master.soloBand = c.solo;
        EXPECT_NEAR (rig.gainDb (c.freq), c.expectedDb, 0.02) << c.solo << " at " << c.freq;
    }
}

TEST (MasterDspChain, OutOfRangeCrossoverIsHeldBelowHalfTheSampleRate)
{
    Rig asked (44100.0), held (44100.0);
    asked.master.applyMixplanData ({ { "crossover3", "30000" } });
    held.master.applyMixplanData ({ { "crossover3", "21609" } }); // 0.49 x 44100
    // The two runs must match bit for bit, which shows that 30000 ends up as the very same
    // coefficients as 21609 rather than merely similar ones.
    std::vector<float> a, b;
    asked.run (0.3, sineAt (15000.0, 0.3, 44100.0), [&] (long long, const juce::AudioBuffer<float>& o, int i) { a.push_back (o.getSample (0, i)); });
    held.run (0.3, sineAt (15000.0, 0.3, 44100.0), [&] (long long, const juce::AudioBuffer<float>& o, int i) { b.push_back (o.getSample (0, i)); });
    EXPECT_EQ (a, b);
}

TEST (MasterDspChain, SoloOfANonexistentBandIsSilentButStillMeteredAndAnalysed)
{
    Rig rig (48000.0, 64);
    rig.master.soloBand = 7;
    float peak = 0.0f;
    int transforms = 0;
    rig.run (0.2, sineAt (1000.0, 0.5, 48000.0), [&] (long long, const juce::AudioBuffer<float>& o, int i) {
        peak = std::max ({ peak, std::abs (o.getSample (0, i)), std::abs (o.getSample (1, i)) });
    });
    // The flag does not count: 9600 samples complete transforms after 4096, 6144 and 8192 samples,
    // yet a single exchange at the end yields 1.
    transforms += rig.master.analyzer.newDataReady.exchange (false) ? 1 : 0;
    EXPECT_EQ (peak, 0.0f);
    EXPECT_EQ (rig.master.shortTermLufs.load(), -70.0f);
    EXPECT_EQ (transforms, 1);
    std::vector<float> spectrum (SpectrumAnalyzer::numBins);
    rig.master.analyzer.copySpectrum (spectrum.data());
    EXPECT_LT (spectrum[85], -100.0f); // silence moving towards -120
}

TEST (MasterDspChain, ThresholdAtMinusOneLeavesTheCompressorIdle)
{
    const auto loud = sineAt (1000.0, 2.0, 48000.0); // +6 dBFS into band 3

    Rig idle;
    // The check that follows matters because the test sits exactly on the switching point; a value
    // rounded to -0.99 or -1.01 in the parameter would test something else.
    ASSERT_TRUE (idle.proc.setValue ("master_band3_threshold", -1.0f));
    ASSERT_EQ (idle.proc.raw ("master_band3_threshold")->load(), -1.0f);
    Rig reference; // threshold at its default of 0 dB
    std::vector<float> a, b;
    idle.run (0.5, loud, [&] (long long, const juce::AudioBuffer<float>& o, int i) { a.push_back (o.getSample (0, i)); });
    reference.run (0.5, loud, [&] (long long, const juce::AudioBuffer<float>& o, int i) { b.push_back (o.getSample (0, i)); });
    EXPECT_EQ (a, b);
    EXPECT_EQ (idle.master.bandGainReductionDb[2].load(), 0.0f);
    EXPECT_EQ (idle.master.bandCompressors[2].envelopeDb, -100.0f); // never called

    Rig active;
    // A tenth of a dB lower is enough to engage the compressor. Its reduction is published as a
    // positive number of dB, and bands left at their default threshold stay at 0.
    ASSERT_TRUE (active.proc.setValue ("master_band3_threshold", -1.1f));
    active.run (0.5, loud);
    EXPECT_GT (active.master.bandCompressors[2].envelopeDb, -1.1f);
    EXPECT_GT (active.master.bandGainReductionDb[2].load(), 1.0f);
    EXPECT_EQ (active.master.bandGainReductionDb[0].load(), 0.0f);
}

TEST (MasterDspChain, BandLevelAndOutputGain)
{
    Rig plain, raised;
    plain.master.soloBand = 2;
    raised.master.soloBand = 2;
    ASSERT_TRUE (raised.proc.setValue ("master_band3_level", 3.0f));
    ASSERT_TRUE (raised.proc.setValue ("master_band2_level", -3.0f)); // not heard while band 3 is soloed
    ASSERT_TRUE (raised.proc.setValue ("master_outputGain", 6.0f));
    // 3 dB of band level plus 6 dB of output gain. The input of 0.01 comes out near 0.028, far
    // below the limiter's ceiling, so the gains add up undisturbed.
    EXPECT_NEAR (raised.gainDb (1000.0, 0.01) - plain.gainDb (1000.0, 0.01), 9.0, 0.01);
}

TEST (MasterDspChain, SaturationCurves)
{
    // ((tanh((x + bias) d) - tanh(bias d)) / tanh(d) - x) * mix + x, worked in double.
    struct Case { int band; float x; float expected; };
    // Band 0 is lopsided: -1 goes to -1.248 but +1 to 0.746, because of its bias, and subtracting
    // tanh(bias d) keeps zero at zero. The other bands are symmetric, and dividing by tanh(d) maps
    // +1 and -1 onto themselves.
    for (const Case c : { Case { 0, -1.0f, -1.24751f }, Case { 0, -0.5f, -0.96513f }, Case { 0, -0.1f, -0.21938f },
                          Case { 0, 0.1f, 0.19617f }, Case { 0, 0.5f, 0.63468f }, Case { 0, 1.0f, 0.74568f },
                          Case { 1, -1.0f, -1.0f }, Case { 1, -0.5f, -0.75654f }, Case { 1, 0.1f, 0.18809f }, Case { 1, 1.0f, 1.0f },
                          Case { 2, -1.0f, -1.0f }, Case { 2, 0.5f, 0.72047f }, Case { 2, -0.1f, -0.17213f },
                          Case { 3, -0.5f, -0.97827f }, Case { 3, 0.1f, 0.42200f }, Case { 3, 1.0f, 1.0f },
                          Case { 0, 0.0f, 0.0f }, Case { 1, 0.0f, 0.0f }, Case { 2, 0.0f, 0.0f }, Case { 3, 0.0f, 0.0f } })
        EXPECT_NEAR (MasterDsp::saturate (c.band, c.x, 1.0f), c.expected, 2e-5f) << c.band << " " << c.x;

    // The third argument is the mix in the formula, a third of the amount named alongside. Band 1
    // takes 0.5 to 0.75654 at full mix, a change of 0.25654; 0.02 of that is 0.00513, giving
    // 0.505131.
    EXPECT_NEAR (MasterDsp::saturate (1, 0.5f, 0.02f), 0.505131f, 2e-6f); // amount 0.06
    EXPECT_NEAR (MasterDsp::saturate (1, 0.5f, 0.5f), 0.628271f, 2e-6f);  // amount 1.5
    // A mix of zero must return the input exactly, with no rounding left over.
    EXPECT_EQ (MasterDsp::saturate (2, 0.3f, 0.0f), 0.3f);
}

TEST (MasterDspChain, SaturationSwitchesOnAbovePointZeroFive)
{
    // Builds a fresh rig per amount, so no state carries over and outputs can be compared bit for
    // bit. The 300 Hz tone lies in band 2, whose saturation is being set.
    const auto run = [] (float amount) {
        Rig rig;
        rig.setRaw ("master_band2_sat", amount);
        std::vector<float> out;
        rig.run (0.2, sineAt (300.0, 0.7, 48000.0), [&] (long long, const juce::AudioBuffer<float>& o, int i) { out.push_back (o.getSample (0, i)); });
        return out;
    };
    const auto off = run (0.0f);
    // At 0.05 the stage is still bypassed: even the tiny mix this amount stands for would have
    // changed some samples.
    EXPECT_EQ (run (0.05f), off);
    EXPECT_NE (run (0.06f), off);
    const auto full = run (3.0f);
    EXPECT_NE (full, off);
    for (float v : full)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (MasterDspChain, LimiterNeverLetsASampleAboveItsCeiling)
{
    struct Case { double freq; double amp; bool crankEverything; };
    for (const Case c : { Case { 50.0, 2.0, false }, Case { 997.0, 2.0, false }, Case { 5000.0, 2.0, false },
                          Case { 997.0, 2.0, true }, Case { 80.0, 2.0, true }, Case { 12000.0, 8.0, true } })
    {
        // Square waves stress the limiter with sudden edges, and the low cut and band filters push
        // their peaks beyond the input level.
        Rig rig (48000.0, 256);
        if (c.crankEverything)
        {
            // Adds 24 dB at the output on top of 3 dB and full saturation in all four bands, so
            // the limiter has to take off far more than in the plain cases.
            rig.proc.setValue ("master_outputGain", 24.0f);
            for (int b = 1; b <= 4; ++b)
            {
                rig.proc.setValue ("master_band" + juce::String (b) + "_level", 3.0f);
                rig.proc.setValue ("master_band" + juce::String (b) + "_sat", 3.0f);
            }
        }
        float peak = 0.0f;
        rig.run (1.0, squareAt (c.freq, c.amp, 48000.0), [&] (long long, const juce::AudioBuffer<float>& o, int i) {
            peak = std::max ({ peak, std::abs (o.getSample (0, i)), std::abs (o.getSample (1, i)) });
        });
        // No tolerance: a single sample above the ceiling in either channel fails. The lower bound
        // below rules out a chain that passes by simply being too quiet.
        EXPECT_LE (peak, ceiling) << c.freq;
        EXPECT_GT (peak, 0.99f * ceiling) << c.freq; // and the limiter is what holds it
    }
}

TEST (MasterDspChain, NonFiniteInputIsDroppedAndDoesNotPoisonLaterBlocks)
{
    Rig rig (48000.0, 128);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    bool allFinite = true;
    float peak = 0.0f;
    // One sample in 997 is bad. As 997 is odd and blocks hold 128 samples, the bad sample falls on
    // a different place from block to block. Channels get different values: sample 13 is NaN on
    // the left and +infinity on the right, sample 1010 +infinity and -infinity.
    rig.run (0.5, [&] (long long i, int c) {
        if (i % 997 == 13)
            return bad[(i / 997 + c) % 3];
        return static_cast<float> (0.5 * std::sin (2.0 * pi * 440.0 * static_cast<double> (i) / 48000.0));
    }, [&] (long long, const juce::AudioBuffer<float>& o, int i) {
        for (int c = 0; c < 2; ++c)
        {
            allFinite = allFinite && std::isfinite (o.getSample (c, i));
            peak = std::max (peak, std::abs (o.getSample (c, i)));
        }
    });
    EXPECT_TRUE (allFinite);
    EXPECT_LE (peak, ceiling);
    // The meter integrates its input, so one bad sample let through would remain in the running
    // mean.
    EXPECT_TRUE (std::isfinite (rig.master.shortTermLufs.load()));

    // Afterwards clean audio plays normally again.
    EXPECT_NEAR (rig.gainDb (1000.0), -0.085, 0.05);
}

TEST (MasterDspChain, LoudnessOfTheMasterOutput)
{
    // -20 dBFS 997 Hz in both channels: chain -0.085 dB, weighting +0.446 dB, -0.691.
    Rig rig (48000.0, 512);
    // 30 s is ten times the meter's 3 s time constant. A sine's mean square lies 3.01 dB below its
    // squared peak, and summing two equal channels gives that back, so the sum starts from -20 dB.
    rig.run (30.0, sineAt (997.0, 0.1, 48000.0));
    EXPECT_NEAR (rig.master.shortTermLufs.load(), -20.330f, 0.06f);
}

TEST (MasterDspChain, SpectrumIsFedWithTheChannelMean)
{
    Rig rig (48000.0, 64);
    int transforms = 0;
    // 160 blocks of 64 samples: the first transform completes after 64 blocks (4096 samples),
    // later ones 32 blocks (2048 samples) apart, at blocks 96, 128 and 160.
    for (int block = 1; block <= 64 + 32 * 3; ++block)
    {
        // The right channel is the exact negative of the left, so their mean is exactly zero.
        rig.run (64.0 / 48000.0, [] (long long i, int c) { const float v = std::sin (0.1f * static_cast<float> (i)) * 0.3f; return c == 0 ? v : -v; });
        if (rig.master.analyzer.newDataReady.exchange (false))
        {
            ++transforms;
            EXPECT_TRUE (block == 64 || (block > 64 && (block - 64) % 32 == 0)) << block;
        }
    }
    EXPECT_EQ (transforms, 4);

    // Opposite channels cancel in the mean: the analyser hears exact silence.
    std::vector<float> spectrum (SpectrumAnalyzer::numBins);
    rig.master.analyzer.copySpectrum (spectrum.data());
    // Bins start at -100 and keep 0.8 of their distance to the -120 floor with each transform:
    // after four, 20 x 0.4096 = 8.192, so -111.808.
    for (float v : spectrum)
        ASSERT_NEAR (v, -120.0f + 20.0f * std::pow (0.8f, 4.0f), 1e-3f);
}

TEST (MasterDspChain, ZeroSampleBlockRepublishesAndChangesNothing)
{
    Rig rig (48000.0, 256);
    rig.proc.setValue ("master_band3_threshold", -30.0f);
    rig.run (1.0, sineAt (1000.0, 0.8, 48000.0));
    const float lufs = rig.master.shortTermLufs.load();
    const float reduction = rig.master.bandGainReductionDb[2].load();
    const int fifoIndex = rig.master.analyzer.fifoIndex;
    // The reduction has to be non-zero before the empty block, or finding it unchanged afterwards
    // would prove nothing.
    ASSERT_GT (reduction, 0.0f);

    rig.master.bandGainReductionDb[0] = 5.0f; // stale value of an idle band: republished as 0
    juce::AudioBuffer<float> empty (2, 0);
    rig.master.process (empty);

    EXPECT_EQ (rig.master.shortTermLufs.load(), lufs);
    EXPECT_EQ (rig.master.bandGainReductionDb[2].load(), reduction);
    EXPECT_EQ (rig.master.bandGainReductionDb[0].load(), 0.0f);
    EXPECT_EQ (rig.master.analyzer.fifoIndex, fifoIndex);
    // With no samples there is nothing to average or smooth over, and the limiter's envelope must
    // come through as an ordinary number.
    EXPECT_TRUE (std::isfinite (rig.master.limiter.envelope));
}

TEST (MasterDspChain, LargerBlocksThanPreparedAreWorkedInPieces)
{
    Rig pieces (48000.0, 64), whole (48000.0, 64);
    const auto sig = sineAt (700.0, 0.9, 48000.0);
    std::vector<float> a, b;
    // run cuts the 1000 samples into fifteen blocks of 64 and one of 40; the other rig gets them
    // in one call, although it was prepared for 64.
    pieces.run (1000.0 / 48000.0, sig, [&] (long long, const juce::AudioBuffer<float>& o, int i) { a.push_back (o.getSample (1, i)); });

    juce::AudioBuffer<float> big (2, 1000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            big.setSample (c, i, sig (i, c));
    whole.master.process (big);
    for (int i = 0; i < 1000; ++i)
        b.push_back (big.getSample (1, i));
    // Equality to the last bit means that the way audio is cut into blocks leaves no trace in
    // filter, envelope or gain state.
    EXPECT_EQ (a, b);
}

TEST (MasterDspChain, ChannelsBeyondThePreparedCountPassUntouched)
{
    Rig rig (48000.0, 128, 2);
    juce::AudioBuffer<float> b (3, 128);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 128; ++i)
            b.setSample (c, i, 2.0f);
    rig.master.process (b);
    // 2.0 lies far above the ceiling, so finding it intact shows the extra channel went around the
    // limiter too.
    EXPECT_EQ (b.getSample (2, 100), 2.0f);
    EXPECT_LE (std::abs (b.getSample (0, 100)), ceiling);

    // An unprepared master leaves audio alone.
    TestProcessor proc;
    // Constructed without prepare, so process has no filters or buffers set up and has to return
    // early.
    MasterDsp cold (proc.parameters);
    cold.process (b);
    EXPECT_EQ (b.getSample (2, 100), 2.0f);
}

TEST (MasterDspUserEq, PointSetBeforePrepareBoostsAfterIt)
{
    Rig flat;
    TestProcessor proc;
    MasterDsp boosted (proc.parameters);
    Rig rig; // reuse the measuring helper on a master whose point is set before prepare
    rig.master.setUserEqPoint (1, 2000.0f, 3.0f);
    rig.master.prepare ({ 48000.0, 512, 2 });
    // Peak filter, Q 0.7, +3 dB at 2 kHz, evaluated in double.
    EXPECT_NEAR (rig.gainDb (2000.0) - flat.gainDb (2000.0), 3.000, 0.01);
    // One octave to either side of the centre. Subtracting the flat rig removes the chain's own
    // response, and the upper side reads slightly less (1.385 against 1.417) because a digital
    // bell narrows towards half the sample rate.
    EXPECT_NEAR (rig.gainDb (1000.0) - flat.gainDb (1000.0), 1.417, 0.01);
    EXPECT_NEAR (rig.gainDb (4000.0) - flat.gainDb (4000.0), 1.385, 0.01);

    // Moving the point to 10 Hz or below keeps its filter; its new gain waits.
    rig.master.setUserEqPoint (1, 5.0f, 9.0f);
    // gainDb processes 1.5 s of audio, so the blocks had ample chance to pick up the new values
    // and still play the old bell.
    EXPECT_NEAR (rig.gainDb (2000.0) - flat.gainDb (2000.0), 3.000, 0.01);

    // Moved back above 10 Hz it takes the values given with it.
    rig.master.setUserEqPoint (1, 2000.0f, -3.0f);
    EXPECT_NEAR (rig.gainDb (2000.0) - flat.gainDb (2000.0), -3.000, 0.01);
}

TEST (MasterDspUserEq, NonFiniteGainCountsAsZeroAndFrequencyIsHeldBelowNyquist)
{
    for (const float gain : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() })
    {
        Rig flat, rig;
        rig.master.setUserEqPoint (0, 2000.0f, gain);
        // A bell of 0 dB passes its input through, so both rigs must agree almost exactly.
        EXPECT_NEAR (rig.gainDb (2000.0) - flat.gainDb (2000.0), 0.0, 0.001);
    }

    // 20 kHz at 32 kHz would be above half the sample rate: held at 15.68 kHz
    // (0.49 x 32 kHz), where the bell is stable (+0.620 dB at 15 kHz, double).
    Rig flat (32000.0), rig (32000.0);
    rig.master.setUserEqPoint (2, 20000.0f, 3.0f);
    EXPECT_NEAR (rig.gainDb (15000.0) - flat.gainDb (15000.0), 0.620, 0.01);
    // Far below the bell nothing may change; a filter that had gone unstable would show here as
    // well.
    EXPECT_NEAR (rig.gainDb (1000.0) - flat.gainDb (1000.0), 0.0, 0.05);
}

TEST (MasterDspUserEq, PreparationBuildsEveryPointFromItsStoredValues)
{
    Rig flat, rig;
    rig.master.setUserEqPoint (1, 2000.0f, 3.0f);
    EXPECT_NEAR (rig.gainDb (2000.0) - flat.gainDb (2000.0), 3.000, 0.01);

    // Below 10 Hz the blocks keep the old bell...
    rig.master.setUserEqPoint (1, 5.0f, 9.0f);
    EXPECT_NEAR (rig.gainDb (2000.0) - flat.gainDb (2000.0), 3.000, 0.01);

    // ...but a preparation builds the point from what it holds: a +9 dB, Q 0.7
    // bell at the 10 Hz floor, which leaves 2 kHz flat (+0.0005 dB) and lifts
    // 100 Hz by +0.216 dB (both evaluated in double).
    rig.master.prepare ({ 48000.0, 512, 2 });
    // The flat rig is prepared again too, so both start the comparison from the same state.
    flat.master.prepare ({ 48000.0, 512, 2 });
    EXPECT_NEAR (rig.gainDb (2000.0) - flat.gainDb (2000.0), 0.0, 0.01);
    EXPECT_NEAR (rig.gainDb (100.0) - flat.gainDb (100.0), 0.216, 0.01);
}

TEST (MasterDspChain, UnusableReportFrequenciesStayStable)
{
    Rig rig (44100.0, 512);
    // Two frequencies far above the 22.05 kHz limit, a number beyond the range of a double, and
    // text that is no number.
    rig.master.applyMixplanData ({ { "lowcut", "30000" }, { "mcut1", "1e9" }, { "crossover1", "1e999" }, { "crossover2", "nan" } });
    bool finite = true;
    rig.run (1.0, sineAt (440.0, 0.5, 44100.0), [&] (long long, const juce::AudioBuffer<float>& o, int i) {
        finite = finite && std::isfinite (o.getSample (0, i)) && std::abs (o.getSample (0, i)) <= ceiling;
    });
    EXPECT_TRUE (finite);
}

TEST (MasterDspChain, ProcessAllocatesNothingFromTheFirstBlockAfterPrepare)
{
    TestProcessor proc;
    MasterDsp m (proc.parameters);
    m.prepare ({ 48000.0, 512, 2 });
    proc.setValue ("master_band1_threshold", -30.0f);
    proc.setValue ("master_band4_sat", 2.0f);

    // The buffers get their memory before counting begins, so their own allocations do not show up
    // in the totals.
    juce::AudioBuffer<float> big (2, 2000), empty (2, 0);
    juce::AudioBuffer<float> block (2, 512);
    const juce::ScopedNoDenormals noDenormals;
    std::int64_t allocations = 0, frees = 0;
    long long pos = 0;

    for (int round = 0; round < 60; ++round)
    {
        // Writers on this thread between blocks (they may allocate; not counted).
        if (round % 7 == 3)
            m.applyMixplanData ({ { "crossover2", juce::String (400 + round) }, { "band2 ratio", "3:1" } });
        if (round % 5 == 1)
            m.setUserEqPoint (round % 3, 500.0f + 10.0f * static_cast<float> (round), 2.0f);
        // Steps through -1 to 4: all bands, the four real ones and one that does not exist.
        m.soloBand = round % 6 - 1;

        // Covers a full block, short ones, a single sample and an empty one; each tenth round uses
        // 2000 samples instead, more than the 512 prepared for.
        const int sizes[] = { 512, 64, 1, 0, 333 };
        auto& b = round % 10 == 9 ? big : block;
        const int n = round % 10 == 9 ? 2000 : sizes[round % 5];
        b.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, 0.8f * std::sin (0.05f * static_cast<float> (pos + i)));
        pos += n;

        // Opened right before process, so that resizing, filling and the writers above stay
        // uncounted. Round 0 counts too, since there is no warm-up block.
        const AllocationCounter::Scope scope;
        m.process (n == 0 ? empty : b);
        allocations += scope.count();
        frees += scope.frees();
    }
    // Ten rounds add up to 3487 samples, sixty to 20922, well past the 6144 needed for two
    // transforms.
    EXPECT_GT (pos, 4096 + 2048); // at least two transforms ran inside
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (frees, 0);
}

TEST (MasterDspChain, WritersOnAnotherThreadNeverDisturbTheAudio)
{
    Rig rig (48000.0, 128);
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        // The fixed seed repeats the sequence of values, though not their timing against the
        // audio.
        juce::Random r (7);
        while (! done.load())
        {
            rig.master.applyMixplanData ({ { "crossover1", juce::String (50 + r.nextInt (200)) },
                                           { "crossover2", juce::String (300 + r.nextInt (2000)) },
                                           { "lowcut", juce::String (10 + r.nextInt (60)) },
                                           { "band3 ratio", juce::String (1 + r.nextInt (8)) + ":1" },
                                           { "mcut1", juce::String (100 + r.nextInt (20000)) } });
            // Frequencies run from 20 Hz to about 30 kHz, beyond the 24 kHz limit, so the clamping
            // is exercised while audio runs. Gains span -6 to +6 dB.
            rig.master.setUserEqPoint (r.nextInt (3), 20.0f + r.nextFloat() * 30000.0f, r.nextFloat() * 12.0f - 6.0f);
            rig.master.soloBand = r.nextInt (6) - 1;
        }
    });
    // A plain bool will do, as the callback that writes it runs on this thread.
    bool ok = true;
    rig.run (2.0, sineAt (440.0, 1.5, 48000.0), [&] (long long, const juce::AudioBuffer<float>& o, int i) {
        ok = ok && std::isfinite (o.getSample (0, i)) && std::abs (o.getSample (0, i)) <= ceiling;
    });
    // Has to come before join, since the writer loops until it sees the flag. The join in turn
    // keeps rig and done alive for as long as the thread uses them by reference.
    done = true;
    writer.join();
    EXPECT_TRUE (ok);
}
} // namespace
