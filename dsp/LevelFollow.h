#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Slow automatic gain rider: follows the magnitude of the channel mean and
// steers the level toward a target in dB, within +-maxGainDb. Below -45 dBFS
// (and in silence) it stops chasing and lets its target relax toward 0 dB.
struct LevelFollow
{
    int enabled = 0;
    float maxGainDb = 12.0f;
    double sampleRate = 44100.0;
    float attackMs = 50.0f;
    float releaseMs = 300.0f;
    float attackCoeff = 0.999f;
    float releaseCoeff = 0.9999f;
    float smoothCoeff = 0.998f;
    float envelope = 0.0f;
    float gainDb = 0.0f;
    float targetDb = 0.0f;

    void prepare (double newSampleRate, float rangeDb);

    // Times in ms, floored at 1 ms; coefficients follow when a rate is known.
    void setTimes (float newAttackMs, float newReleaseMs);

    void updateCoefficients();

    // The rider's switch: turning it off drops the gain back to unity at once.
    void setSwitch (float switchValue) noexcept;

    void process (juce::AudioBuffer<float>& block, float targetLevelDb) noexcept;
};
