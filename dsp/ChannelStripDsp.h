#pragma once

#include "dsp/AirSaturation.h"
#include "dsp/DeEsser.h"
#include "dsp/FeedbackDelay.h"
#include "dsp/LevelFollow.h"
#include "dsp/PingPongDelay.h"
#include "dsp/RoomDsp.h"
#include "dsp/SettingsHandoff.h"
#include "dsp/SnapSaturation.h"
#include "dsp/SnareLayer.h"
#include "dsp/SoftKneeCompressor.h"
#include "dsp/StripFilterDesign.h"
#include "dsp/SubResonance.h"
#include "dsp/SustainShaper.h"
#include "engine/Definitions.h"
#include "engine/MixplanData.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/*  Everything the report sets on a channel strip, as one plain value, so it can
    cross to the audio thread whole through a SettingsHandoff.

    The message side fills it from the strip's report members in
    ChannelStripDsp::updateFilters(); the audio thread pulls the newest one at
    the start of a block (and prepare() pulls it too) and only then turns it
    into coefficients and stage settings. */
struct ChannelStripSettings
{
    static constexpr int maxBands = 8;

    float lowCutFreq = 100.0f;
    float highCutFreq = 8000.0f;
    std::array<float, maxBands> cutFreqs {};
    std::array<float, maxBands> cutQs {};
    std::array<float, maxBands> boostFreqs {};
    std::array<float, maxBands> boostQs {};
    float attackMs = 10.0f, releaseMs = 100.0f, ratio = 2.0f, kneeDb = 0.0f;
    float attack2Ms = 5.0f, release2Ms = 50.0f, ratio2 = 2.0f, knee2Db = 0.0f;
    float targetGainReductionDb = 0.0f;
    float deEsserFreq = 7000.0f;
    float sustainMs = 150.0f;
    float layerReleaseMs = 40.0f;
    float subFrequency = 72.0f;
    float snapFrequency = 2090.0f;
    float airFrequency = 1292.0f;
    float duckFreq = 80.0f;
    float delayMs = 100.0f;
    float feedback = 0.3f;
    float compRiderAttackMs = 50.0f, compRiderReleaseMs = 300.0f;
    float stabilityAttackMs = 50.0f, stabilityReleaseMs = 300.0f;
    float melodyDuckAttackMs = 5.0f, melodyDuckReleaseMs = 25.0f;
};

/*  The processing module of one channel-strip kind: every stage any strip may
    need, switched by the strip's definition row and id.

    Threads
    - applyMixplanData, applyRoomMixplanData and updateFilters run on the
      message thread (or a restoring host thread), one at a time. They write
      only the report members below and then hand a whole ChannelStripSettings
      to the audio side.
    - process runs on the audio thread. It owns every filter, stage and buffer:
      it takes the newest settings at the start of a block, designs coefficients
      into the filters' existing storage and never allocates, frees, locks or
      waits. prepare sizes everything for the largest block.
    - listenIndex, gainReductionDb and deEsser.gainReductionDb are atomics that
      the panel may read or write at any time.

    A strip that was never prepared passes audio unchanged, and a block with
    more channels than were prepared has only the prepared channels processed. */
class ChannelStripDsp
{
public:
    ChannelStripDsp (const ChannelStripDef& definition, juce::AudioProcessorValueTreeState& tree);
    ~ChannelStripDsp();

    ChannelStripDsp (const ChannelStripDsp&) = delete;
    ChannelStripDsp& operator= (const ChannelStripDsp&) = delete;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::AudioBuffer<float>& buffer);

    // Narrowed report of the strip's track type; ends with updateFilters().
    void applyMixplanData (const MixplanData& data);

    // The whole report: hands the strip's room lines to its own room send.
    void applyRoomMixplanData (const MixplanData& data);

    // Hands the report members to the audio thread, which designs the filters
    // from them (and from the current knob values) at its next block.
    void updateFilters();

    //==========================================================================
    const ChannelStripDef def;
    juce::AudioProcessorValueTreeState& parameters;
    double sampleRate = 44100.0;

    StripFilter lowCut = StripFilterDesign::makeIdentityFilter (2);
    StripFilter highCut = StripFilterDesign::makeIdentityFilter (1);
    std::vector<StripFilter> cutFilters;
    std::vector<StripFilter> boostFilters;
    std::vector<StripFilter> cutListenFilters;
    std::vector<StripFilter> boostListenFilters;

    // -2 normal, -1 cut bands, 0 .. boosts - 1 one boost band, else bypass.
    std::atomic<int> listenIndex { -2 };

    SoftKneeCompressor mainCompressor;
    SoftKneeCompressor preCompressor;
    DeEsser deEsser;
    float deEsserFreq = 7000.0f;
    SustainShaper sustainShaper;
    SubResonance subResonance;
    SnapSaturation snapSaturation;
    AirSaturation airSaturation;

    // Report members (message side).
    float lowCutFreq = 100.0f;
    float highCutFreq = 8000.0f;
    std::vector<float> cutFreqs, cutQs;
    std::vector<float> boostFreqs, boostQs;
    float attackMs = 10.0f, releaseMs = 100.0f, ratio = 2.0f, kneeDb = 0.0f;
    float attack2Ms = 5.0f, release2Ms = 50.0f, ratio2 = 2.0f, knee2Db = 0.0f;
    float targetGainReductionDb = 0.0f;

    StripFilter duckFilter = StripFilterDesign::makeIdentityFilter (2);
    float duckDb = 0.0f;
    float duckFreqApplied = 80.0f;
    float duckQ = 2.5f;
    float duckEnvelope = 0.0f;
    float duckAttackCoeff = 0.99f, duckReleaseCoeff = 0.995f;
    std::atomic<float>* overheadDuckParam = nullptr;
    std::atomic<float>* pocketParam = nullptr;
    std::atomic<float>* vocalDuckParam = nullptr;
    std::atomic<float>* duckAttackParam = nullptr;
    std::atomic<float>* duckReleaseParam = nullptr;
    float melodyDuckAttackMs = 5.0f, melodyDuckReleaseMs = 25.0f;
    float melodyDuckEnvelope = 0.0f, melodyDuckDb = 0.0f;
    float outputEnvelope = 0.0f;
    float outputAttackCoeff = 0.99f, outputReleaseCoeff = 0.994f;
    float duckFreq = 80.0f;

    FeedbackDelay delay;
    PingPongDelay pingPong;
    float delayMs = 100.0f, feedback = 0.3f;

    LevelFollow compRider;
    std::atomic<float>* levelFollowOnParam = nullptr;
    LevelFollow stability;
    std::atomic<float>* stabilityOnParam = nullptr;

    SnareLayer snareLayer;
    std::atomic<float>* layerLevelParam = nullptr;

    std::unique_ptr<RoomDsp> room;

    std::atomic<float>* thresholdParam = nullptr;
    std::atomic<float>* cutGainParam = nullptr;
    std::atomic<float>* deesserAmountParam = nullptr;
    std::atomic<float>* subAmountParam = nullptr;
    std::atomic<float>* snapAmountParam = nullptr;
    std::atomic<float>* tubeAmountParam = nullptr;
    std::atomic<float>* airAmountParam = nullptr;
    std::atomic<float>* delayLevelParam = nullptr;
    std::atomic<float>* roomLevelParam = nullptr;
    std::atomic<float>* phaseInvertParam = nullptr;
    std::vector<std::atomic<float>*> boostGainParams;

    std::atomic<float> gainReductionDb { 0.0f };

    // Report values of stages that keep them in ms or Hz (message side); they
    // reach the stages on the audio thread with the rest of the settings.
    float sustainMs = 150.0f;
    float layerReleaseMs = 40.0f;
    float subFrequency = 72.0f;
    float snapFrequency = 2090.0f;
    float airFrequency = 1292.0f;
    float compRiderAttackMs = 50.0f, compRiderReleaseMs = 300.0f;
    float stabilityAttackMs = 50.0f, stabilityReleaseMs = 300.0f;

private:
    enum class Kind { vocal, backingVocals, bass, instrumentBus, melodyBus, drumBus, kick, snare, hihat, tom, overhead, other };

    ChannelStripSettings makeSettings() const;
    void applyLocked (const MixplanData& data);
    void takeSettings (const ChannelStripSettings& settings);
    void designFilters();
    void processChunk (juce::AudioBuffer<float>& block);
    void listen (juce::AudioBuffer<float>& block, int index);
    void publish();
    void overheadDuck (juce::AudioBuffer<float>& block);
    void roomSend (juce::AudioBuffer<float>& block);
    void melodyVocalDuck (juce::AudioBuffer<float>& block);
    float thresholdKnob() const noexcept;

    Kind kind = Kind::other;
    // Serialises the writers (an apply from the editor and one from a host's
    // state restore); the audio thread never takes it.
    std::mutex writerMutex;
    SettingsHandoff<ChannelStripSettings> handoff;
    ChannelStripSettings live;               // audio side
    bool filtersStale = true;                // audio side: settings changed since the last design
    float designedCutGain = 0.0f;
    std::vector<float> designedBoostGains;
    float designedSubGain = -1.0f;
    float designedPocket = -1.0f;

    std::atomic<bool> prepared { false };
    int preparedChannels = 0;
    int maxBlockSize = 0;
    juce::AudioBuffer<float> copyBuffer;     // cut listening's kept copy, the room send
    juce::AudioBuffer<float> bandBuffer;     // one cut band while listening
    std::vector<StripFilter*> equaliserFilters;  // cut bands, boost bands, high cut: steps 13 to 15
};
