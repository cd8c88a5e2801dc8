/*
 * Measures the input, derives a gain in dB and applies it sample by sample; the level is read
 * before the gain, so the rider does not react to its own output. The envelope, target and gain
 * carry over between blocks. prepare leaves the rider off, so setSwitch has to come after it for
 * process to change the audio.
 */
#include "dsp/LevelFollow.h"

#include <algorithm>
#include <cmath>

void LevelFollow::prepare (double newSampleRate, float rangeDb)
{
    sampleRate = newSampleRate;
    maxGainDb = rangeDb;
    updateCoefficients();
    // An 80 ms time constant, about 0.99972 at 44100 Hz; a rate that is not positive keeps the
    // previous value.
    smoothCoeff = sampleRate > 0.0 ? (float) std::exp (-1.0 / (0.08 * sampleRate)) : smoothCoeff;
    enabled = 0;
    envelope = 0.0f;
    gainDb = 0.0f;
    targetDb = 0.0f;
}

void LevelFollow::setTimes (float newAttackMs, float newReleaseMs)
{
    attackMs = std::isfinite (newAttackMs) ? std::max (newAttackMs, 1.0f) : 1.0f;
    releaseMs = std::isfinite (newReleaseMs) ? std::max (newReleaseMs, 1.0f) : 1.0f;

    if (sampleRate > 0.0)
        updateCoefficients();
}

void LevelFollow::updateCoefficients()
{
    if (! (sampleRate > 0.0))
        return;

    attackCoeff = (float) std::exp (-1.0 / ((double) attackMs * 0.001 * sampleRate));
    releaseCoeff = (float) std::exp (-1.0 / ((double) releaseMs * 0.001 * sampleRate));
}

void LevelFollow::setSwitch (float switchValue) noexcept
{
    if (switchValue > 0.5f)
    {
        if (enabled != 1)
            enabled = 1;
    }
    else if (enabled == 1)
    {
        // The envelope is kept, so switching on again resumes from the last measured level.
        enabled = 0;
        gainDb = 0.0f;
        targetDb = 0.0f;
    }
}

void LevelFollow::process (juce::AudioBuffer<float>& block, float targetLevelDb) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    if (enabled == 0 || numChannels <= 0 || numSamples <= 0)
        return;

    const auto divisor = numChannels >= 2 ? (float) numChannels : 1.0f;
    auto* const* channels = block.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int ch = 0; ch < numChannels; ++ch)
            sum += channels[ch][i];

        // Taken after summing, so opposite channels cancel: 0.5 and -0.5 read as 0.
        const auto m = std::abs (sum) / divisor;
        const auto c = m > envelope ? attackCoeff : releaseCoeff;
        envelope = envelope * c + (1.0f - c) * m;

        if (envelope > 1.0e-7f)
        {
            const auto level = 20.0f * std::log10 (envelope);

            // With a target of -18 dB and a range of 12 dB, a level of -40 dB asks for +22 and
            // gets +12.
            if (level > -45.0f)
                targetDb = juce::jlimit (-maxGainDb, maxGainDb, targetLevelDb - level);
            else
                targetDb *= 0.9999f;
        }
        else
        {
            targetDb *= 0.9999f;
        }

        // Smoothing in dB keeps jumps of the target from becoming steps in the gain.
        gainDb = smoothCoeff * gainDb + (1.0f - smoothCoeff) * targetDb;
        const auto gain = gainDb <= -100.0f ? 0.0f : std::pow (10.0f, gainDb / 20.0f);

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }
}
