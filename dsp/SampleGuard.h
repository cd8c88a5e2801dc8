#pragma once

// The processor's entry pass over the host's samples, before the key finder
// and the active module hear them. A host can hand over anything: a buggy
// instrument earlier in the chain, a damaged file or a denormal-heavy bounce
// may deliver NaN, infinities, absurd magnitudes or denormals. One such sample
// fed to a filter, detector, delay or reverb would leave its state non-finite
// (or pinned at an overflow) for good, silencing the instance until it is
// reloaded.
//
// Audio thread only; no state, no allocation. Written with integer bit tests
// and min/max so that the compiler vectorises it and so that it keeps working
// even if the code is ever built with finite-math assumptions (which would
// remove an x != x test).

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace SampleGuard
{
// +40 dBFS. No real signal gets there: even a float mix driven far into
// overload stays well below it. It still leaves room for every honest
// overshoot (inter-sample peaks, hot busses, boosts upstream) to pass
// untouched. It is kept this low on purpose: squared it is 1e4, so no detector
// square, feedback sum or filter gain inside any module comes anywhere near
// float overflow, and a single outlier that is held here puts little enough
// energy into a reverb or delay that the tail has died away within the
// module's own decay.
constexpr float maxMagnitude = 100.0f;

// NaN and +-inf become 0 (there is no meaningful value to hold them at);
// denormals become 0 too, so the result does not depend on the caller's
// flush-to-zero mode; everything else is held to +-maxMagnitude.
inline float clean (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const std::int32_t magnitudeBits = bits & 0x7fffffff;

    // Normal numbers lie between the smallest normal (0x00800000) and
    // infinity (0x7f800000); above that is NaN, below zero or a denormal.
    const bool usable = magnitudeBits >= 0x00800000 && magnitudeBits < 0x7f800000;
    const float held = std::min (std::max (x, -maxMagnitude), maxMagnitude);
    return usable ? held : 0.0f;
}

// In place, over the first numChannels channels.
inline void cleanBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* const data = channels[c];

        for (int i = 0; i < numSamples; ++i)
            data[i] = clean (data[i]);
    }
}
} // namespace SampleGuard
