/*
 * Pins down how single samples and whole blocks are cleaned: NaNs, infinities and denormals become
 * zero, finite values beyond 100 either way are held at that bound, and the rest keep their exact
 * bits. The first test runs a table through the single-sample call, and the second checks that the
 * block call rewrites the buffers themselves.
 */
#include "dsp/SampleGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Limits = std::numeric_limits<float>;

// Comparing with == would accept -0.0 for 0.0 and so miss a sign left behind by an input such as
// -1.0e-40.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

TEST (SampleGuard, BadSamplesBecomeZeroHugeOnesAreHeldAndTheRestPassExactly)
{
    struct Row
    {
        float in, out;
    };

    const Row rows[] = {
        { Limits::quiet_NaN(), 0.0f },
        { -Limits::quiet_NaN(), 0.0f },
        { Limits::signaling_NaN(), 0.0f },
        { Limits::infinity(), 0.0f },
        { -Limits::infinity(), 0.0f },
        { 3.0e38f, 100.0f },
        { -3.0e38f, -100.0f },
        { Limits::max(), 100.0f },
        { 1.0e20f, 100.0f },
        { -100.5f, -100.0f },
        { 100.0f, 100.0f },                 // the bound itself (+40 dBFS) passes
        { 99.99f, 99.99f },
        { -1.0f, -1.0f },
        { 0.5f, 0.5f },
        { Limits::min(), Limits::min() },   // the smallest normal number passes
        { Limits::denorm_min(), 0.0f },
        { -1.0e-40f, 0.0f },
        { 0.0f, 0.0f },
    };

    for (const auto& r : rows)
        EXPECT_TRUE (sameBits (SampleGuard::clean (r.in), r.out)) << r.in << " gave " << SampleGuard::clean (r.in);
}

TEST (SampleGuard, CleansOnlyTheChannelsItIsGivenInPlace)
{
    std::vector<float> left { 0.25f, Limits::quiet_NaN(), 1.0e30f, -0.5f, 1.0e-41f };
    std::vector<float> right { Limits::infinity(), 0.75f, -1.0e30f, 0.125f, 2.0f };
    std::vector<float> third { Limits::quiet_NaN(), 1.0f, 1.0f, 1.0f, 1.0f };
    float* channels[] = { left.data(), right.data(), third.data() };

    // Three pointers are passed with a count of 2, so the NaN opening the third buffer must
    // survive.
    SampleGuard::cleanBlock (channels, 2, 5);

    EXPECT_EQ (left, (std::vector<float> { 0.25f, 0.0f, 100.0f, -0.5f, 0.0f }));
    EXPECT_EQ (right, (std::vector<float> { 0.0f, 0.75f, -100.0f, 0.125f, 2.0f }));
    EXPECT_TRUE (std::isnan (third[0]));
}
