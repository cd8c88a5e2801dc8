/*
 * Checks the crossover filter chain by its coefficients, by levels measured on sine waves and by
 * the memory it keeps between blocks. A chain here is two identical second-order sections in
 * series, which puts it 6 dB down at its corner frequency. The helpers build a tuned chain, fill a
 * buffer with a unit sine and measure the settled second half of the result. Processing overwrites
 * the buffer it is given, so tests that need the input again copy it first. The band tests run
 * several chains in series and add the outputs as signals.
 */
#include "dsp/BandFilterChain.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double fs = 48000.0;
constexpr double twoPi = 6.283185307179586;

// The arguments come in the opposite order to the struct's fields, which are rate, block size,
// channels. The casts are needed because brace initialisation refuses to narrow an int.
juce::dsp::ProcessSpec spec (int channels, int blockSize)
{
    return { fs, (juce::uint32) blockSize, (juce::uint32) channels };
}

// The order matters: init creates the stages, prepare sizes their state, and tuning replaces the
// zero coefficients that would otherwise give silence. blockSize must cover the longest buffer
// later handed to process; the default fits one second.
std::unique_ptr<BandFilterChain> makeChain (bool lowPass, float frequency, int channels = 1, int blockSize = 48000)
{
    auto chain = std::make_unique<BandFilterChain>();
    chain->init (0);
    chain->prepare (spec (channels, blockSize));
    if (lowPass)
        chain->setAllLP (fs, frequency);
    else
        chain->setAllHP (fs, frequency);
    return chain;
}

// Each channel gets the same unit-amplitude wave, starting at phase zero.
juce::AudioBuffer<float> sine (double frequency, int samples, int channels = 1)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, (float) std::sin (twoPi * frequency * i / fs));
    return b;
}

// Level of the last half second relative to a unit sine, in dB; the test
// frequencies divide 48 kHz evenly, so the window holds whole periods.
double tailLevelDb (const juce::AudioBuffer<float>& b)
{
    const int n = b.getNumSamples();
    double sum = 0.0;
    // Skipping the first half leaves out the filter's start-up transient. A longer buffer
    // therefore gives more settling time as well as a longer window.
    for (int i = n / 2; i < n; ++i)
        sum += (double) b.getSample (0, i) * b.getSample (0, i);
    // A unit sine has a mean square of 0.5, hence the last division. At half amplitude the mean
    // square is 0.125, and 0.125 / 0.5 = 0.25 gives -6.02 dB.
    return 10.0 * std::log10 (sum / (n - n / 2) / 0.5);
}

// JUCE stores a second-order section as b0, b1, b2, a1, a2 with a0 divided out. The stage index is
// not checked, so init must have run.
std::array<float, 5> coefficientsOf (const BandFilterChain& chain, size_t stage)
{
    const auto& c = chain.stages[stage].state->coefficients;
    return { c[0], c[1], c[2], c[3], c[4] };
}
} // namespace

TEST (BandFilterChain, InitGivesTwoSilentStages)
{
    BandFilterChain chain;
    EXPECT_TRUE (chain.stages.empty());
    chain.init (7);
    ASSERT_EQ (chain.stages.size(), 2u);
    // A second init must leave two stages, not append two more.
    chain.init (0);
    ASSERT_EQ (chain.stages.size(), 2u);
    for (size_t s = 0; s < 2; ++s)
        for (float v : coefficientsOf (chain, s))
            EXPECT_EQ (v, 0.0f);
}

TEST (BandFilterChain, UninitialisedChainLeavesAudioAlone)
{
    BandFilterChain chain;
    auto b = sine (1000.0, 256);
    // Sample 100 of 1 kHz is 2.083 periods in, where the sine is 0.5, so a chain that silenced the
    // buffer would be noticed.
    const auto before = b.getSample (0, 100);
    chain.process (b);
    EXPECT_EQ (b.getSample (0, 100), before);
}

TEST (BandFilterChain, CoefficientsMatchTheButterworthDesign)
{
    // Worked by hand from the bilinear transform (n = 1/tan(pi f / fs) for the
    // low-pass, tan(pi f / fs) for the high-pass, c = 1 / (1 + sqrt2 n + n^2)).
    auto low = makeChain (true, 1000.0f);
    const auto lp = coefficientsOf (*low, 1);
    // The numerator is c, 2c, c. Its sum, 0.0156645, equals 1 + a1 + a2, so the gain at DC is 1.
    // The tolerance is tighter than for a1 and a2 because these values are far smaller.
    EXPECT_NEAR (lp[0], 0.00391612666, 1.0e-7);
    EXPECT_NEAR (lp[1], 0.00783225332, 1.0e-7);
    EXPECT_NEAR (lp[2], 0.00391612666, 1.0e-7);
    EXPECT_NEAR (lp[3], -1.81534108, 2.0e-6);
    EXPECT_NEAR (lp[4], 0.83100559, 2.0e-6);

    auto high = makeChain (false, 100.0f);
    const auto hp = coefficientsOf (*high, 0);
    EXPECT_NEAR (hp[0], 0.99078670, 2.0e-6);
    EXPECT_NEAR (hp[1], -1.98157340, 2.0e-6);
    EXPECT_NEAR (hp[2], 0.99078670, 2.0e-6);
    EXPECT_NEAR (hp[3], -1.98148851, 2.0e-6);
    EXPECT_NEAR (hp[4], 0.98165828, 2.0e-6);

    EXPECT_EQ (coefficientsOf (*low, 0), coefficientsOf (*low, 1));
}

TEST (BandFilterChain, FrequencyIsHeldBetweenTenHertzAndNearlyHalfTheRate)
{
    struct Case { double rate; float given; float used; };
    // The upper limit is 0.49 times the rate: 21609 Hz at 44.1 kHz and 23520 Hz at 48 kHz. NaN
    // ends at the lower limit, infinity at the upper one.
    const Case cases[] = {
        { 48000.0, 5.0f, 10.0f },
        { 48000.0, 0.0f, 10.0f },
        { 48000.0, -300.0f, 10.0f },
        { 48000.0, std::nanf (""), 10.0f },
        { 44100.0, 30000.0f, 21609.0f },
        { 44100.0, 22050.0f, 21609.0f },
        { 48000.0, INFINITY, 23520.0f },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.given << " Hz at " << k.rate);
        for (bool lowPass : { true, false })
        {
            // No prepare is needed, since the rate is passed to the setter and only coefficients
            // are compared. Both chains run the same design, so the match can be exact.
            BandFilterChain given, used;
            given.init (0);
            used.init (0);
            if (lowPass)
            {
                given.setAllLP (k.rate, k.given);
                used.setAllLP (k.rate, k.used);
            }
            else
            {
                given.setAllHP (k.rate, k.given);
                used.setAllHP (k.rate, k.used);
            }
            EXPECT_EQ (coefficientsOf (given, 0), coefficientsOf (used, 0));
        }
    }
}

TEST (BandFilterChain, UnusableFrequenciesStillGiveFiniteOutput)
{
    for (float f : { 0.0f, -1000.0f, 24000.0f, 96000.0f, std::nanf ("") })
    {
        SCOPED_TRACE (f);
        for (bool lowPass : { true, false })
        {
            auto chain = makeChain (lowPass, f);
            auto b = sine (997.0, 48000);
            chain->process (b);
            for (int i = 0; i < b.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (b.getSample (0, i))) << "sample " << i;
            // Finite samples could still be growing, so the peak is bounded too; the input peaks
            // at 1.
            EXPECT_LT (b.getMagnitude (0, b.getNumSamples()), 2.0f);
        }
    }
}

TEST (BandFilterChain, EachChainIsSixDecibelsDownAtItsOwnFrequency)
{
    for (double f : { 100.0, 500.0, 1000.0, 4800.0 })
    {
        for (bool lowPass : { true, false })
        {
            SCOPED_TRACE (testing::Message() << (lowPass ? "low-pass " : "high-pass ") << f);
            auto chain = makeChain (lowPass, (float) f);
            auto b = sine (f, 48000);
            chain->process (b);
            // Each of the two sections is 3.01 dB down at the corner, which together halves the
            // amplitude.
            EXPECT_NEAR (tailLevelDb (b), -6.0206, 0.01);
        }
    }
}

TEST (BandFilterChain, FourBandSumHasItsDocumentedDip)
{
    // Crossovers 100 / 500 / 5000 Hz, bands built as the master builds them:
    // band 1 LP(x1); band 2 HP(x1) LP(x2); band 3 HP(x1) HP(x2) LP(x3);
    // band 4 HP(x1) HP(x2) HP(x3). The sum is not phase-compensated, so it
    // dips, most (about 0.47 dB) near 131 Hz. Expected levels worked out from
    // the analogue-matched transfer functions.
    struct Case { double frequency; double sumDb; double band3Db; };
    const Case cases[] = {
        { 100.0, -0.361, -61.96 },
        { 200.0, -0.313, -32.59 },
        { 1000.0, -0.072, -0.537 },
        { 4800.0, -0.002, -5.295 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.frequency);
        const float x1 = 100.0f, x2 = 500.0f, x3 = 5000.0f;
        auto input = sine (k.frequency, 96000);

        // Each band starts from its own copy of the input, and each filter in it is a fresh chain
        // with empty memory, prepared for the whole buffer.
        auto run = [&input] (std::initializer_list<std::pair<bool, float>> chainSpecs)
        {
            juce::AudioBuffer<float> b (input);
            for (const auto& [lowPass, f] : chainSpecs)
                makeChain (lowPass, f, 1, 96000)->process (b);
            return b;
        };

        const auto b1 = run ({ { true, x1 } });
        const auto b2 = run ({ { false, x1 }, { true, x2 } });
        const auto b3 = run ({ { false, x1 }, { false, x2 }, { true, x3 } });
        const auto b4 = run ({ { false, x1 }, { false, x2 }, { false, x3 } });

        juce::AudioBuffer<float> sum (b1);
        // Adding sample by sample keeps the phase between bands, which is what causes the dip;
        // adding levels would not show it.
        sum.addFrom (0, 0, b2, 0, 0, sum.getNumSamples());
        sum.addFrom (0, 0, b3, 0, 0, sum.getNumSamples());
        sum.addFrom (0, 0, b4, 0, 0, sum.getNumSamples());

        EXPECT_NEAR (tailLevelDb (sum), k.sumDb, 0.01);
        // Only the 100 Hz row, at -61.96 dB, is left out here.
        if (k.band3Db > -40.0)
        {
            EXPECT_NEAR (tailLevelDb (b3), k.band3Db, 0.1);
        }
    }
}

TEST (BandFilterChain, SumDipIsDeepestNearOneHundredThirtyHertz)
{
    // 131 Hz does not divide 48 kHz evenly, so measure over a long tail.
    auto input = sine (131.0, 4 * 48000);
    auto band = [&input] (std::initializer_list<std::pair<bool, float>> chainSpecs)
    {
        juce::AudioBuffer<float> b (input);
        for (const auto& [lowPass, f] : chainSpecs)
            makeChain (lowPass, f, 1, b.getNumSamples())->process (b);
        return b;
    };
    auto sum = band ({ { true, 100.0f } });
    for (auto b : { band ({ { false, 100.0f }, { true, 500.0f } }),
                    band ({ { false, 100.0f }, { false, 500.0f }, { true, 5000.0f } }),
                    band ({ { false, 100.0f }, { false, 500.0f }, { false, 5000.0f } }) })
        sum.addFrom (0, 0, b, 0, 0, sum.getNumSamples());

    // The measured half is 96000 samples, two seconds, which hold exactly 262 periods of 131 Hz.
    EXPECT_NEAR (tailLevelDb (sum), -0.474, 0.02);
}

TEST (BandFilterChain, RetuningKeepsTheFilterMemory)
{
    auto input = sine (100.0, 9600, 2);

    // Setting the same frequency again between blocks must change nothing.
    auto straight = makeChain (true, 1000.0f, 2, 4800);
    auto retuned = makeChain (true, 1000.0f, 2, 4800);
    juce::AudioBuffer<float> a (input), b (input);
    juce::AudioBuffer<float> firstA (2, 4800), secondA (2, 4800), firstB (2, 4800), secondB (2, 4800);
    for (int ch = 0; ch < 2; ++ch)
    {
        firstA.copyFrom (ch, 0, input, ch, 0, 4800);
        secondA.copyFrom (ch, 0, input, ch, 4800, 4800);
    }
    firstB.makeCopyOf (firstA);
    secondB.makeCopyOf (secondA);

    // Two calls on consecutive halves act as one continuous run, because the state carries over
    // from the first to the second.
    straight->process (firstA);
    straight->process (secondA);
    retuned->process (firstB);
    retuned->setAllLP (fs, 1000.0f);
    retuned->process (secondB);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ (secondA.getSample (ch, i), secondB.getSample (ch, i));

    // Moving the frequency carries on from the running state: the first
    // sample after the move stays on the passing 100 Hz wave (a cleared
    // filter would start near b0 * x, about 0.6 % of the input).
    auto moved = makeChain (true, 1000.0f, 2, 4800);
    // firstA and secondA now hold filtered output, so the raw halves are copied from the input
    // again.
    juce::AudioBuffer<float> first (firstA.getNumChannels(), 4800), second (2, 4800);
    for (int ch = 0; ch < 2; ++ch)
    {
        first.copyFrom (ch, 0, input, ch, 0, 4800);
        second.copyFrom (ch, 0, input, ch, 4800, 4800);
    }
    moved->process (first);
    moved->setAllLP (fs, 1200.0f);
    moved->process (second);

    // Expected values from a separate transposed direct-form model that keeps
    // its state and switches coefficients at sample 4800.
    const std::pair<int, double> expected[] = { { 0, -0.279800 }, { 1, -0.257765 }, { 2, -0.237136 }, { 60, 0.522055 } };
    for (const auto& [i, value] : expected)
    {
        EXPECT_NEAR (second.getSample (0, i), value, 1.0e-3) << "sample " << i;
        // Both channels had the same input, so a state lost in just one of them would show as a
        // difference.
        EXPECT_EQ (second.getSample (1, i), second.getSample (0, i));
    }
}

TEST (BandFilterChain, ExtraChannelsBeyondThePreparedOnesPassUntouched)
{
    auto chain = makeChain (true, 200.0f, 1, 512);
    auto b = sine (5000.0, 512, 2);
    // Sample 300 of 5 kHz is 31.25 periods in, a crest near 1. The same crest must nearly vanish
    // in the filtered channel.
    const float untouched = b.getSample (1, 300);
    chain->process (b);
    EXPECT_EQ (b.getSample (1, 300), untouched);
    EXPECT_LT (std::abs (b.getSample (0, 300)), 0.01f);
}

TEST (BandFilterChain, RetuningAndProcessingAllocateNothing)
{
    auto chain = makeChain (false, 100.0f, 2, 512);
    auto b = sine (440.0, 512, 2);

    // Counting starts once the chain and buffer exist, so their own allocations stay out of it.
    const AllocationCounter::Scope scope;
    for (int block = 0; block < 8; ++block)
    {
        // Switching between high-pass and low-pass on one chain must reuse the coefficient
        // storage, as must moving the corner from 100 up to 170 Hz.
        chain->setAllHP (fs, 100.0f + 10.0f * (float) block);
        chain->process (b);
        chain->setAllLP (fs, 3000.0f);
        chain->process (b);
    }
    EXPECT_EQ (scope.count(), 0);
    EXPECT_EQ (scope.frees(), 0);
}
