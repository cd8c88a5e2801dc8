// Cost of the soft-knee compressor per sample, as the channel strips and the
// master bands run it: a stereo buffer that is its own detector, at 48 kHz.

#include "dsp/SoftKneeCompressor.h"

#include "BenchCounters.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

namespace
{
void fillNoise (juce::AudioBuffer<float>& b, juce::Random& random)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
}

void BM_SoftKneeCompressor_Process (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);

    SoftKneeCompressor compressor;
    compressor.sampleRate = 48000.0;
    compressor.thresholdDb = -20.0f;
    compressor.ratio = 4.0f;
    compressor.kneeDb = 6.0f;
    compressor.attackMs = 10.0f;
    compressor.releaseMs = 100.0f;

    // The block is refilled from fresh noise every time (a copy, a small part
    // of the cost), so the level never decays into denormals and the curve
    // keeps working in the knee and above.
    juce::Random random (42);
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillNoise (source, random);

    const LoopClock clock;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        compressor.processWithDetector (buffer, buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["ns_per_sample"] = clock.nsPerSample (state, blockSize);
}
} // namespace

BENCHMARK (BM_SoftKneeCompressor_Process)->Arg (64)->Arg (512);
