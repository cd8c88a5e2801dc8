#include "engine/MixplanEngine.h"

#include <benchmark/benchmark.h>

// One whole report, as the processor produces it when a song is applied or a
// state is restored.
static void BM_MixplanEngine_GenerateReport (benchmark::State& state)
{
    const MixplanEngine::Inputs song { 97.3, 432, 6, true };

    for (auto _ : state)
    {
        auto text = MixplanEngine::generate (song);
        benchmark::DoNotOptimize (text.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MixplanEngine_GenerateReport);

// Every key and both tunings, so the base-pitch search runs through its whole table.
static void BM_MixplanEngine_GenerateEveryKey (benchmark::State& state)
{
    for (auto _ : state)
        for (int tuning : { 440, 432 })
            for (int root = 0; root < 12; ++root)
                for (bool major : { false, true })
                {
                    auto text = MixplanEngine::generate ({ 120.0, tuning, root, major });
                    benchmark::DoNotOptimize (text.data());
                }

    state.SetItemsProcessed (state.iterations() * 48);
}
BENCHMARK (BM_MixplanEngine_GenerateEveryKey);
