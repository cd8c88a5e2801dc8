// Faster paths that must sound exactly like the plain ones: the linked
// filter against the framework's per-channel IIR filter, and the master's
// band split with its shared paths run once against the nine chains run one
// by one. Equality here is bit for bit.

#include "dsp/BandFilterChain.h"
#include "dsp/FilterDesign.h"
#include "dsp/LinkedIirFilter.h"
#include "dsp/MasterDsp.h"
#include "dsp/SettingsHandoff.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
using FrameworkFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

void fillNoise (juce::AudioBuffer<float>& b, juce::Random& random, float level)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * level);
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels, int samples)
{
    for (int c = 0; c < channels; ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) samples) != 0)
            return false;
    return true;
}

template <typename F>
void run (F& filter, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

struct LinkedCase
{
    const char* name;
    int channels;
    std::array<float, 6> first, second;  // designs before and after a change between blocks
};

class LinkedIirFilterIdentity : public ::testing::TestWithParam<LinkedCase> {};

// Block sizes that vary (odd, one sample, long) and a design change midway,
// with quiet stretches so the framework's snap of tiny memories to zero shows.
TEST_P (LinkedIirFilterIdentity, MatchesTheFrameworkFilterBitForBit)
{
    const auto& c = GetParam();
    const double fs = 48000.0;
    const juce::dsp::ProcessSpec spec { fs, 1024, (juce::uint32) c.channels };

    const auto makeCoefficients = [] (const std::array<float, 6>& v)
    {
        // A design with b2 = a2 = 0 stands for a first-order one (b0, b1, a0, a1).
        auto* set = v[2] == 0.0f && v[5] == 0.0f
                        ? new juce::dsp::IIR::Coefficients<float> (v[0], v[1], v[3], v[4])
                        : new juce::dsp::IIR::Coefficients<float> (v[0], v[1], v[2], v[3], v[4], v[5]);
        return juce::dsp::IIR::Coefficients<float>::Ptr (set);
    };

    FrameworkFilter reference (makeCoefficients (c.first));
    LinkedIirFilter linked (makeCoefficients (c.first));
    reference.prepare (spec);
    linked.prepare (spec);

    juce::Random random (11);
    const int sizes[] = { 64, 1, 333, 1024, 7, 512, 512, 100 };
    int blockIndex = 0;

    for (int size : sizes)
    {
        if (blockIndex == 4)
        {
            *reference.state = *makeCoefficients (c.second);
            *linked.state = *makeCoefficients (c.second);
        }

        juce::AudioBuffer<float> a (c.channels, size);
        fillNoise (a, random, blockIndex % 3 == 2 ? 1.0e-9f : 0.5f);
        juce::AudioBuffer<float> b (a);

        run (reference, a);
        run (linked, b);
        ASSERT_TRUE (bitIdentical (a, b, c.channels, size)) << "block " << blockIndex;
        ++blockIndex;
    }
}

// Coefficients as the designs give them (b0, b1, b2, a0, a1, a2).
INSTANTIATE_TEST_SUITE_P (
    Designs, LinkedIirFilterIdentity,
    ::testing::Values (
        LinkedCase { "stereoHighPassThenPeak", 2, FilterDesign::butterworthHighPass (48000.0, 100.0f),
                     FilterDesign::peak (48000.0, 2000.0f, 0.7f, 1.4f) },
        LinkedCase { "monoLowPass", 1, FilterDesign::butterworthLowPass (48000.0, 800.0f),
                     FilterDesign::butterworthLowPass (48000.0, 3000.0f) },
        LinkedCase { "threeChannelPeak", 3, FilterDesign::peak (48000.0, 60.0f, 5.0f, 0.5f),
                     FilterDesign::butterworthHighPass (48000.0, 30.0f) },
        // A bell at 0 dB passes its input unchanged once its memories are at
        // rest (the linked filter then skips it): first from rest, then after a
        // cut that leaves the memories ringing.
        LinkedCase { "flatBellFromRest", 2, FilterDesign::peak (48000.0, 1000.0f, 1.0f, 1.0f),
                     FilterDesign::peak (48000.0, 3000.0f, 4.0f, 1.0f) },
        LinkedCase { "cutThenFlatBell", 2, FilterDesign::peak (48000.0, 1000.0f, 1.0f, 0.5f),
                     FilterDesign::peak (48000.0, 1000.0f, 1.0f, 1.0f) },
        LinkedCase { "stereoFirstOrder", 2, { 0.2f, 0.2f, 0.0f, 1.0f, -0.6f, 0.0f },
                     { 0.3f, 0.3f, 0.0f, 1.0f, -0.4f, 0.0f } }),
    [] (const ::testing::TestParamInfo<LinkedCase>& info) { return std::string (info.param.name); });

TEST (LinkedIirFilterIdentity, AnOrderChangeClearsTheMemoriesAsTheFrameworkDoes)
{
    const juce::dsp::ProcessSpec spec { 48000.0, 256, 2 };
    FrameworkFilter reference (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
    LinkedIirFilter linked (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
    reference.prepare (spec);
    linked.prepare (spec);

    juce::Random random (5);
    for (int step = 0; step < 3; ++step)
    {
        if (step == 1)
        {
            *reference.state = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (48000.0, 1000.0f);
            *linked.state = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (48000.0, 1000.0f);
        }
        if (step == 2)
        {
            *reference.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (48000.0, 200.0f);
            *linked.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (48000.0, 200.0f);
        }

        juce::AudioBuffer<float> a (2, 256);
        fillNoise (a, random, 0.5f);
        juce::AudioBuffer<float> b (a);
        run (reference, a);
        run (linked, b);
        ASSERT_TRUE (bitIdentical (a, b, 2, 256)) << "step " << step;
    }
}

// Two filters run as one pass against the framework's filters one after the
// other, for every pairing of orders, a flat bell at rest among them, and a
// mono block (which takes the one-after-the-other way).
TEST (LinkedIirFilterIdentity, APairInOnePassMatchesTwoFrameworkFiltersInTurn)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto second = [] { return new Coefficients (0.9f, -1.7f, 0.85f, 1.0f, -1.75f, 0.8f); };
    const auto first = [] { return new Coefficients (0.25f, 0.25f, 1.0f, -0.5f); };
    const auto flat = [] { return new Coefficients (1.0f, -1.2f, 0.5f, 1.0f, -1.2f, 0.5f); };

    struct Pairing { std::function<Coefficients*()> a, b; int channels; };
    const Pairing pairings[] = { { second, second, 2 }, { second, first, 2 }, { first, second, 2 },
                                 { first, first, 2 }, { flat, second, 2 }, { second, flat, 2 }, { second, first, 1 } };

    for (size_t p = 0; p < std::size (pairings); ++p)
    {
        const auto& pairing = pairings[p];
        const juce::dsp::ProcessSpec spec { 48000.0, 1024, (juce::uint32) pairing.channels };
        FrameworkFilter refA (pairing.a()), refB (pairing.b());
        LinkedIirFilter a (pairing.a()), b (pairing.b());
        for (auto* f : { &refA, &refB })
            f->prepare (spec);
        a.prepare (spec);
        b.prepare (spec);

        juce::Random random ((juce::int64) p);
        for (int size : { 64, 1, 333, 1024, 0, 7 })
        {
            juce::AudioBuffer<float> x (pairing.channels, size);
            fillNoise (x, random, 0.5f);
            juce::AudioBuffer<float> y (x);

            run (refA, x);
            run (refB, x);
            LinkedIirFilter::processPair (a, b, y.getArrayOfWritePointers(), (size_t) pairing.channels, (size_t) size);
            ASSERT_TRUE (bitIdentical (x, y, pairing.channels, size)) << "pairing " << p << ", block of " << size;
        }
    }
}

// The master's bands against the nine chains of the band split, each run on
// its own copy of the low-cut signal, block after block and across a change of
// the crossovers. Thresholds, saturation and levels stay at their defaults, so
// each band buffer holds exactly its split.
TEST (MasterSharedBandPaths, BandsAreBitIdenticalToNineSeparateChains)
{
    const juce::ScopedNoDenormals noDenormals;
    const double fs = 48000.0;
    const int blockSize = 256;
    const juce::dsp::ProcessSpec spec { fs, (juce::uint32) blockSize, 2 };

    TestProcessor host;
    MasterDsp master (host.parameters);
    master.prepare (spec);

    LinkedIirFilter lowCut (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
    lowCut.prepare (spec);
    std::array<BandFilterChain, 9> chains;
    for (auto& chain : chains)
    {
        chain.init (0);
        chain.prepare (spec);
    }

    const auto design = [&] (const MasterSettings& s)
    {
        writeCoefficients (*lowCut.state, FilterDesign::butterworthHighPass (fs, s.lowCutFreq));
        const float x1 = s.crossoverFreq[0], x2 = s.crossoverFreq[1], x3 = s.crossoverFreq[2];
        chains[0].setAllLP (fs, x1); chains[1].setAllHP (fs, x1); chains[2].setAllLP (fs, x2);
        chains[3].setAllHP (fs, x1); chains[4].setAllHP (fs, x2); chains[5].setAllLP (fs, x3);
        chains[6].setAllHP (fs, x1); chains[7].setAllHP (fs, x2); chains[8].setAllHP (fs, x3);
    };
    design (master.getSettings());

    const int bandOf[9] = { 0, 1, 1, 2, 2, 2, 3, 3, 3 };
    juce::Random random (3);

    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
    {
        if (blockIndex == 20)
        {
            master.applyMixplanData ({ { "crossover1", "116.5" }, { "crossover2", "798.4" }, { "crossover3", "5472.6" } });
            design (master.getSettings());
        }

        juce::AudioBuffer<float> input (2, blockSize);
        fillNoise (input, random, 0.3f);
        juce::AudioBuffer<float> block (input);
        master.process (block);

        juce::AudioBuffer<float> low (input);
        run (lowCut, low);
        std::array<juce::AudioBuffer<float>, 4> bands { low, low, low, low };
        for (int chain = 0; chain < 9; ++chain)
            chains[(size_t) chain].process (bands[(size_t) bandOf[chain]]);

        for (int b = 0; b < 4; ++b)
            ASSERT_TRUE (bitIdentical (bands[(size_t) b], master.bandBuffers[(size_t) b], 2, blockSize))
                << "band " << b << ", block " << blockIndex;
    }
}
} // namespace
