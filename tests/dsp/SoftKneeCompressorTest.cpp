#include "dsp/SoftKneeCompressor.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

float gainForReduction (double reductionDb) { return (float) std::pow (10.0, -reductionDb / 20.0); }

struct CurveCase
{
    float threshold, ratio, knee, level;
    double expectedReduction;   // worked out by hand from the three-piece curve
};

// o = level - threshold; below 2o < -W nothing, inside 2|o| <= W the quadratic
// (o + W/2)^2 (1 - 1/R) / (2W), above that o (1 - 1/R).
const CurveCase curveCases[] = {
    // hard knee, threshold -20, ratio 2
    { -20.0f, 2.0f, 0.0f, -24.0f, 0.0 },
    { -20.0f, 2.0f, 0.0f, -20.0f, 0.0 },
    { -20.0f, 2.0f, 0.0f, -18.0f, 1.0 },
    { -20.0f, 2.0f, 0.0f, -10.0f, 5.0 },
    { -20.0f, 2.0f, 0.0f, 0.0f, 10.0 },
    { -20.0f, 2.0f, 0.0f, 6.0f, 13.0 },
    // soft knee 6 dB, threshold -20, ratio 4
    { -20.0f, 4.0f, 6.0f, -24.0f, 0.0 },
    { -20.0f, 4.0f, 6.0f, -23.0f, 0.0 },          // lower knee edge
    { -20.0f, 4.0f, 6.0f, -22.0f, 0.0625 },       // (1)^2 * 0.75 / 12
    { -20.0f, 4.0f, 6.0f, -20.0f, 0.5625 },       // (3)^2 * 0.75 / 12
    { -20.0f, 4.0f, 6.0f, -17.0f, 2.25 },         // upper knee edge, meets the line
    { -20.0f, 4.0f, 6.0f, -16.0f, 3.0 },
    { -20.0f, 4.0f, 6.0f, 0.0f, 15.0 },
    // the report's soft 1.6:1, threshold -30
    { -30.0f, 1.6f, 6.0f, -24.0f, 2.25 },
    { -30.0f, 1.6f, 6.0f, -30.0f, 0.28125 },      // (3)^2 * 0.375 / 12
    { -30.0f, 1.6f, 6.0f, -10.0f, 7.5 },
    // wide knee 12 dB, threshold -10, ratio 8
    { -10.0f, 8.0f, 12.0f, -16.0f, 0.0 },
    { -10.0f, 8.0f, 12.0f, -13.0f, 0.328125 },    // (3)^2 * 0.875 / 24
    { -10.0f, 8.0f, 12.0f, -10.0f, 1.3125 },      // (6)^2 * 0.875 / 24
    { -10.0f, 8.0f, 12.0f, -4.0f, 5.25 },
    { -10.0f, 8.0f, 12.0f, 0.0f, 8.75 },
    // barely compressing and not compressing at all
    { -20.0f, 1.01f, 0.0f, 0.0f, 0.19801980 },
    { -20.0f, 1.0f, 6.0f, 0.0f, 0.0 },
    { -20.0f, 1.0f, 0.0f, -20.0f, 0.0 },
};

SoftKneeCompressor makeCompressor (float threshold, float ratio, float knee, float attackMs = 10.0f,
                                   float releaseMs = 100.0f)
{
    SoftKneeCompressor c;
    c.sampleRate = 48000.0;
    c.thresholdDb = threshold;
    c.ratio = ratio;
    c.kneeDb = knee;
    c.attackMs = attackMs;
    c.releaseMs = releaseMs;
    return c;
}
} // namespace

TEST (SoftKneeCompressor, DefaultsAreTheDocumentedOnes)
{
    const SoftKneeCompressor c;
    EXPECT_EQ (c.sampleRate, 44100.0);
    EXPECT_EQ (c.thresholdDb, -20.0f);
    EXPECT_EQ (c.ratio, 2.0f);
    EXPECT_EQ (c.attackMs, 10.0f);
    EXPECT_EQ (c.releaseMs, 100.0f);
    EXPECT_EQ (c.kneeDb, 0.0f);
    EXPECT_FALSE (c.autoMakeup);
    EXPECT_EQ (c.envelopeDb, -100.0f);
    EXPECT_EQ (c.gainReductionDb.load(), 0.0f);
}

TEST (SoftKneeCompressor, StaticCurveMatchesHandValues)
{
    for (const auto& k : curveCases)
    {
        SCOPED_TRACE (testing::Message() << "T " << k.threshold << " R " << k.ratio << " W " << k.knee
                                         << " x " << k.level);
        auto c = makeCompressor (k.threshold, k.ratio, k.knee);
        EXPECT_NEAR (c.staticReduction (k.level), k.expectedReduction, 1.0e-4);
    }
}

TEST (SoftKneeCompressor, SteadyDetectorAtTheEnvelopeAppliesTheCurve)
{
    // With the envelope already at the detector's level it stays there, so one
    // processed sample shows the curve through the whole processing path.
    for (const auto& k : curveCases)
    {
        SCOPED_TRACE (testing::Message() << "T " << k.threshold << " R " << k.ratio << " W " << k.knee
                                         << " x " << k.level);
        auto c = makeCompressor (k.threshold, k.ratio, k.knee);
        const float peak = (float) std::pow (10.0, k.level / 20.0);
        c.envelopeDb = 20.0f * std::log10 (peak);

        auto detector = constantBuffer (1, 1, peak);
        auto output = constantBuffer (2, 1, 1.0f);
        c.processWithDetector (detector, output);

        EXPECT_NEAR (c.envelopeDb, k.level, 1.0e-4);
        EXPECT_NEAR (c.gainReductionDb.load(), k.expectedReduction, 1.0e-3);
        EXPECT_NEAR (output.getSample (0, 0), gainForReduction (k.expectedReduction), 1.0e-4);
        EXPECT_EQ (output.getSample (1, 0), output.getSample (0, 0));
    }
}

TEST (SoftKneeCompressor, AttackOnAFullScaleStepStartsAfterTheEnvelopeCrossesTheThreshold)
{
    // Detector at 0 dB from an envelope of -100 dB with a 10 ms attack at
    // 48 kHz: E(n) = -100 exp(-n / 480) crosses -20 dB after 480 ln 5 = 772.5
    // samples, so samples 0..771 pass untouched and sample 772 is the first
    // one turned down.
    auto c = makeCompressor (-20.0f, 2.0f, 0.0f);
    auto detector = constantBuffer (1, 5280, 1.0f);
    auto output = constantBuffer (1, 5280, 1.0f);
    c.processWithDetector (detector, output);

    for (int i = 0; i < 772; ++i)
        ASSERT_EQ (output.getSample (0, i), 1.0f) << "sample " << i;
    EXPECT_LT (output.getSample (0, 772), 1.0f);

    // After 480 samples (one time constant) E = -36.79 dB: still no reduction.
    // After 5280 samples (11 time constants) E = -0.00167 dB, reduction 9.99916 dB.
    EXPECT_NEAR (c.envelopeDb, -0.00167, 2.0e-4);
    EXPECT_NEAR (c.gainReductionDb.load(), 9.99916, 2.0e-4);
    EXPECT_NEAR (output.getSample (0, 5279), 0.316258, 2.0e-5);
}

TEST (SoftKneeCompressor, ReleaseOnSilenceFollowsTheReleaseTime)
{
    auto c = makeCompressor (-20.0f, 2.0f, 0.0f);
    auto loud = constantBuffer (1, 5280, 1.0f);
    auto scratch = constantBuffer (1, 5280, 1.0f);
    c.processWithDetector (loud, scratch);

    // Silent detector, unity output: the output shows the gain directly.
    // E(n) = -100 + (E0 + 100) exp(-n / 4800) with E0 = -0.00167 dB.
    auto silent = constantBuffer (1, 4800, 0.0f);
    auto output = constantBuffer (1, 4800, 1.0f);
    c.processWithDetector (silent, output);

    EXPECT_NEAR (output.getSample (0, 479), 0.546946, 1.0e-4);    // E -9.518 dB, r 5.241 dB
    EXPECT_NEAR (output.getSample (0, 999), 0.933669, 1.0e-4);    // E -18.808 dB, r 0.596 dB
    for (int i = 1100; i < 4800; ++i)
        ASSERT_EQ (output.getSample (0, i), 1.0f) << "sample " << i;
    EXPECT_NEAR (c.envelopeDb, -63.2127, 3.0e-3);   // single-precision steps drift a little
    EXPECT_EQ (c.gainReductionDb.load(), 0.0f);
}

TEST (SoftKneeCompressor, SquareDetectorActsLikeDc)
{
    // Only magnitudes matter: a +-1 square drives the envelope like DC 1.0.
    auto a = makeCompressor (-20.0f, 2.0f, 0.0f);
    auto b = makeCompressor (-20.0f, 2.0f, 0.0f);
    auto dc = constantBuffer (1, 2000, 1.0f);
    auto square = constantBuffer (1, 2000, 1.0f);
    for (int i = 1; i < 2000; i += 2)
        square.setSample (0, i, -1.0f);

    auto outA = constantBuffer (1, 2000, 1.0f);
    auto outB = constantBuffer (1, 2000, 1.0f);
    a.processWithDetector (dc, outA);
    b.processWithDetector (square, outB);

    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (outA.getSample (0, i), outB.getSample (0, i));
}

TEST (SoftKneeCompressor, ChannelsAreLinkedOnTheLoudestDetectorChannel)
{
    auto single = makeCompressor (-20.0f, 4.0f, 6.0f);
    auto dual = makeCompressor (-20.0f, 4.0f, 6.0f);
    auto wide = makeCompressor (-20.0f, 4.0f, 6.0f);

    auto detectorOne = constantBuffer (1, 1500, 1.0f);
    auto detectorTwo = constantBuffer (2, 1500, 1.0f);
    juce::FloatVectorOperations::fill (detectorTwo.getWritePointer (0), 0.1f, 1500);
    auto detectorThree = constantBuffer (3, 1500, 0.0f);
    juce::FloatVectorOperations::fill (detectorThree.getWritePointer (2), -1.0f, 1500);

    auto outOne = constantBuffer (2, 1500, 0.5f);
    auto outTwo = constantBuffer (2, 1500, 0.5f);
    auto outThree = constantBuffer (1, 1500, 0.5f);

    single.processWithDetector (detectorOne, outOne);
    dual.processWithDetector (detectorTwo, outTwo);
    wide.processWithDetector (detectorThree, outThree);

    EXPECT_LT (outOne.getSample (0, 1499), 0.5f);
    for (int i = 0; i < 1500; ++i)
    {
        // A one-channel detector scales both output channels alike.
        ASSERT_EQ (outOne.getSample (0, i), outOne.getSample (1, i));
        // Two detector channels {0.1, 1.0} act like one channel of 1.0.
        ASSERT_EQ (outTwo.getSample (0, i), outOne.getSample (0, i));
        ASSERT_EQ (outTwo.getSample (1, i), outOne.getSample (1, i));
        // Every detector channel is measured, even beyond the output's.
        ASSERT_EQ (outThree.getSample (0, i), outOne.getSample (0, i));
    }
}

TEST (SoftKneeCompressor, SameBufferAsDetectorEqualsACopy)
{
    juce::AudioBuffer<float> signal (2, 3000);
    for (int i = 0; i < 3000; ++i)
    {
        signal.setSample (0, i, 0.9f * std::sin (0.013f * (float) i));
        signal.setSample (1, i, 0.6f * std::cos (0.029f * (float) i));
    }

    auto inPlace = makeCompressor (-30.0f, 4.0f, 6.0f, 1.0f, 50.0f);
    auto copied = makeCompressor (-30.0f, 4.0f, 6.0f, 1.0f, 50.0f);

    juce::AudioBuffer<float> a (signal);
    juce::AudioBuffer<float> b (signal);
    const juce::AudioBuffer<float> detector (signal);

    inPlace.processWithDetector (a, a);
    copied.processWithDetector (detector, b);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
    EXPECT_EQ (inPlace.envelopeDb, copied.envelopeDb);
}

TEST (SoftKneeCompressor, EarlyReturnsChangeNothing)
{
    struct Case { const char* what; int detectorChannels, detectorSamples, outputChannels, outputSamples; };
    const Case cases[] = {
        { "detector shorter than output", 1, 10, 1, 11 },
        { "detector without channels", 0, 64, 2, 64 },
        { "output without samples", 1, 64, 2, 0 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        auto c = makeCompressor (-40.0f, 10.0f, 0.0f, 0.1f, 1.0f);
        c.gainReductionDb = 3.5f;   // a value the call would overwrite
        auto detector = constantBuffer (k.detectorChannels, k.detectorSamples, 1.0f);
        auto output = constantBuffer (k.outputChannels, k.outputSamples, 0.25f);

        c.processWithDetector (detector, output);

        EXPECT_EQ (c.envelopeDb, -100.0f);
        EXPECT_EQ (c.gainReductionDb.load(), 3.5f);
        for (int ch = 0; ch < k.outputChannels; ++ch)
            for (int i = 0; i < k.outputSamples; ++i)
                ASSERT_EQ (output.getSample (ch, i), 0.25f);
    }
}

TEST (SoftKneeCompressor, HugeReductionMutes)
{
    // +20 dB detector, threshold -100, ratio 1000: r = 120 * 0.999 = 119.88 dB,
    // beyond the -100 dB floor, so the output is exactly silent.
    auto c = makeCompressor (-100.0f, 1000.0f, 0.0f, 0.1f, 100.0f);
    auto detector = constantBuffer (1, 4800, 10.0f);
    auto output = constantBuffer (1, 4800, 1.0f);
    c.processWithDetector (detector, output);

    EXPECT_NEAR (c.gainReductionDb.load(), 119.88, 1.0e-2);
    EXPECT_EQ (output.getSample (0, 4799), 0.0f);
}

TEST (SoftKneeCompressor, AutoMakeupAddsTheFullScaleReduction)
{
    // Make-up is r(0 dB) = 20 * (1 - 1/2) = 10 dB; a silent detector applies no
    // reduction, so the output rises by 10 dB.
    auto c = makeCompressor (-20.0f, 2.0f, 0.0f);
    c.autoMakeup = true;
    auto detector = constantBuffer (1, 16, 0.0f);
    auto output = constantBuffer (1, 16, 0.1f);
    c.processWithDetector (detector, output);

    EXPECT_NEAR (output.getSample (0, 15), 0.1f * 3.16227766f, 1.0e-5);
}

TEST (SoftKneeCompressor, SilenceKeepsTheEnvelopeAtTheFloor)
{
    auto c = makeCompressor (-20.0f, 2.0f, 0.0f);
    auto detector = constantBuffer (2, 512, 0.0f);
    auto output = constantBuffer (2, 512, 0.7f);
    c.processWithDetector (detector, output);

    EXPECT_EQ (c.envelopeDb, -100.0f);
    EXPECT_EQ (c.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (output.getSample (1, 511), 0.7f);
}

TEST (SoftKneeCompressor, ProcessingAllocatesNothing)
{
    auto c = makeCompressor (-20.0f, 4.0f, 6.0f);
    auto detector = constantBuffer (2, 512, 0.8f);
    auto output = constantBuffer (2, 512, 0.8f);

    const AllocationCounter::Scope scope;
    c.processWithDetector (detector, output);
    c.processWithDetector (output, output);
    EXPECT_EQ (scope.count(), 0);
    EXPECT_EQ (scope.frees(), 0);
}

TEST (SoftKneeCompressor, CopiesCarryEveryField)
{
    auto c = makeCompressor (-12.0f, 3.0f, 6.0f, 5.0f, 250.0f);
    c.envelopeDb = -7.0f;
    c.gainReductionDb = 2.5f;
    c.autoMakeup = true;

    SoftKneeCompressor copy (c);
    SoftKneeCompressor assigned;
    assigned = c;

    for (const SoftKneeCompressor* x : { &copy, &assigned })
    {
        EXPECT_EQ (x->sampleRate, 48000.0);
        EXPECT_EQ (x->thresholdDb, -12.0f);
        EXPECT_EQ (x->ratio, 3.0f);
        EXPECT_EQ (x->kneeDb, 6.0f);
        EXPECT_EQ (x->attackMs, 5.0f);
        EXPECT_EQ (x->releaseMs, 250.0f);
        EXPECT_TRUE (x->autoMakeup);
        EXPECT_EQ (x->envelopeDb, -7.0f);
        EXPECT_EQ (x->gainReductionDb.load(), 2.5f);
    }
}
