#pragma once

#include "dsp/BandFilterChain.h"
#include "dsp/LinkedIirFilter.h"
#include "dsp/LoudnessMeter.h"
#include "dsp/SettingsHandoff.h"
#include "dsp/SoftKneeCompressor.h"
#include "dsp/SpectrumAnalyzer.h"
#include "engine/MixplanData.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <mutex>

// The master's settings taken from the report. Stored exactly as the report's
// apply left them (after its floors); filter designs hold frequencies inside the
// usable range themselves, so nothing here is clamped to the sample rate.
struct MasterSettings
{
    float lowCutFreq = 30.0f;
    float crossoverFreq[3] = { 100.0f, 500.0f, 5000.0f };
    float bandAttackMs[4] = { 10.0f, 10.0f, 10.0f, 10.0f };
    float bandReleaseMs[4] = { 100.0f, 100.0f, 100.0f, 100.0f };
    float bandRatio[4] = { 2.0f, 2.0f, 2.0f, 2.0f };
    float bandKneeDb[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float limiterReleaseMs = 50.0f;
    float mcutFreq[3] = { 3000.0f, 5000.0f, 8000.0f };
};

// The user's three equaliser points, handed to the audio thread as one set.
struct MasterUserEq
{
    float freq[3] = { 200.0f, 2000.0f, 8000.0f };
    float gainDb[3] = { 0.0f, 0.0f, 0.0f };
};

// The master bus: low cut, four-band split with per-band saturation, compressor
// and level, output gain, three fixed narrow cuts, three user bells, a -1 dBFS
// peak limiter, a short-term loudness meter and a spectrum analyser.
//
// Threads. Settings are written outside the audio thread (report apply and user
// equaliser on the message thread, a state restore on the host's thread) and
// reach the audio thread only as whole sets through SettingsHandoff: the audio
// thread picks up the newest set at the start of a block and alone rebuilds the
// live coefficients, in place. So applyMixplanData never touches a live filter;
// its coefficients take effect at the next block (or the next prepare). The
// solo band and every meter are atomics.
class MasterDsp
{
public:
    using Filter = LinkedIirFilter;

    explicit MasterDsp (juce::AudioProcessorValueTreeState& parameters);
    ~MasterDsp();

    MasterDsp (const MasterDsp&) = delete;
    MasterDsp& operator= (const MasterDsp&) = delete;

    // Not concurrent with process(). Allocates (band buffers, filter states).
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Message thread (or a restoring host thread): takes the report's master
    // settings from a map narrowed to the master track type.
    void applyMixplanData (const MixplanData& map);

    // Audio thread: the block chain, in place. Allocation-free when the block
    // has no more channels and samples than prepared; a longer block is worked
    // in prepared-size pieces, channels beyond the prepared count pass unchanged.
    void process (juce::AudioBuffer<float>& block) noexcept;

    // The user equaliser, from any thread but the audio thread. The stored point
    // keeps the values as given; a gain that is not finite is used as 0 dB and
    // a frequency is held inside 10 Hz .. 0.49 x sample rate when designed. A
    // point at 10 Hz or below keeps its previous filter until moved above.
    void setUserEqPoint (int index, float frequencyHz, float gainDb);
    void setUserEq (const MasterUserEq& points);
    MasterUserEq getUserEq() const;

    // Band saturation: a tanh curve with the band's drive, pulled back to the
    // dry sample by mix (0..1). Maps 0 to 0; bands 2 to 4 map +-1 to +-1, the
    // lowest band's bias makes it lopsided. band is 0..3.
    static float saturate (int band, float x, float mix) noexcept;

    // The settings as the last apply stored them (not yet necessarily live).
    MasterSettings getSettings() const;

    juce::AudioProcessorValueTreeState& parameters;
    double sampleRate = 44100.0;

    // Negative plays all bands, 0..3 only that band, 4 or more none. Written by
    // the panel, read by the audio thread before each band.
    std::atomic<int> soloBand { -1 };

    // Spectrum of the output; the panel reads it with
    // newDataReady.exchange (false) and copySpectrum.
    SpectrumAnalyzer analyzer;

    // Meters for the panel: each band's compressor reduction in dB (0 while the
    // band's threshold is -1 dB or above) and the short-term loudness in LUFS.
    std::atomic<float> bandGainReductionDb[4] { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };
    std::atomic<float> shortTermLufs { LoudnessMeter::floorLufs };

    // Everything below belongs to the audio thread (and to prepare).
    struct Limiter
    {
        double sampleRate = 44100.0;
        float ceiling = 1.0f;
        float releaseCoeff = 0.98f;
        float envelope = 0.0f;
        float releaseMs = 50.0f;
    };

    std::array<Filter, 3> userEq;
    Filter lowCut;
    std::array<BandFilterChain, 9> bandChains;
    std::array<juce::AudioBuffer<float>, 4> bandBuffers;
    std::array<SoftKneeCompressor, 4> bandCompressors;
    Limiter limiter;
    std::array<Filter, 3> mcut;
    LoudnessMeter loudness;

    MasterSettings live;         // the set the filters were last built from
    MasterUserEq liveUserEq;     // the points the user bells were last built from

private:
    static constexpr int numBands = 4;

    // Audio thread (and prepare, construction): turns the live settings into
    // coefficients and compressor settings, in place, without allocating.
    // Private so no other thread can rebuild filters the audio thread is using.
    void updateFilters() noexcept;

    void processPiece (juce::AudioBuffer<float>& block) noexcept;
    void designUserEqPoint (int index) noexcept;

    std::atomic<float>* bandThresholdParam[4] {};
    std::atomic<float>* bandLevelParam[4] {};
    std::atomic<float>* bandSatParam[4] {};
    std::atomic<float>* outputGainParam = nullptr;

    // Writer side: the stored values and the lock that serialises writers
    // (never taken by the audio thread).
    mutable std::mutex writerMutex;
    MasterSettings stored;
    MasterUserEq userEqStored;

    SettingsHandoff<MasterSettings> settingsHandoff;
    SettingsHandoff<MasterUserEq> userEqHandoff;

    int preparedChannels = 0;
    int preparedBlockSize = 0;
};
