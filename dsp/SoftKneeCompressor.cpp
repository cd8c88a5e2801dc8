/*
 * Compression worked out in decibels: the loudest detector channel at each sample drives one
 * smoothed level, the static curve turns that level into a reduction, and the resulting gain
 * scales all output channels alike. The envelope and the last reduction stay in the object between
 * calls, so a signal's consecutive blocks must pass through the same instance in order.
 */
#include "dsp/SoftKneeCompressor.h"

#include <algorithm>
#include <cmath>

// Written out because std::atomic has no copy constructor; the reduction is loaded and stored as a
// plain value.
SoftKneeCompressor::SoftKneeCompressor (const SoftKneeCompressor& other) noexcept
    : sampleRate (other.sampleRate),
      thresholdDb (other.thresholdDb),
      ratio (other.ratio),
      attackMs (other.attackMs),
      releaseMs (other.releaseMs),
      kneeDb (other.kneeDb),
      autoMakeup (other.autoMakeup),
      envelopeDb (other.envelopeDb),
      gainReductionDb (other.gainReductionDb.load (std::memory_order_relaxed))
{
}

SoftKneeCompressor& SoftKneeCompressor::operator= (const SoftKneeCompressor& other) noexcept
{
    sampleRate = other.sampleRate;
    thresholdDb = other.thresholdDb;
    ratio = other.ratio;
    attackMs = other.attackMs;
    releaseMs = other.releaseMs;
    kneeDb = other.kneeDb;
    autoMakeup = other.autoMakeup;
    envelopeDb = other.envelopeDb;
    gainReductionDb.store (other.gainReductionDb.load (std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

void SoftKneeCompressor::processWithDetector (const juce::AudioBuffer<float>& detector,
                                              juce::AudioBuffer<float>& output) noexcept
{
    const int numSamples = output.getNumSamples();
    const int detectorChannels = detector.getNumChannels();
    const int outputChannels = output.getNumChannels();

    // A shorter detector would be read past its end. Returning here leaves the envelope and last
    // reduction unchanged.
    if (detectorChannels == 0 || numSamples == 0 || detector.getNumSamples() < numSamples)
        return;

    // Makeup gives back what the curve takes from a 0 dB level: threshold -20, ratio 4 and no knee
    // give 20 * 0.75 = 15 dB.
    const float makeup = autoMakeup ? staticReduction (0.0f) : 0.0f;
    const float fs = (float) sampleRate;
    const float attackCoeff = std::exp (-1.0f / (attackMs * 0.001f * fs));
    const float releaseCoeff = std::exp (-1.0f / (0.001f * releaseMs * fs));

    // The detector may alias the output: sample i of the detector is read
    // before sample i of the output is scaled, and never read again.
    const float* const* detectorData = detector.getArrayOfReadPointers();
    float* const* outputData = output.getArrayOfWritePointers();

    float envelope = envelopeDb;
    float reduction = gainReductionDb.load (std::memory_order_relaxed);

    // The settings once per call (the output's samples could otherwise be
    // taken to alias them, and 1 / ratio would be divided out per sample).
    const float threshold = thresholdDb;
    const float knee = kneeDb;
    const float slope = 1.0f - 1.0f / ratio;

    for (int i = 0; i < numSamples; ++i)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < detectorChannels; ++ch)
            peak = std::max (peak, std::abs (detectorData[ch][i]));

        // The -100 dB floor keeps log10 (0), minus infinity, out of the envelope, which could not
        // recover from it.
        const float level = peak > 0.0f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f;
        const float coeff = level > envelope ? attackCoeff : releaseCoeff;
        envelope = (envelope - level) * coeff + level;

        reduction = softKneeReduction (envelope, threshold, knee, slope);

        // With the makeup example above, an envelope of -10 dB is reduced by 7.5 dB, so the net
        // gain is +7.5 dB.
        const float gainDb = makeup - reduction;
        if (gainDb == 0.0f)
            continue;   // 10^0 = 1: the samples stay as they are

        const float gain = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;

        for (int ch = 0; ch < outputChannels; ++ch)
            outputData[ch][i] *= gain;
    }

    envelopeDb = envelope;
    gainReductionDb.store (reduction, std::memory_order_relaxed);
}
