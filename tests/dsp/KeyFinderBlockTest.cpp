// Feeding the key finder a whole host block at a time must be the same as
// feeding it the channel mean sample by sample: same gate, same counts, the
// same chroma bit for bit, whatever the block sizes and channel counts.

#include "dsp/KeyFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct BlockCase
{
    int channels;
    int blockSize;
};

class KeyFinderBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P (KeyFinderBlocks, SameAsOneSampleAtATime)
{
    const auto c = GetParam();
    KeyFinder bySample, byBlock;
    for (auto* f : { &bySample, &byBlock })
    {
        f->prepare (48000.0);
        f->reset();
    }

    // A little over three analysis blocks, with a quiet stretch in the middle
    // so one block falls under the energy gate.
    const int total = 3 * KeyFinder::fftSize + 1000;
    std::vector<std::vector<float>> input ((size_t) std::max (c.channels, 1), std::vector<float> ((size_t) total));
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < total; ++i)
        {
            const double level = (i / KeyFinder::fftSize) == 1 ? 0.0001 : 0.3;
            input[(size_t) ch][(size_t) i] = (float) (level * std::sin (0.0577 * i * (ch + 1)) + 0.01 * ch);
        }

    for (int i = 0; i < total; ++i)
    {
        float sum = 0.0f;
        for (int ch = 0; ch < c.channels; ++ch)
            sum += input[(size_t) ch][(size_t) i];
        bySample.pushSample (sum / (c.channels >= 2 ? (float) c.channels : 1.0f));
    }

    for (int start = 0; start < total; start += c.blockSize)
    {
        const int n = std::min (c.blockSize, total - start);
        std::vector<const float*> pointers;
        for (int ch = 0; ch < c.channels; ++ch)
            pointers.push_back (input[(size_t) ch].data() + start);
        byBlock.pushBlock (pointers.data(), c.channels, n);
    }

    EXPECT_EQ (byBlock.blockCount.load(), bySample.blockCount.load());
    EXPECT_EQ (byBlock.hasSignal.load(), bySample.hasSignal.load());
    EXPECT_EQ (byBlock.getChroma(), bySample.getChroma());
}

INSTANTIATE_TEST_SUITE_P (Layouts, KeyFinderBlocks,
                          ::testing::Values (BlockCase { 2, 64 }, BlockCase { 2, 512 }, BlockCase { 1, 333 },
                                             BlockCase { 3, 8192 }, BlockCase { 2, 10000 }, BlockCase { 0, 100 }));
} // namespace
