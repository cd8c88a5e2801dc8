// The real-input transform against a direct DFT, and that running it
// allocates nothing.

#include "dsp/RealFft.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class RealFftSizes : public ::testing::TestWithParam<int> {};

TEST_P (RealFftSizes, BinsMatchADirectTransform)
{
    const int order = GetParam();
    RealFft fft (order);
    const int n = fft.getSize();
    ASSERT_EQ (n, 1 << order);

    juce::Random random (order);
    std::vector<double> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        x[(size_t) i] = random.nextDouble() * 2.0 - 1.0;
        fft.input()[i] = (float) x[(size_t) i];
    }

    fft.perform();

    // Every bin for small sizes, a spread of bins (both ends included) for large ones.
    std::vector<int> bins;
    for (int k = 0; k < n / 2; k += n <= 1024 ? 1 : 37)
        bins.push_back (k);
    bins.push_back (n / 2);

    for (int k : bins)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double phase = -2.0 * juce::MathConstants<double>::pi * (double) ((long long) k * i % n) / n;
            re += x[(size_t) i] * std::cos (phase);
            im += x[(size_t) i] * std::sin (phase);
        }

        const double tolerance = 2.0e-5 * std::sqrt ((double) n) * std::log2 ((double) n);
        EXPECT_NEAR (fft.output()[k].real(), re, tolerance) << "bin " << k;
        EXPECT_NEAR (fft.output()[k].imag(), im, tolerance) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Orders, RealFftSizes, ::testing::Values (4, 10, 12, 13));

TEST (RealFft, PerformingAllocatesAndFreesNothing)
{
    RealFft fft (13);
    for (int i = 0; i < fft.getSize(); ++i)
        fft.input()[i] = std::sin (0.01f * (float) i);

    AllocationCounter::Scope scope;
    for (int pass = 0; pass < 3; ++pass)
        fft.perform();

    EXPECT_EQ (scope.count(), 0);
    EXPECT_EQ (scope.frees(), 0);
}

TEST (RealFft, ManyAtOnceAndInAnyOrder)
{
    // Plans are made and destroyed under one lock; objects outliving each
    // other in any order keep working.
    auto a = std::make_unique<RealFft> (12);
    auto b = std::make_unique<RealFft> (13);
    a.reset();
    RealFft c (12);
    b->input()[0] = 1.0f;
    b->perform();
    EXPECT_FLOAT_EQ (b->output()[17].real(), 1.0f);
    EXPECT_FLOAT_EQ (b->output()[17].imag(), 0.0f);
}
} // namespace
