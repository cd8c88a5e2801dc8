// Cost of the key finder on the audio thread.
//
// Almost every sample only lands in the block being collected; once every
// 8192 samples the whole analysis runs inside one host block. The worst block
// is what a host with small buffers feels, so it is timed on its own and set
// against the duration of a 64-sample block at 48 kHz.

#include "dsp/KeyFinder.h"

#include "BenchCounters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 64;
constexpr double hostBlockSeconds = hostBlock / sampleRate;  // 1.33 ms

std::vector<float> musicBlock()
{
    // An A minor triad: keeps every block above the energy gate.
    std::vector<float> samples ((size_t) KeyFinder::fftSize);
    const double freqs[] = { 220.0, 261.6256, 329.6276 };

    for (size_t i = 0; i < samples.size(); ++i)
    {
        double x = 0.0;
        for (double f : freqs)
            x += 0.1 * std::sin (2.0 * 3.141592653589793 * f * (double) i / sampleRate);
        samples[i] = (float) x;
    }

    return samples;
}

std::unique_ptr<KeyFinder> warmedUpFinder (const std::vector<float>& block)
{
    auto finder = std::make_unique<KeyFinder>();
    finder->prepare (sampleRate);
    finder->reset();

    // Past the first estimate, so that every analysis also estimates and votes.
    for (int b = 0; b < KeyFinder::estimatesStartAtBlock + 2; ++b)
        for (float x : block)
            finder->pushSample (x);

    return finder;
}

// Times only the host block whose last sample completes an analysis block.
// Besides the mean, the 99th percentile and the worst block are reported as
// fractions of a 64-sample block's duration; the worst one includes whatever
// the scheduler did to this process, so read it beside the percentile.
void timeAnalysisBlocks (benchmark::State& state, const std::vector<float>& block)
{
    auto finder = warmedUpFinder (block);
    const int lead = KeyFinder::fftSize - hostBlock;
    std::vector<double> times;
    times.reserve (1 << 16);

    for (auto _ : state)
    {
        for (int i = 0; i < lead; ++i)
            finder->pushSample (block[(size_t) i]);

        const auto start = std::chrono::steady_clock::now();

        for (int i = lead; i < KeyFinder::fftSize; ++i)
            finder->pushSample (block[(size_t) i]);

        benchmark::DoNotOptimize (finder->detectedKey.load());
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        state.SetIterationTime (elapsed.count());
        times.push_back (elapsed.count());
    }

    if (times.empty())
        return;

    double total = 0.0;
    for (double t : times)
        total += t;

    std::sort (times.begin(), times.end());
    const auto percentile = [&times] (double p) { return times[(size_t) (p * (double) (times.size() - 1))]; };

    state.counters["mean_block"] = total / (double) times.size() / hostBlockSeconds;
    state.counters["p99_block"] = percentile (0.99) / hostBlockSeconds;
    state.counters["worst_block"] = times.back() / hostBlockSeconds;
}

void BM_KeyFinder_AnalysisBlock (benchmark::State& state)
{
    timeAnalysisBlocks (state, musicBlock());
}

void BM_KeyFinder_SilentAnalysisBlock (benchmark::State& state)
{
    timeAnalysisBlocks (state, std::vector<float> ((size_t) KeyFinder::fftSize, 0.0f));
}

// The average over every sample, analysis included.
void BM_KeyFinder_PushSample (benchmark::State& state)
{
    const auto block = musicBlock();
    auto finder = warmedUpFinder (block);
    size_t position = 0;

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        for (int i = 0; i < hostBlock; ++i)
            finder->pushSample (block[position + (size_t) i]);

        position += hostBlock;
        if (position >= block.size())
            position = 0;

        benchmark::DoNotOptimize (finder->detectedKey.load());
    }

    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed (state.iterations() * hostBlock);

    if (state.iterations() > 0)
        state.counters["ns_per_sample"] = elapsed.count() / (double) (state.iterations() * hostBlock);
}

// The same through pushBlock, as the processor feeds it: a stereo host block
// at a time, the channel mean taken inside.
void BM_KeyFinder_PushBlock (benchmark::State& state)
{
    const auto block = musicBlock();
    auto finder = warmedUpFinder (block);
    size_t position = 0;
    const LoopClock clock;

    for (auto _ : state)
    {
        const float* channels[] = { block.data() + position, block.data() + position };
        finder->pushBlock (channels, 2, hostBlock);

        position += hostBlock;
        if (position >= block.size())
            position = 0;

        benchmark::DoNotOptimize (finder->detectedKey.load());
    }

    state.counters["ns_per_sample"] = clock.nsPerSample (state, hostBlock);
}
} // namespace

BENCHMARK (BM_KeyFinder_AnalysisBlock)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_KeyFinder_SilentAnalysisBlock)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_KeyFinder_PushSample)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_KeyFinder_PushBlock)->Unit (benchmark::kMicrosecond);
