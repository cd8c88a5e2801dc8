// Cost of a room module per sample on the audio thread: stereo at 48 kHz with
// the vocal room's generated settings and a live duck source, so every stage
// (pre-delay, reverb, both filters, ducking) runs in every block.

#include "dsp/PluginCommunicationBus.h"
#include "dsp/RoomDsp.h"
#include "engine/Definitions.h"
#include "engine/MixplanData.h"
#include "engine/MixplanEngine.h"
#include "support/TestProcessor.h"

#include "BenchCounters.h"

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
MixplanData vocalRoomReport()
{
    const auto text = juce::String::fromUTF8 (MixplanEngine::generate ({}).c_str());
    for (const auto& t : getAllTrackTypes())
        if (t.name == "Vocal Room")
            return MixplanDataParser::filterForTrackType (MixplanDataParser::parse (text), t);
    return {};
}

void BM_RoomDsp_Process (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = (int) state.range (0);

    // The room needs a parameter tree to exist; nothing of it is read.
    TestProcessor host { juce::AudioProcessorValueTreeState::ParameterLayout {} };
    RoomDef def;
    for (const auto& r : getAllRoomTypes())
        if (r.id == "vocalRoom")
            def = r;

    auto room = std::make_unique<RoomDsp> (def, host.parameters);
    room->prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
    room->applyMixplanData (vocalRoomReport());
    PluginCommunicationBus::vocalEnvelope.store (0.5f);

    // Fresh input every block, copied from a pool of noise (a small part of
    // the cost), as a send or return would receive it.
    constexpr int poolBlocks = 64;
    juce::Random random (7);
    juce::AudioBuffer<float> pool (2, blockSize * poolBlocks), buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < pool.getNumSamples(); ++i)
            pool.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

    int next = 0;
    const LoopClock clock;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, pool, ch, next * blockSize, blockSize);
        next = (next + 1) % poolBlocks;

        room->process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    PluginCommunicationBus::vocalEnvelope.store (0.0f);
    state.counters["ns_per_sample"] = clock.nsPerSample (state, blockSize);
}
} // namespace

BENCHMARK (BM_RoomDsp_Process)->Arg (64)->Arg (512);
