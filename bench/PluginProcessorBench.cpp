// The whole processor per track type, as a host drives it: stereo at 48 kHz in
// 64-sample blocks, the track chosen through a saved state with the generated
// report (120 BPM, 440 Hz, A minor), the key finder listening in every mode.
//
// Reported per track type: ns_per_sample (mean), and worst_block, the slowest
// single block as a fraction of the block's duration (64 / 48000 s), which is
// where the key finder's analysis every 8192 samples and the master's spectrum
// every 2048 samples show. Argument 1: knobs at their defaults (a track just
// chosen) or every knob turned up and every switch on (all stages running).

#include "plugin/PluginProcessor.h"

#include "BenchCounters.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

void processorProcess (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto types = getAllTrackTypes();
    const auto& type = types[(size_t) state.range (0)];
    const bool knobsUp = state.range (1) != 0;
    state.SetLabel ((type.name + (knobsUp ? " (knobs up)" : "")).toStdString());

    BrevantPluginAudioProcessor p;

    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("songTempo", 120.0);
    xml.setAttribute ("activeTrackType", type.name);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    if (knobsUp)
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr ? 1.0f : 0.6f);

    p.prepareToPlay (sampleRate, blockSize);

    // One second of input, looped; copying a block in costs a few ns.
    const int inputLength = (int) sampleRate;
    juce::AudioBuffer<float> input (2, inputLength);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < inputLength; ++i)
        {
            const auto t = (double) i / sampleRate;
            input.setSample (c, i, (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 220.0 * t * (c + 1))
                                            + 0.1 * std::sin (2.0 * 3.14159265358979 * 3100.0 * t)));
        }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int offset = 0;
    double worstNs = 0.0;

    const LoopClock clock;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, offset, blockSize);
        p.processBlock (buffer, midi);
        const auto ns = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
        worstNs = std::max (worstNs, ns);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        offset += blockSize;
        if (offset + blockSize > inputLength)
            offset = 0;
    }

    const double blockNs = 1.0e9 * blockSize / sampleRate;
    state.counters["ns_per_sample"] = clock.nsPerSample (state, blockSize);
    state.counters["worst_block"] = worstNs / blockNs;
}

void registerAll()
{
    const auto count = (int) getAllTrackTypes().size();
    auto* b = benchmark::RegisterBenchmark ("BM_Processor_ProcessBlock", processorProcess);
    b->ArgNames ({ "track", "knobs_up" });
    for (int knobs = 0; knobs <= 1; ++knobs)
        for (int i = 0; i < count; ++i)
            b->Args ({ i, knobs });
    b->Unit (benchmark::kMicrosecond)->MinTime (0.3);
}

const int registered = (registerAll(), 0);
}
