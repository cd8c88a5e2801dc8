/*
 * Compresses the high band of a block in place: the block itself becomes the low band, scratch
 * carries the high band, and the two are summed at the end. One envelope follows the loudest
 * channel and carries over between blocks, so every channel gets the same gain and the stereo
 * balance holds. prepare sets the filters, scratch and time constants that process relies on.
 */
#include "dsp/DeEsser.h"

#include <algorithm>
#include <cmath>

void DeEsser::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    lowPass.prepare (spec);
    highPass.prepare (spec);
    designSplit();
    lowPass.reset();
    highPass.reset();
    scratch.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
    attackCoeff = (float) std::exp (-1.0 / (0.001 * sampleRate));
    releaseCoeff = (float) std::exp (-1.0 / (0.15 * sampleRate));
    envelope = 0.0f;
    gainReductionDb.store (0.0f);
}

// Must run again after frequency changes, since process never redesigns the pair.
void DeEsser::designSplit()
{
    StripFilterDesign::setFirstOrderLowPass (lowPass, sampleRate, frequency);
    StripFilterDesign::setFirstOrderHighPass (highPass, sampleRate, frequency);
}

void DeEsser::process (juce::AudioBuffer<float>& block, float knob, bool backingVocals) noexcept
{
    auto k = knob;

    if (backingVocals)
        k = std::min (1.6f * k, 1.0f);

    // A NaN or infinite knob becomes 0 and so takes the bypass below.
    amount = juce::jlimit (0.0f, 1.0f, std::isfinite (k) ? k : 0.0f);

    if (amount < 0.001f)
    {
        // Clears the meter, which would otherwise hold the last block's reduction.
        gainReductionDb.store (0.0f, std::memory_order_relaxed);
        return;
    }

    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    // Only a block larger than the prepared one gets here with a short scratch;
    // the strip never passes one.
    if (scratch.getNumChannels() < numChannels || scratch.getNumSamples() < numSamples)
        scratch.setSize (numChannels, numSamples, false, false, true);

    // Runs from -6 dB to -30 dB; a knob of 0.5 gives -18 dB.
    const auto thresholdDb = -24.0f * amount - 6.0f;
    const auto threshold = std::pow (10.0f, thresholdDb / 20.0f);

    // Copy first: the low-pass then overwrites the block.
    for (int ch = 0; ch < numChannels; ++ch)
        scratch.copyFrom (ch, 0, block, ch, 0, numSamples);

    StripFilterDesign::run (lowPass, block, numChannels, numSamples);
    StripFilterDesign::run (highPass, scratch, numChannels, numSamples);

    float largestReduction = 0.0f;
    auto* const* high = scratch.getArrayOfWritePointers();

    for (int j = 0; j < numSamples; ++j)
    {
        float peak = 0.0f;

        for (int ch = 0; ch < numChannels; ++ch)
            peak = std::max (peak, std::abs (high[ch][j]));

        const auto c = peak > envelope ? attackCoeff : releaseCoeff;
        envelope = envelope * c + (1.0f - c) * peak;

        if (envelope > threshold)
        {
            const auto level = std::max (20.0f * std::log10 (envelope), -100.0f);
            // 10:1 removes nine tenths of the overshoot: 10 dB over gives 9 dB of reduction.
            const auto reduction = 0.9f * (level - thresholdDb);
            const auto gain = reduction >= 100.0f ? 0.0f : std::pow (10.0f, -reduction / 20.0f);
            largestReduction = std::max (largestReduction, reduction);

            for (int ch = 0; ch < numChannels; ++ch)
                high[ch][j] *= gain;
        }
    }

    // Positive dB, the block's peak reduction; 0 when the envelope stayed below the threshold.
    gainReductionDb.store (largestReduction, std::memory_order_relaxed);

    for (int ch = 0; ch < numChannels; ++ch)
        block.addFrom (ch, 0, scratch, ch, 0, numSamples);
}
