#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if (defined (__SSE2__) || defined (_M_X64) || defined (_M_AMD64)) && JUCE_INTEL
 #include <xmmintrin.h>
#endif

#include <array>
#include <vector>

// The room's reverb: the framework's reverb (eight parallel feedback combs with
// damping and four series all-passes per channel, the right channel's lines a
// little longer) computed sample for sample with the same arithmetic, so its
// output is bit-identical to juce::Reverb's. It walks its delay lines with a
// compare instead of a division at every step, and on x86-64 (SSE2, part of
// the baseline) works stereo blocks four samples at a time between the lines'
// wraps, each vector lane doing exactly one comb's or one sample's scalar steps.
//
// Threads: setSampleRate and reset allocate or clear and run while no block is
// processed; setParameters, the process calls and getParameters run on the
// audio thread (or before processing starts) and never allocate.
class RoomReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    RoomReverb();

    const Parameters& getParameters() const noexcept { return parameters; }
    void setParameters (const Parameters& newParameters) noexcept;

    // Sizes the lines for the rate (allocates) and clears them.
    void setSampleRate (double sampleRate);
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

private:
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;

    struct Line
    {
        std::vector<float> buffer;
        int index = 0;

        void setSize (int size);
        void clear() noexcept;
    };

    struct Channel
    {
        std::array<Line, numCombs> combs;
        std::array<float, numCombs> combLast {};
        std::array<Line, numAllPasses> allPasses;

        float run (float input, float damp, float oneMinusDamp, float feedback) noexcept;
       #if (defined (__SSE2__) || defined (_M_X64) || defined (_M_AMD64)) && JUCE_INTEL
        __m128 runFour (int offset, __m128 input, const float* damp, const float* feedback) noexcept;
       #endif
    };

    int samplesBeforeAWrap (int wanted) const noexcept;
    void processStereoSamples (float* left, float* right, int numSamples) noexcept;
   #if (defined (__SSE2__) || defined (_M_X64) || defined (_M_AMD64)) && JUCE_INTEL
    void processStereoFours (float* left, float* right, int count) noexcept;
   #endif
    void updateDamping() noexcept;

    Parameters parameters;
    float gain = 0.015f;
    std::array<Channel, 2> channels;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
