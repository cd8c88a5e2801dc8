/*
 * Runs a room's signal through pre-delay, reverb, two filters and ducking, in place and in that
 * order. Settings flow one way: applyMixplanData writes the message-side fields, publishLocked
 * hands a copy over, and process pulls it and lets applyLive derive coefficients, reverb
 * parameters and delay length. prepare takes that last step straight from the fields, so settings
 * made earlier take effect without a handover. The mutex covers the fields; the audio side works
 * from its own copy in live.
 */
#include "dsp/RoomDsp.h"

#include "dsp/FilterDesign.h"
#include "dsp/PluginCommunicationBus.h"
#include "dsp/ReportValue.h"

#include <algorithm>
#include <cmath>

namespace
{
// Resolved once in the constructor, so process compares no strings. The bus values are static, so
// the pointer stays valid; a room not listed gets null, and process then reads a level of 0.
const std::atomic<float>* duckSourceFor (const juce::String& roomId)
{
    if (roomId == "vocalRoom")
        return &PluginCommunicationBus::vocalEnvelope;
    if (roomId == "instrumentRoom")
        return &PluginCommunicationBus::instBusEnvelope;
    if (roomId == "drumRoom")
        return &PluginCommunicationBus::drumBusEnvelope;
    if (roomId == "melodyRoom")
        return &PluginCommunicationBus::melodyBusEnvelope;
    return nullptr;
}

float busThresholdFor (const juce::String& roomId)
{
    if (roomId == "vocalRoom")
        return PluginCommunicationBus::vocalThreshold.load();
    if (roomId == "drumRoom")
        return PluginCommunicationBus::drumBusThreshold.load();
    if (roomId == "instrumentRoom")
        return PluginCommunicationBus::instBusThreshold.load();
    if (roomId == "melodyRoom")
        return PluginCommunicationBus::melodyBusThreshold.load();
    return -20.0f;
}

juce::Reverb::Parameters roomReverbParameters (float roomSize, float freezeMode)
{
    juce::Reverb::Parameters p;
    p.roomSize = roomSize;
    p.damping = 0.5f;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = 1.0f;
    p.freezeMode = freezeMode;
    return p;
}

bool usableRate (double rate) noexcept { return rate > 0.0 && std::isfinite (rate); }
} // namespace

RoomDsp::RoomDsp (const RoomDef& definition, juce::AudioProcessorValueTreeState& tree)
    : def (definition),
      apvts (tree),
      // The high cut is first order from the start: a filter whose order
      // changes reallocates its state on its next block, which would be the
      // audio thread.
      lowCutFilter (new juce::dsp::IIR::Coefficients<float> (0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)),
      highCutFilter (new juce::dsp::IIR::Coefficients<float> (0.0f, 0.0f, 0.0f, 0.0f))
{
    reverb.setParameters (roomReverbParameters (0.5f, 0.0f));
    duckSource = duckSourceFor (def.id);

    if (def.hasCompressor)
        thresholdParameter = apvts.getRawParameterValue (def.id + "_threshold");
}

RoomDsp::~RoomDsp() = default;

int RoomDsp::predelaySamplesFor (float ms, double rate) noexcept
{
    if (! usableRate (rate))
        return 1;

    // NaN reads as 0 ms; anything beyond the maximum is held there, so the
    // result always fits the lines sized in prepare.
    const float heldMs = ms > 0.0f ? std::min (ms, maxPredelayMs) : 0.0f;
    // 10 ms at 44100 Hz gives 441 samples. 0 ms still gives 1, because process takes a remainder
    // by this length.
    const double samples = std::round ((double) (heldMs / 1000.0f) * rate);
    return std::max (1, (int) samples);
}

float RoomDsp::roomSizeForDecay (float value) noexcept
{
    // 225 lies halfway between 27 and 423: 198 / 396 = 0.5, giving 0.05 + 0.3 = 0.35.
    const float position = (value - 27.0f) / 396.0f;
    const float held = position > 0.0f ? std::min (position, 1.0f) : 0.0f;   // NaN reads as 0
    return 0.05f + 0.6f * held;
}

RoomDsp::Settings RoomDsp::currentSettings() const noexcept
{
    return { predelayMs, decay, lowCutHz, highCutHz };
}

void RoomDsp::prepare (const juce::dsp::ProcessSpec& spec)
{
    const std::lock_guard<std::mutex> lock (settingsMutex);

    sampleRate = spec.sampleRate;
    // sampleRate keeps what the host passed, while the audio side computes with a rate that is
    // always positive and finite.
    liveSampleRate = usableRate (spec.sampleRate) ? spec.sampleRate : 44100.0;

    // Per-sample decay factors for time constants of 50 ms and 400 ms; process raises them to the
    // block length.
    duckAttackCoeff = std::exp (-1.0f / (0.05f * (float) liveSampleRate));
    duckReleaseCoeff = std::exp (-1.0f / (0.4f * (float) liveSampleRate));

    reverb.setSampleRate (liveSampleRate);
    lowCutFilter.prepare (spec);
    highCutFilter.prepare (spec);
    preparedChannels = (int) spec.numChannels;

    // Every line can hold the longest pre-delay, so no later setting resizes it.
    const auto capacity = (size_t) predelaySamplesFor (maxPredelayMs, liveSampleRate);
    predelayLines.assign (spec.numChannels, std::vector<float> (capacity, 0.0f));

    if (def.hasCompressor)
    {
        compressor.sampleRate = liveSampleRate;
        compressor.envelopeDb = -100.0f;
        compressor.gainReductionDb = 0.0f;
    }

    // The applied settings survive a prepare: the pre-delay is recomputed from
    // its milliseconds at the new rate, and the filters redesigned for it.
    predelaySamples = predelaySamplesFor (predelayMs, liveSampleRate);
    // A set still waiting is taken and at once replaced by the fields, which are at least as new.
    // applyLive comes after the lines, filters and live rate are ready, because it writes to or
    // computes from each of them.
    handoff.pull (live);
    live = currentSettings();
    applyLive (live);
    configureCompressorLocked();
}

void RoomDsp::updateFilters()
{
    const std::lock_guard<std::mutex> lock (settingsMutex);
    publishLocked();
}

void RoomDsp::publishLocked()
{
    // With a rate of 0 or less nothing is handed over; the values wait in the fields until the
    // next prepare applies them.
    if (sampleRate <= 0.0)
        return;

    handoff.publish (currentSettings());
    configureCompressorLocked();
}

void RoomDsp::configureCompressorLocked()
{
    if (! def.hasCompressor)
        return;

    // Configured for completeness; the room chain never runs this compressor.
    compressor.ratio = std::max (compressorRatio, 1.01f);
    // The fields keep the report's raw numbers; only the compressor's copies are floored, so a
    // release of 0 becomes 1 ms.
    compressor.attackMs = std::max (compressorAttackMs, 0.1f);
    compressor.releaseMs = std::max (compressorReleaseMs, 1.0f);
    compressor.kneeDb = std::max (compressorKneeDb, 0.0f);
    compressor.thresholdDb = busThresholdFor (def.id);
}

void RoomDsp::applyMixplanData (const MixplanData& data)
{
    const std::lock_guard<std::mutex> lock (settingsMutex);

    // For this room the keys are looked up with capitals. A missing key leaves its field as it
    // was.
    const bool capitalised = def.id == "backingVocalRoom";
    ReportValue::read (data, capitalised ? "Predelay" : "predelay", predelayMs);
    ReportValue::read (data, capitalised ? "Decay" : "decay", decay);
    ReportValue::read (data, capitalised ? "Room Low Cut" : "room lowcut", lowCutHz);
    ReportValue::read (data, capitalised ? "Room High Cut" : "room highcut", highCutHz);

    if (def.hasCompressor)
    {
        ReportValue::read (data, "room attack", compressorAttackMs);
        ReportValue::read (data, "room release", compressorReleaseMs);

        const auto ratio = data.find ("room ratio");
        // "4:1" is cut to "4" and read as 4; without a colon the whole text is read.
        if (ratio != data.end() && ratio->second.isNotEmpty())
            compressorRatio = ReportValue::number (ratio->second.upToFirstOccurrenceOf (":", false, false));

        const auto knee = data.find ("room knee");
        if (knee != data.end() && knee->second.isNotEmpty())
            compressorKneeDb = knee->second.equalsIgnoreCase ("soft") ? 6.0f : 0.0f;

        ReportValue::read (data, "room gain reduction", compressorGainReductionDb);
    }

    predelaySamples = predelaySamplesFor (predelayMs, sampleRate > 0.0 ? sampleRate : 44100.0);
    publishLocked();
}

void RoomDsp::applyLive (const Settings& settings) noexcept
{
    // Coefficients go into the filters' existing sets (same order, no
    // allocation); the reverb takes its parameters here, on the thread that
    // runs it.
    writeCoefficients (*lowCutFilter.state, FilterDesign::butterworthHighPass (liveSampleRate, settings.lowCutHz));
    writeCoefficients (*highCutFilter.state, FilterDesign::firstOrderLowPass (liveSampleRate, settings.highCutHz));

    // No report field sets freeze, so the reverb's present value is carried over.
    const float freezeMode = reverb.getParameters().freezeMode;
    reverb.setParameters (roomReverbParameters (roomSizeForDecay (settings.decay), freezeMode));

    activePredelay = predelaySamplesFor (settings.predelayMs, liveSampleRate);
    // The lines restart empty whenever a set is applied. Clearing the slots in use is enough: a
    // later, longer pre-delay comes through here too and clears its own.
    predelayWritePos = 0;
    for (auto& line : predelayLines)
        std::fill (line.begin(), line.begin() + std::min ((size_t) activePredelay, line.size()), 0.0f);
}

void RoomDsp::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (handoff.pull (live))
        applyLive (live);

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const int filteredChannels = std::min (numChannels, preparedChannels);

    // 1. Pre-delay: swap each sample with the line, one shared position.
    if (! predelayLines.empty() && numSamples > 0)
    {
        // Each line is a ring of this length, so the value swapped out went in exactly that many
        // samples ago.
        const int length = std::min (activePredelay, (int) predelayLines.front().size());
        const int lines = std::min (numChannels, (int) predelayLines.size());

        for (int ch = 0; ch < lines; ++ch)
        {
            float* samples = buffer.getWritePointer (ch);
            float* line = predelayLines[(size_t) ch].data();
            int p = predelayWritePos;

            for (int i = 0; i < numSamples; ++i)
            {
                std::swap (samples[i], line[p]);
                if (++p == length)
                    p = 0;
            }
        }

        // The channels all started from the same position, so it moves on once, after the loop.
        // With length 441, position 400 and 512 samples, 912 % 441 = 30. The sum is 64-bit so that
        // it cannot overflow.
        predelayWritePos = (int) (((long long) predelayWritePos + numSamples) % length);
    }

    // 2. Reverb, fully wet; only mono and stereo blocks have one.
    if (numChannels == 2)
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    else if (numChannels == 1)
        reverb.processMono (buffer.getWritePointer (0), numSamples);

    // 3. Low cut, then high cut.
    if (filteredChannels > 0 && numSamples > 0)
    {
        Filter::processPair (lowCutFilter, highCutFilter, buffer.getArrayOfWritePointers(),
                             (size_t) filteredChannels, (size_t) numSamples);
    }

    // 4. Duck under the source's envelope, followed once per block.
    float target = duckSource != nullptr ? duckSource->load() : 0.0f;
    // The envelope feeds back into itself, so a NaN or infinity let in once would stay.
    if (! std::isfinite (target))
        target = 0.0f;

    if (target <= 0.0f && duckEnvelope <= 0.0001f)
        return;

    if (target > duckEnvelope)
    {
        // One step stands for the whole block: 441 samples at 44100 Hz give a = exp(-0.2) = 0.82,
        // so the envelope covers 18 % of the way to target.
        const float a = std::pow (duckAttackCoeff, (float) numSamples);
        duckEnvelope = target * (1.0f - a) + duckEnvelope * a;
    }
    else
    {
        // The release falls toward 0, not toward target; once it is below target, the branch above
        // raises it again.
        duckEnvelope *= std::pow (duckReleaseCoeff, (float) numSamples);
    }

    // An envelope of 1 gives -6 dB, a gain of about 0.5; an envelope of 0.5 gives -3 dB, about
    // 0.71.
    const float gainDb = -6.0f * duckEnvelope;
    const float gain = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), gain, numSamples);
}
