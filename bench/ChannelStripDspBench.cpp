// Cost of each channel-strip kind per sample on the audio thread: stereo at
// 48 kHz with the generated report (120 BPM, 440 Hz, A minor) applied, every
// knob away from its off value and every switch on, and the other strips'
// levels on the bus, so every stage the kind has runs in every block.

#include "dsp/ChannelStripDsp.h"
#include "dsp/PluginCommunicationBus.h"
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
void setKnob (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    if (auto* raw = tree.getRawParameterValue (id))
        raw->store (value);
}

void turnEverythingOn (juce::AudioProcessorValueTreeState& tree, const ChannelStripDef& row)
{
    const std::pair<const char*, float> features[] = {
        { "_threshold", -20.0f }, { "_cutGain", -3.0f }, { "_deesserAmount", 0.5f },
        { "_duckAmount", 3.0f }, { "_pocket", 1.5f }, { "_vocalDuck", 3.0f },
        { "_subAmount", 3.0f }, { "_snapAmount", 1.5f }, { "_tubeAmount", 1.5f }, { "_airAmount", 1.5f },
        { "_levelFollowOn", 1.0f }, { "_stabilityOn", 1.0f }, { "_layerLevel", 0.5f },
        { "_delayLevel", 0.3f }, { "_roomLevel", 0.3f }, { "_phaseInvert", 1.0f },
    };

    for (const auto& [suffix, value] : features)
        setKnob (tree, row.id + suffix, value);

    for (const auto& band : row.boostBands)
        setKnob (tree, row.id + "_" + band.freqKey + "Gain", 3.0f);
}

void BM_ChannelStripDsp_Process (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto rows = getAllChannelStripTypes();
    const auto& row = rows[(size_t) state.range (0)];
    const int blockSize = (int) state.range (1);
    state.SetLabel (row.id.toStdString());

    TestProcessor host;
    const auto whole = MixplanDataParser::parse (juce::String::fromUTF8 (MixplanEngine::generate ({}).c_str()));
    auto strip = std::make_unique<ChannelStripDsp> (row, host.parameters);

    for (const auto& type : getAllTrackTypes())
        if (type.name == row.name)
            strip->applyMixplanData (MixplanDataParser::filterForTrackType (whole, type));

    strip->applyRoomMixplanData (whole);
    turnEverythingOn (host.parameters, row);
    strip->prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
    PluginCommunicationBus::vocalEnvelope.store (0.5f);
    PluginCommunicationBus::snareEnvelope.store (0.5f);

    // Fresh input every block from a pool of noise bursts (hits that open the
    // drum gates, then quieter tails), as a track would deliver it.
    constexpr int poolBlocks = 64;
    juce::Random random (7);
    juce::AudioBuffer<float> pool (2, blockSize * poolBlocks), buffer (2, blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < pool.getNumSamples(); ++i)
        {
            const auto burst = (i % 9600) < 2400 ? 0.5f : 0.05f;
            pool.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * burst);
        }

    int next = 0;

    const LoopClock clock;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, pool, ch, next * blockSize, blockSize);

        strip->process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        next = (next + 1) % poolBlocks;
    }

    state.counters["ns_per_sample"] = clock.nsPerSample (state, blockSize);
}

void allStrips (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "strip", "block" });
    for (int strip = 0; strip < 14; ++strip)
        for (int blockSize : { 64, 512 })
            benchmark->Args ({ strip, blockSize });
}
} // namespace

BENCHMARK (BM_ChannelStripDsp_Process)->Apply (allStrips)->Unit (benchmark::kMicrosecond);
