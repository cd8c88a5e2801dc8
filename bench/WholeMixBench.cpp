// What a user feels: the plug-in on every channel of a mix at once. 22
// processors in one process, one per track type (14 strips, 7 rooms, the
// master), each restored from a saved session state that holds the generated
// report (120 BPM, 440 Hz, A minor) and its track type, stereo at 48 kHz,
// driven like a host's graph: every host cycle runs one block through each
// instance in turn.
//
// Arguments: the block size, and knobs at their defaults (0) or every knob
// turned up and every switch on (1), saved in the state like any other knob.
//
// Counters:
// - cpu_percent: the mix's mean cost, summed over the instances, as a
//   percentage of one core running in real time.
// - worst_block: the slowest single block of any instance, as a fraction of
//   the block's duration; the label names the instance.
// - worst_cycle: the slowest host cycle (all 22 blocks), as a fraction of the
//   block's duration.
// Every instance starts together, as in a host, so analysis work that falls on
// the same sample count lands in the same cycle. The worst figures include
// whatever the scheduler does to the process: pin it to a core
// (taskset -c N) and read them beside the mean over repetitions.

#include "plugin/PluginProcessor.h"
#include "support/GeneratedReport.h"

#include "BenchCounters.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double warmUpSeconds = 12.0;   // past the key finder's first estimate (9.2 s)
constexpr double timedSeconds = 20.0;
constexpr int inputLength = 48000;       // one second of input per track, looped

// The state a host saved for one instance: the song, its report, the track
// type and every parameter.
juce::MemoryBlock savedSession (const TrackTypeDef& type, bool knobsUp)
{
    BrevantPluginAudioProcessor source;
    SongSettings song;
    song.tempo = 120.0;
    song.tuning = 440;
    song.keyRoot = 9;
    song.keyMajor = false;
    song.applied = true;
    source.applySongSettingsInternal (song);
    source.setLastMixplanData (generatedReport(), type.name);

    if (knobsUp)
        for (auto* param : source.getParameters())
            param->setValueNotifyingHost (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr ? 1.0f : 0.6f);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    return blob;
}

// A second of a track: two tones of its own pitch under noise hits that decay,
// a little different on each side.
juce::AudioBuffer<float> trackInput (int track)
{
    juce::AudioBuffer<float> input (2, inputLength);
    juce::Random random (track + 1);
    const double pitch = 110.0 * std::pow (2.0, (track % 12) / 12.0);
    const int hitSpacing = 12000 + 1000 * (track % 5);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < inputLength; ++i)
        {
            const double t = (double) i / sampleRate;
            const double tones = 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * pitch * t * (1.0 + 0.002 * c))
                                 + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * pitch * 1.5 * t);
            const double hit = 0.4 * std::exp (-(double) (i % hitSpacing) / 2400.0);
            input.setSample (c, i, (float) (tones + hit * (random.nextFloat() * 2.0f - 1.0f)));
        }

    return input;
}

struct Instance
{
    juce::String name;
    std::unique_ptr<BrevantPluginAudioProcessor> processor;
    juce::AudioBuffer<float> input, block;
    int offset = 0;

    void fill (int blockSize)
    {
        if (offset + blockSize > inputLength)
            offset = 0;
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, offset, blockSize);
        offset += blockSize;
    }
};

void BM_WholeMix (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = (int) state.range (0);
    const bool knobsUp = state.range (1) != 0;

    std::vector<Instance> mix;
    const auto types = getAllTrackTypes();

    for (size_t t = 0; t < types.size(); ++t)
    {
        Instance instance;
        instance.name = types[t].name;
        instance.processor = std::make_unique<BrevantPluginAudioProcessor>();
        const auto blob = savedSession (types[t], knobsUp);
        instance.processor->setStateInformation (blob.getData(), (int) blob.getSize());
        instance.processor->prepareToPlay (sampleRate, blockSize);
        instance.input = trackInput ((int) t);
        instance.block.setSize (2, blockSize);
        instance.offset = (int) t * 997;
        mix.push_back (std::move (instance));
    }

    juce::MidiBuffer midi;
    const auto runCycle = [&] (auto&& timed)
    {
        for (auto& instance : mix)
            instance.fill (blockSize);

        auto before = std::chrono::steady_clock::now();
        for (size_t i = 0; i < mix.size(); ++i)
        {
            mix[i].processor->processBlock (mix[i].block, midi);
            const auto after = std::chrono::steady_clock::now();
            timed (i, std::chrono::duration<double> (after - before).count());
            before = after;
        }
        for (auto& instance : mix)
            benchmark::DoNotOptimize (instance.block.getReadPointer (0));
    };

    const auto cyclesFor = [&] (double seconds) { return (int) std::ceil (seconds * sampleRate / blockSize); };

    for (int i = cyclesFor (warmUpSeconds); --i >= 0;)
        runCycle ([] (size_t, double) {});

    double total = 0.0, worstBlock = 0.0, worstCycle = 0.0;
    size_t worstInstance = 0;
    long long cycles = 0;

    for (auto _ : state)
    {
        double cycle = 0.0;
        runCycle ([&] (size_t i, double seconds)
        {
            cycle += seconds;
            if (seconds > worstBlock)
            {
                worstBlock = seconds;
                worstInstance = i;
            }
        });

        state.SetIterationTime (cycle);
        total += cycle;
        worstCycle = std::max (worstCycle, cycle);
        ++cycles;
    }

    const double blockSeconds = blockSize / sampleRate;
    if (cycles > 0)
    {
        state.counters["cpu_percent"] = 100.0 * total / ((double) cycles * blockSeconds);
        state.counters["worst_block"] = worstBlock / blockSeconds;
        state.counters["worst_cycle"] = worstCycle / blockSeconds;
        state.SetLabel ("worst block: " + mix[worstInstance].name.toStdString());
    }
}

// One registration per block size, each timing the same 20 s of audio.
juce::int64 timedCycles (int blockSize)
{
    return (juce::int64) std::ceil (timedSeconds * sampleRate / blockSize);
}
} // namespace

BENCHMARK (BM_WholeMix)->ArgNames ({ "block", "knobs_up" })->Args ({ 64, 0 })->Args ({ 64, 1 })
    ->Iterations (timedCycles (64))->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WholeMix)->ArgNames ({ "block", "knobs_up" })->Args ({ 512, 0 })->Args ({ 512, 1 })
    ->Iterations (timedCycles (512))->UseManualTime()->Unit (benchmark::kMicrosecond);
