// Cost of the processor's entry pass per sample: a stereo block of ordinary
// audio with an occasional bad sample, cleaned in place as processBlock does
// it before anything else hears the block.

#include "dsp/SampleGuard.h"

#include "BenchCounters.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

namespace
{
void fillSignal (juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, 0.5f * std::sin (0.01f * (float) i * (float) (c + 1)));
}

void BM_SampleGuard_CleanBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    constexpr int channels = 2;

    // A fresh copy every time, so every pass meets the bad samples again (the
    // copy is a small part of the cost).
    juce::AudioBuffer<float> source (channels, blockSize), buffer (channels, blockSize);
    fillSignal (source);

    source.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    source.setSample (1, blockSize / 2, 3.0e38f);

    const LoopClock clock;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        SampleGuard::cleanBlock (buffer.getArrayOfWritePointers(), channels, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Per sample frame (both channels).
    state.counters["ns_per_sample"] = clock.nsPerSample (state, blockSize);
}

// The copy alone, to subtract from the figure above.
void BM_SampleGuard_CopyOnly (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillSignal (source);

    const LoopClock clock;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["ns_per_sample"] = clock.nsPerSample (state, blockSize);
}
} // namespace

BENCHMARK (BM_SampleGuard_CleanBlock)->ArgName ("block")->Arg (64)->Arg (512);
BENCHMARK (BM_SampleGuard_CopyOnly)->ArgName ("block")->Arg (64)->Arg (512);
