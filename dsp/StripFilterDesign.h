#pragma once

#include "dsp/FilterDesign.h"
#include "dsp/LinkedIirFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// One IIR filter state per channel, all channels sharing one coefficient set.
using StripFilter = LinkedIirFilter;

// Filter designs used by the channel strip and its stages.
//
// Every design writes into the filter's existing shared coefficient object, so
// redesigning never allocates and the per-channel filter states are kept. A
// filter is created with an identity coefficient set of the order it will keep
// for its whole life: a filter whose order never changes never reallocates its
// state on the audio thread, and a filter that was never designed passes audio.
//
// Report values are stored as they came; the designs sanitise them here, so an
// odd or hostile number can never produce an unstable or NaN filter.
namespace StripFilterDesign
{
    constexpr float minQ = 0.01f;
    constexpr float maxQ = 100.0f;
    constexpr float minLinearGain = 1.0e-8f;
    constexpr float maxLinearGain = 1.0e4f;

    inline float clampFrequency (float frequency, double sampleRate) noexcept
    {
        return FilterDesign::safeFrequency (sampleRate, frequency);
    }

    inline float sanitiseQ (float q) noexcept
    {
        if (! (q > minQ))
            return minQ;

        return q > maxQ ? maxQ : q;
    }

    // dB to linear: 0 at -100 dB and below; an unreadable value counts as 0 dB.
    inline float decibelsToGain (float db) noexcept
    {
        if (std::isnan (db))
            return 1.0f;

        return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
    }

    inline StripFilter makeIdentityFilter (int order)
    {
        using Coefficients = juce::dsp::IIR::Coefficients<float>;

        if (order == 1)
            return StripFilter (new Coefficients (1.0f, 0.0f, 1.0f, 0.0f));

        return StripFilter (new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
    }

    inline bool usableRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 && std::isfinite (sampleRate);
    }

    // Peak (bell) by the Audio EQ Cookbook. Q is kept within 0.01 .. 100 and
    // the linear gain within 1e-8 (-160 dB) .. 1e4 (+80 dB): with anything
    // wider the single-precision poles can land on the unit circle (a full cut
    // with a tiny Q near Nyquist, or a huge boost with a huge Q near 10 Hz).
    inline void setPeak (StripFilter& filter, double sampleRate, float frequency, float q, float linearGain)
    {
        if (! usableRate (sampleRate))
            return;

        auto gain = linearGain > minLinearGain ? linearGain : minLinearGain;

        if (std::isnan (linearGain))
            gain = 1.0f;
        else if (gain > maxLinearGain)
            gain = maxLinearGain;

        *filter.state = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (
            sampleRate, clampFrequency (frequency, sampleRate), sanitiseQ (q), gain);
    }

    // Second-order Butterworth high-pass (Q = 1/sqrt 2).
    inline void setHighPass (StripFilter& filter, double sampleRate, float frequency)
    {
        if (! usableRate (sampleRate))
            return;

        *filter.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
            sampleRate, clampFrequency (frequency, sampleRate));
    }

    inline void setFirstOrderLowPass (StripFilter& filter, double sampleRate, float frequency)
    {
        if (! usableRate (sampleRate))
            return;

        *filter.state = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (
            sampleRate, clampFrequency (frequency, sampleRate));
    }

    inline void setFirstOrderHighPass (StripFilter& filter, double sampleRate, float frequency)
    {
        if (! usableRate (sampleRate))
            return;

        *filter.state = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderHighPass (
            sampleRate, clampFrequency (frequency, sampleRate));
    }

    // Band-pass with its Q floored at 0.1 (listening filters).
    inline void setBandPass (StripFilter& filter, double sampleRate, float frequency, float q)
    {
        if (! usableRate (sampleRate))
            return;

        const auto bandQ = q > 0.1f ? sanitiseQ (q) : 0.1f;
        *filter.state = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (
            sampleRate, clampFrequency (frequency, sampleRate), bandQ);
    }

    // Runs the first numChannels channels and numSamples samples of a buffer
    // through a filter in place.
    inline void run (StripFilter& filter, juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        if (numChannels <= 0 || numSamples <= 0)
            return;

        auto block = juce::dsp::AudioBlock<float> (buffer)
                         .getSubsetChannelBlock (0, (size_t) numChannels)
                         .getSubBlock (0, (size_t) numSamples);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    inline void run (StripFilter& filter, juce::AudioBuffer<float>& buffer) noexcept
    {
        run (filter, buffer, buffer.getNumChannels(), buffer.getNumSamples());
    }
}
