// Cost of the master chain on the audio thread at 48 kHz, stereo:
// - BM_MasterDsp_Process/<block>/<stages>: MasterDsp::process per sample, for 64-
//   and 512-sample blocks, with the band compressors and saturation idle (the
//   parameter defaults) or all running.
// - BM_MasterDsp_WorstBlock64: the one 64-sample block in 32 that also runs the
//   spectrum transform, as a fraction of the block's real-time budget
//   (64 / 48000 s = 1.333 ms).

#include "dsp/MasterDsp.h"
#include "plugin/ParameterLayout.h"

#include "BenchCounters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;

// A parameter tree needs a processor to live on; a graph is the framework's
// ready-made one and needs nothing else here.
struct Harness
{
    explicit Harness (int blockSize, bool allStages)
        : tree (graph, nullptr, "PARAMETERS", createBrevantParameterLayout()),
          master (std::make_unique<MasterDsp> (tree)),
          buffer (2, blockSize)
    {
        master->prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
        if (allStages)
            for (int b = 1; b <= 4; ++b)
            {
                tree.getRawParameterValue ("master_band" + juce::String (b) + "_threshold")->store (-30.0f);
                tree.getRawParameterValue ("master_band" + juce::String (b) + "_sat")->store (1.5f);
            }

        // Noise at about -12 dBFS, long enough to vary between blocks.
        juce::Random random (42);
        source.setSize (2, 48000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < source.getNumSamples(); ++i)
                source.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);
    }

    void nextBlock()
    {
        const int n = buffer.getNumSamples();
        if (readPos + n > source.getNumSamples())
            readPos = 0;
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, readPos, n);
        readPos += n;
        master->process (buffer);
    }

    juce::AudioProcessorGraph graph;
    juce::AudioProcessorValueTreeState tree;
    std::unique_ptr<MasterDsp> master;
    juce::AudioBuffer<float> buffer, source;
    int readPos = 0;
};

void BM_MasterDsp_Process (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int blockSize = static_cast<int> (state.range (0));
    Harness h (blockSize, state.range (1) != 0);

    const LoopClock clock;
    for (auto _ : state)
        h.nextBlock();

    state.counters["ns_per_sample"] = clock.nsPerSample (state, blockSize);
    state.SetLabel (state.range (1) != 0 ? "compressors and saturation running" : "parameter defaults");
}
BENCHMARK (BM_MasterDsp_Process)->ArgNames ({ "block", "stages" })->Args ({ 64, 0 })->Args ({ 64, 1 })->Args ({ 512, 0 })->Args ({ 512, 1 });

void BM_MasterDsp_WorstBlock64 (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr int blockSize = 64;
    Harness h (blockSize, state.range (0) != 0);
    const double budget = blockSize / sampleRate;
    double worst = 0.0, total = 0.0;
    int timed = 0;

    for (auto _ : state)
    {
        // Run to the block that carries the transform, and time only that one.
        h.master->analyzer.newDataReady.store (false);
        for (;;)
        {
            const auto start = std::chrono::steady_clock::now();
            h.nextBlock();
            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            if (h.master->analyzer.newDataReady.exchange (false))
            {
                state.SetIterationTime (seconds);
                worst = std::max (worst, seconds);
                total += seconds;
                ++timed;
                break;
            }
        }
    }

    state.counters["mean_block"] = timed > 0 ? total / timed / budget : 0.0;
    state.counters["worst_block"] = worst / budget;
    state.SetLabel (state.range (0) != 0 ? "compressors and saturation running" : "parameter defaults");
}
BENCHMARK (BM_MasterDsp_WorstBlock64)->ArgName ("stages")->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMicrosecond);
} // namespace
