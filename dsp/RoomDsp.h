#pragma once

#include "dsp/LinkedIirFilter.h"
#include "dsp/RoomReverb.h"
#include "dsp/SettingsHandoff.h"
#include "dsp/SoftKneeCompressor.h"
#include "engine/Definitions.h"
#include "engine/MixplanData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <mutex>
#include <vector>

/** The room (reverb return) module: a fully wet reverb behind a pre-delay,
    band-limited by a high-pass and a first-order low-pass, ducked under the
    level of the track that feeds it (read from the level bus).

    Threads. applyMixplanData and updateFilters run on the message thread (or a
    restoring host thread) and only store settings and publish them through a
    SettingsHandoff. process picks up the newest whole set at the start of a
    block and applies it to its live reverb, filters and pre-delay there, so a
    block never sees half a setting and nothing is resized under it. prepare
    runs while no block is processed and applies the newest set directly.
    The pre-delay lines are sized in prepare for the longest pre-delay
    (maxPredelayMs); a setting only chooses how much of them is used. */
class RoomDsp
{
public:
    using Filter = LinkedIirFilter;

    /** Longest pre-delay a setting can ask for; longer ones are held here. */
    static constexpr float maxPredelayMs = 1000.0f;

    RoomDsp (const RoomDef& definition, juce::AudioProcessorValueTreeState& tree);
    ~RoomDsp();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void updateFilters();
    void applyMixplanData (const MixplanData& data);
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The pre-delay length for a setting: ms held in [0, maxPredelayMs] (NaN
        as 0), times the sample rate, rounded half away from zero, at least 1. */
    static int predelaySamplesFor (float ms, double sampleRate) noexcept;

    /** The reverb room size for a decay value: 0.05 at 27 or less, 0.65 at
        423 or more, linear between. */
    static float roomSizeForDecay (float decay) noexcept;

    RoomDef def;
    juce::AudioProcessorValueTreeState& apvts;
    double sampleRate = 44100.0;
    RoomReverb reverb;
    Filter lowCutFilter;
    Filter highCutFilter;
    std::vector<std::vector<float>> predelayLines;
    int predelayWritePos = 0;
    int predelaySamples = 1;
    float predelayMs = 10.0f;
    float decay = 100.0f;
    float lowCutHz = 100.0f;
    float highCutHz = 8000.0f;

    SoftKneeCompressor compressor;
    float compressorAttackMs = 10.0f;
    float compressorReleaseMs = 100.0f;
    float compressorRatio = 4.0f;
    float compressorKneeDb = 0.0f;
    float compressorGainReductionDb = 0.0f;
    std::atomic<float>* thresholdParameter = nullptr;

    float duckEnvelope = 0.0f;
    float duckAttackCoeff = 0.999f;
    float duckReleaseCoeff = 0.9998f;

private:
    /** What the audio thread needs of the settings, handed over whole. */
    struct Settings
    {
        float predelayMs = 10.0f;
        float decay = 100.0f;
        float lowCutHz = 100.0f;
        float highCutHz = 8000.0f;
    };

    Settings currentSettings() const noexcept;
    void publishLocked();
    void configureCompressorLocked();
    void applyLive (const Settings& settings) noexcept;

    // Serialises the writers (apply, updateFilters, prepare); the audio thread
    // never takes it.
    mutable std::mutex settingsMutex;
    SettingsHandoff<Settings> handoff;

    // Audio side: only prepare and process touch these.
    Settings live;
    double liveSampleRate = 44100.0;
    int activePredelay = 1;
    int preparedChannels = 0;
    const std::atomic<float>* duckSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE (RoomDsp)
};
