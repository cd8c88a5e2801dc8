#pragma once

// One naming scheme for every benchmark in this folder:
// - names are BM_<what is measured>_<operation> (BM_KeyFinder_PushSample,
//   BM_MasterDsp_Process, BM_WholeMix), arguments named where there are several;
// - ns_per_sample: mean wall time per audio sample (per sample frame for
//   stereo), in nanoseconds;
// - mean_block, p99_block, worst_block: a host block's time as a fraction of
//   that block's duration at the benchmark's sample rate (1 = all of it);
// - cpu_percent: mean cost as a percentage of one core running in real time.

#include <benchmark/benchmark.h>

#include <chrono>

// Wall time of a benchmark's loop, for ns_per_sample: start it right before
// the loop, read it right after.
class LoopClock
{
public:
    // Nanoseconds per sample for a loop that processed samplesPerIteration
    // samples in each of the state's iterations.
    double nsPerSample (const benchmark::State& state, int samplesPerIteration) const
    {
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        const double samples = (double) state.iterations() * samplesPerIteration;
        return samples > 0.0 ? elapsed.count() / samples : 0.0;
    }

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
