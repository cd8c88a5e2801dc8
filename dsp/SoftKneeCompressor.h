#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>

/** The one compressor of the system: a plain value with its settings, its
    detector envelope and its last gain reduction.

    processWithDetector measures one buffer (the detector) and scales another
    (the output) sample by sample, every channel linked. Owners set the five
    settings between calls on the audio thread (settings that come from another
    thread arrive through the owner's SettingsHandoff), and on their own prepare
    set sampleRate, envelopeDb = -100 and gainReductionDb = 0. Owners keep
    ratio >= 1.01, attackMs >= 0.1, releaseMs >= 1 and kneeDb >= 0.

    gainReductionDb is atomic because meters read it from the message thread. */
struct SoftKneeCompressor
{
    double sampleRate = 44100.0;
    float thresholdDb = -20.0f;
    float ratio = 2.0f;
    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    float kneeDb = 0.0f;
    bool autoMakeup = false;
    float envelopeDb = -100.0f;
    std::atomic<float> gainReductionDb { 0.0f };

    SoftKneeCompressor() = default;
    SoftKneeCompressor (const SoftKneeCompressor& other) noexcept;
    SoftKneeCompressor& operator= (const SoftKneeCompressor& other) noexcept;

    /** Reduction in dB (0 or more) that the static curve gives a level in dB. */
    float staticReduction (float levelDb) const noexcept;

    /** Detector and output may be the same buffer and may differ in channel
        count. Does nothing when the detector has no channels, the output has
        no samples, or the detector is shorter than the output. */
    void processWithDetector (const juce::AudioBuffer<float>& detector,
                              juce::AudioBuffer<float>& output) noexcept;
};

// The static curve from its three settings; slope = 1 - 1 / ratio. Inline:
// it runs once per sample.
inline float softKneeReduction (float levelDb, float thresholdDb, float kneeDb, float slope) noexcept
{
    const float overshoot = levelDb - thresholdDb;
    const float knee = kneeDb;

    if (2.0f * overshoot < -knee)
        return 0.0f;

    if (2.0f * std::abs (overshoot) <= knee)
    {
        const float d = knee > 0.0001f ? 2.0f * knee : 0.0002f;
        const float x = overshoot + knee * 0.5f;
        return x * x * slope / d;
    }

    return overshoot * slope;
}

inline float SoftKneeCompressor::staticReduction (float levelDb) const noexcept
{
    return softKneeReduction (levelDb, thresholdDb, kneeDb, 1.0f - 1.0f / ratio);
}
