#include "dsp/MasterDsp.h"

#include "dsp/FastMath.h"
#include "dsp/FilterDesign.h"
#include "dsp/ReportValue.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float bandDrive[4] = { 2.2f, 1.8f, 1.6f, 4.5f };
constexpr float bandBias[4] = { 0.12f, 0.0f, 0.0f, 0.0f };

constexpr float mcutQ = 5.0f;
constexpr float mcutGainDb = -1.6f;
constexpr float userEqQ = 0.7f;

// -1 dBFS.
const float limiterCeiling = std::pow (10.0f, -1.0f / 20.0f);

// dB to a linear factor; -100 dB and below is silence.
float gainFromDb (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

// v held at or above floor; a value that is not a number also becomes floor.
float atLeast (float v, float floor) noexcept
{
    return v >= floor ? v : floor;
}

float readParam (const std::atomic<float>* p, float fallback) noexcept
{
    return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
}

void setCoefficients (MasterDsp::Filter& filter, const std::array<float, 6>& values) noexcept
{
    writeCoefficients (*filter.state, values);
}

void runFilter (MasterDsp::Filter& filter, juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// A report value counts when its key is there with a non-empty text.
const juce::String* present (const MixplanData& map, const juce::String& key)
{
    const auto it = map.find (key);
    return it != map.end() && it->second.isNotEmpty() ? &it->second : nullptr;
}

// Master bells hold their frequency inside 10 Hz .. 0.49 x fs; a gain that is
// not a number is taken as 0 dB.
std::array<float, 6> peakDesign (double fs, float frequency, float q, float gainDb) noexcept
{
    const float f = FilterDesign::safeFrequency (fs, frequency);
    const float g = gainFromDb (std::isfinite (gainDb) ? gainDb : 0.0f);
    return FilterDesign::peak (fs, f, q, std::max (g, 1.0e-15f));
}
} // namespace

float MasterDsp::saturate (int band, float x, float mix) noexcept
{
    const float d = bandDrive[band];
    const float beta = bandBias[band];
    const float t = std::tanh (d);
    return ((FastMath::tanh ((x + beta) * d) - std::tanh (beta * d)) / t - x) * mix + x;
}

MasterDsp::MasterDsp (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    for (int n = 1; n <= numBands; ++n)
    {
        const juce::String prefix = "master_band" + juce::String (n);
        bandThresholdParam[n - 1] = parameters.getRawParameterValue (prefix + "_threshold");
        bandLevelParam[n - 1] = parameters.getRawParameterValue (prefix + "_level");
        bandSatParam[n - 1] = parameters.getRawParameterValue (prefix + "_sat");
    }
    outputGainParam = parameters.getRawParameterValue ("master_outputGain");

    for (auto& chain : bandChains)
        chain.init (0);

    // Usable coefficients from the start, at the default rate.
    updateFilters();
}

MasterDsp::~MasterDsp() = default;

void MasterDsp::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    preparedChannels = static_cast<int> (spec.numChannels);
    preparedBlockSize = static_cast<int> (spec.maximumBlockSize);

    lowCut.prepare (spec);
    for (auto& chain : bandChains)
        chain.prepare (spec);

    for (int b = 0; b < numBands; ++b)
    {
        auto& comp = bandCompressors[static_cast<size_t> (b)];
        comp.sampleRate = spec.sampleRate;
        comp.envelopeDb = -100.0f;
        comp.gainReductionDb.store (0.0f);
        bandBuffers[static_cast<size_t> (b)].setSize (preparedChannels, preparedBlockSize);
    }

    limiter.sampleRate = spec.sampleRate;
    limiter.envelope = 0.0f;
    limiter.ceiling = limiterCeiling;

    analyzer.prepare (spec.sampleRate);

    // Unlike a block, a preparation builds every point from the values it holds,
    // even one at 10 Hz or below that the blocks have kept on its old bell.
    {
        MasterUserEq pending;
        userEqHandoff.pull (pending);
        const std::lock_guard<std::mutex> lock (writerMutex);
        liveUserEq = userEqStored;
    }
    for (int i = 0; i < 3; ++i)
    {
        userEq[static_cast<size_t> (i)].prepare (spec);
        designUserEqPoint (i);
    }

    for (auto& cut : mcut)
        cut.prepare (spec);

    loudness.prepare (spec.sampleRate);

    settingsHandoff.pull (live);
    updateFilters();
}

void MasterDsp::applyMixplanData (const MixplanData& map)
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    MasterSettings s = stored;

    // A number that overflows to infinity counts as unreadable, so its floor applies.
    const auto number = [] (const juce::String& text) { return ReportValue::number (text); };

    if (auto* v = present (map, "lowcut"))
        s.lowCutFreq = number (*v);
    s.lowCutFreq = atLeast (s.lowCutFreq, 10.0f);

    for (int i = 0; i < 3; ++i)
    {
        if (auto* v = present (map, "crossover" + juce::String (i + 1)))
            s.crossoverFreq[i] = number (*v);
        s.crossoverFreq[i] = atLeast (s.crossoverFreq[i], 10.0f);
    }

    for (int b = 0; b < numBands; ++b)
    {
        const juce::String band = "band" + juce::String (b + 1);

        if (auto* v = present (map, band + " attack"))
            s.bandAttackMs[b] = number (*v);
        s.bandAttackMs[b] = atLeast (s.bandAttackMs[b], 0.1f);

        if (auto* v = present (map, band + " release"))
            s.bandReleaseMs[b] = number (*v);
        s.bandReleaseMs[b] = atLeast (s.bandReleaseMs[b], 1.0f);

        if (auto* v = present (map, band + " ratio"))
            s.bandRatio[b] = atLeast (number (v->upToFirstOccurrenceOf (":", false, false)), 1.01f);

        if (auto* v = present (map, band + " knee"))
            s.bandKneeDb[b] = v->equalsIgnoreCase ("soft") ? 6.0f : 0.0f;
    }

    if (auto* v = present (map, "lim release"))
        s.limiterReleaseMs = number (*v);
    s.limiterReleaseMs = atLeast (s.limiterReleaseMs, 1.0f);

    for (int i = 0; i < 3; ++i)
    {
        if (auto* v = present (map, "mcut" + juce::String (i + 1)))
            s.mcutFreq[i] = number (*v);
        s.mcutFreq[i] = atLeast (s.mcutFreq[i], 100.0f);
    }

    stored = s;
    // Even an unchanged set is published: the audio thread then rebuilds every filter.
    settingsHandoff.publish (s);
}

MasterSettings MasterDsp::getSettings() const
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    return stored;
}

void MasterDsp::setUserEqPoint (int index, float frequencyHz, float gainDb)
{
    if (index < 0 || index >= 3)
        return;

    const std::lock_guard<std::mutex> lock (writerMutex);
    userEqStored.freq[index] = frequencyHz;
    userEqStored.gainDb[index] = gainDb;
    userEqHandoff.publish (userEqStored);
}

void MasterDsp::setUserEq (const MasterUserEq& points)
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    userEqStored = points;
    userEqHandoff.publish (userEqStored);
}

MasterUserEq MasterDsp::getUserEq() const
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    return userEqStored;
}

void MasterDsp::designUserEqPoint (int index) noexcept
{
    setCoefficients (userEq[static_cast<size_t> (index)],
                     peakDesign (sampleRate, liveUserEq.freq[index], userEqQ, liveUserEq.gainDb[index]));
}

void MasterDsp::updateFilters() noexcept
{
    if (! (sampleRate > 0.0))
        return;

    const double fs = sampleRate;

    setCoefficients (lowCut, FilterDesign::butterworthHighPass (fs, atLeast (live.lowCutFreq, 10.0f)));

    // The chains hold their frequency inside 10 Hz .. 0.49 x fs themselves.
    const float x1 = live.crossoverFreq[0];
    const float x2 = live.crossoverFreq[1];
    const float x3 = live.crossoverFreq[2];
    bandChains[0].setAllLP (fs, x1);
    bandChains[1].setAllHP (fs, x1);
    bandChains[2].setAllLP (fs, x2);
    bandChains[3].setAllHP (fs, x1);
    bandChains[4].setAllHP (fs, x2);
    bandChains[5].setAllLP (fs, x3);
    bandChains[6].setAllHP (fs, x1);
    bandChains[7].setAllHP (fs, x2);
    bandChains[8].setAllHP (fs, x3);

    for (int b = 0; b < numBands; ++b)
    {
        auto& comp = bandCompressors[static_cast<size_t> (b)];
        comp.ratio = atLeast (live.bandRatio[b], 1.01f);
        comp.attackMs = atLeast (live.bandAttackMs[b], 0.1f);
        comp.releaseMs = atLeast (live.bandReleaseMs[b], 1.0f);
        comp.kneeDb = atLeast (live.bandKneeDb[b], 0.0f);
        comp.thresholdDb = readParam (bandThresholdParam[b], 0.0f);
    }

    limiter.releaseMs = live.limiterReleaseMs;
    const double releaseSeconds = limiter.releaseMs > 1.0f ? limiter.releaseMs / 1000.0 : 0.001;
    limiter.releaseCoeff = static_cast<float> (std::exp (-1.0 / (limiter.sampleRate * releaseSeconds)));
    limiter.ceiling = limiterCeiling;

    for (int i = 0; i < 3; ++i)
        setCoefficients (mcut[static_cast<size_t> (i)], peakDesign (fs, live.mcutFreq[i], mcutQ, mcutGainDb));
}

void MasterDsp::process (juce::AudioBuffer<float>& block) noexcept
{
    const int channels = std::min (block.getNumChannels(), preparedChannels);
    const int total = block.getNumSamples();

    if (channels <= 0 || preparedBlockSize <= 0)
        return;

    // Work through a view so a block larger than prepared never reallocates.
    // (A view of fewer than 32 channels keeps its pointer table inline.)
    int start = 0;
    do
    {
        const int n = std::min (total - start, preparedBlockSize);
        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), channels, start, n);
        processPiece (piece);
        start += n;
    } while (start < total);
}

void MasterDsp::processPiece (juce::AudioBuffer<float>& block) noexcept
{
    const int numChannels = block.getNumChannels();
    const int n = block.getNumSamples();

    // A sample that is not a number would poison every filter memory for good.
    // Inside the plug-in the processor's entry pass has cleaned the block
    // already; this stays for callers that drive the master directly.
    for (int c = 0; c < numChannels; ++c)
    {
        float* d = block.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (d[i]))
                d[i] = 0.0f;
    }

    // 1. Settings: a newly handed-over set rebuilds the filters.
    if (settingsHandoff.pull (live))
        updateFilters();

    // 2. Low cut.
    runFilter (lowCut, block);

    // 3. Band copies. Bands 2 to 4 all start with the same high-pass at x1,
    // and bands 3 and 4 with the same high-pass at x2 after it: chains with
    // the same coefficients, the same input and (prepared together) the same
    // memories give bit-identical output, so each shared path runs once and
    // is copied on. bandChains[3] and [6] (high-pass x1) and bandChains[7]
    // (high-pass x2) duplicate bandChains[1] and [4] and are never run.
    for (auto& buf : bandBuffers)
        buf.setSize (numChannels, n, false, false, true);

    const auto copyBand = [numChannels, n] (const juce::AudioBuffer<float>& from, juce::AudioBuffer<float>& to)
    {
        for (int c = 0; c < numChannels; ++c)
            to.copyFrom (c, 0, from, c, 0, n);
    };

    copyBand (block, bandBuffers[0]);
    copyBand (block, bandBuffers[1]);
    bandChains[0].process (bandBuffers[0]);   // low-pass x1
    bandChains[1].process (bandBuffers[1]);   // high-pass x1, shared by bands 2 to 4
    copyBand (bandBuffers[1], bandBuffers[2]);
    bandChains[2].process (bandBuffers[1]);   // low-pass x2
    bandChains[4].process (bandBuffers[2]);   // high-pass x2, shared by bands 3 and 4
    copyBand (bandBuffers[2], bandBuffers[3]);
    bandChains[5].process (bandBuffers[2]);   // low-pass x3
    bandChains[8].process (bandBuffers[3]);   // high-pass x3

    // 4. Per band: saturation, compression, level.
    for (int b = 0; b < numBands; ++b)
    {
        auto& buf = bandBuffers[static_cast<size_t> (b)];

        const float s = readParam (bandSatParam[b], 0.0f);
        if (s > 0.05f)
        {
            const float mix = juce::jlimit (0.0f, 1.0f, s / 3.0f);
            if (mix >= 0.001f && numChannels > 0 && n > 0 && std::tanh (bandDrive[b]) > 0.0001f)
            {
                // saturate(), with its two constant tangents taken once per block.
                const float d = bandDrive[b];
                const float beta = bandBias[b];
                const float t = std::tanh (d);
                const float offset = std::tanh (beta * d);

                for (int c = 0; c < numChannels; ++c)
                {
                    float* x = buf.getWritePointer (c);
                    for (int i = 0; i < n; ++i)
                        x[i] = ((FastMath::tanh ((x[i] + beta) * d) - offset) / t - x[i]) * mix + x[i];
                }
            }
        }

        auto& comp = bandCompressors[static_cast<size_t> (b)];
        const float threshold = readParam (bandThresholdParam[b], 0.0f);
        float reduction = 0.0f;
        if (threshold < -1.0f)
        {
            comp.thresholdDb = threshold;
            comp.processWithDetector (buf, buf);
            reduction = comp.gainReductionDb.load (std::memory_order_relaxed);
        }
        bandGainReductionDb[b].exchange (reduction);

        buf.applyGain (gainFromDb (readParam (bandLevelParam[b], 0.0f)));
    }

    // 5. Sum, or the soloed band.
    block.clear();
    for (int b = 0; b < numBands; ++b)
    {
        const int solo = soloBand.load (std::memory_order_relaxed);
        if (solo < 0 || solo == b)
            for (int c = 0; c < numChannels; ++c)
                block.addFrom (c, 0, bandBuffers[static_cast<size_t> (b)], c, 0, n);
    }

    // 6. Output gain.
    block.applyGain (gainFromDb (readParam (outputGainParam, 0.0f)));

    // 8. User equaliser: a newly handed-over set rebuilds the points that sit
    // above 10 Hz; a point at or below keeps its previous filter. (Designed
    // here, before the fixed cuts run: the design does not depend on them.)
    {
        MasterUserEq incoming;
        if (userEqHandoff.pull (incoming))
        {
            for (int i = 0; i < 3; ++i)
            {
                if (incoming.freq[i] > 10.0f)
                {
                    liveUserEq.freq[i] = incoming.freq[i];
                    liveUserEq.gainDb[i] = incoming.gainDb[i];
                    designUserEqPoint (i);
                }
            }
        }
    }

    // 7 and 8. The fixed cuts, then the user points, two filters per pass.
    {
        float* const* data = block.getArrayOfWritePointers();
        const auto channels = static_cast<size_t> (numChannels);
        const auto samples = static_cast<size_t> (n);
        Filter::processPair (mcut[0], mcut[1], data, channels, samples);
        Filter::processPair (mcut[2], userEq[0], data, channels, samples);
        Filter::processPair (userEq[1], userEq[2], data, channels, samples);
    }

    // 9. Limiter: instant attack, so the envelope is never below the current
    // peak and no sample leaves above the ceiling.
    {
        const float ceiling = limiter.ceiling;
        const float coeff = limiter.releaseCoeff;
        float e = limiter.envelope;
        float* const* data = block.getArrayOfWritePointers();

        for (int i = 0; i < n; ++i)
        {
            float p = 0.0f;
            for (int c = 0; c < numChannels; ++c)
                p = std::max (p, std::abs (data[c][i]));

            e = p > e ? p : p * (1.0f - coeff) + e * coeff;

            if (e > ceiling)
            {
                const float gain = ceiling / e;
                // The quotient can round one step high; the result is held at the ceiling.
                for (int c = 0; c < numChannels; ++c)
                    data[c][i] = juce::jlimit (-ceiling, ceiling, data[c][i] * gain);
            }
        }
        limiter.envelope = e;
    }

    // 10. Loudness.
    shortTermLufs.exchange (loudness.measure (block));

    // 11. Spectrum feed: the channel mean.
    if (n > 0)
    {
        const float* const* data = block.getArrayOfReadPointers();
        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < numChannels; ++c)
                sum += data[c][i];
            analyzer.pushSample (numChannels >= 2 ? sum / static_cast<float> (numChannels) : sum);
        }
    }
}
