/*
 * Runs the audio chain of one mixer strip in place, with the stages chosen by the strip's
 * definition and id. Report values are read into plain fields under writerMutex, packed into a
 * ChannelStripSettings and published through handoff. On the audio side, processChunk pulls the
 * newest set, hands it to the stages, redesigns the filters whose inputs changed and then runs the
 * stages in their numbered order. Knobs take a separate path, as atomic values read while a chunk
 * is processed. prepare must accept a spec before process touches a buffer. Strips also act on one
 * another through PluginCommunicationBus: the snare's envelope drives a cut on the overheads, and
 * the vocal's lowers the melody bus.
 */
#include "dsp/ChannelStripDsp.h"

#include "dsp/PluginCommunicationBus.h"
#include "dsp/ReportValue.h"
#include "dsp/TubeSaturation.h"

#include <algorithm>
#include <cmath>

namespace
{
//==============================================================================
// Reading the report. A key counts only with a non-empty value; a number is the
// value's leading decimal number, and one that does not read as a finite
// float counts as unreadable, that is 0.

const juce::String* givenValue (const MixplanData& data, const char* key)
{
    const auto found = data.find (juce::String (key));

    // A key with empty text is treated like an absent one, so the caller's earlier value survives.
    // The returned pointer refers into the map and holds as long as the entry does.
    if (found == data.end() || found->second.isEmpty())
        return nullptr;

    return &found->second;
}

float readableNumber (const juce::String& text)
{
    return ReportValue::number (text);
}

// True means the key was given, not that its text made sense: an unreadable value still overwrites
// destination with 0. That is why callers put a floor under the result or test it for being above
// 0.
bool readNumber (const MixplanData& data, const char* key, float& destination)
{
    if (const auto* value = givenValue (data, key))
    {
        destination = readableNumber (*value);
        return true;
    }

    return false;
}

bool readNumber (const MixplanData& data, const juce::String& key, float& destination)
{
    return readNumber (data, key.toRawUTF8(), destination);
}

// "4.2:1" gives 4.2; a text without a colon is read whole.
bool readRatio (const MixplanData& data, const char* key, float& destination)
{
    if (const auto* value = givenValue (data, key))
    {
        destination = readableNumber (value->upToFirstOccurrenceOf (":", false, false));
        return true;
    }

    return false;
}

// "soft" in any letter case is a 6 dB knee; any other text is a hard knee.
bool readKnee (const MixplanData& data, const char* key, float& destination)
{
    // Without a value the knee keeps what it had; the hard knee is chosen by a given text other
    // than "soft", not by a missing key.
    if (const auto* value = givenValue (data, key))
    {
        destination = value->equalsIgnoreCase ("soft") ? 6.0f : 0.0f;
        return true;
    }

    return false;
}

// The report's make-up is fixed, not measured: a crafted report could ask for
// any amount, so it is held to what a mix could ever want.
constexpr float maxMakeUpDb = 24.0f;

// The comparison is written out because std::max (value, floor) would return a NaN value: it tests
// value < floor, which is false for NaN, and hands back its first argument.
float atLeast (float value, float floor) noexcept
{
    return value > floor ? value : floor; // NaN gives the floor
}

// A parameter that was not found reads as 0. Relaxed order is enough because a knob is a single
// number and no other data is published along with it.
float knobValue (const std::atomic<float>* parameter) noexcept
{
    return parameter != nullptr ? parameter->load (std::memory_order_relaxed) : 0.0f;
}

// An empty result means the strip gets no RoomDsp. Ids that begin with "tom" share one room type.
juce::String roomIdFor (const juce::String& stripId)
{
    if (stripId == "vocal")           return "vocalRoom";
    if (stripId == "backingVocalBus") return "backingVocalRoom";
    if (stripId == "snare")           return "snareRoom";
    if (stripId.substring (0, 3) == "tom") return "tomRoom";
    if (stripId == "drumBus")         return "drumRoom";
    if (stripId == "instrumentBus")   return "instrumentRoom";
    if (stripId == "melodyBus")       return "melodyRoom";
    return {};
}

// The report section whose lines feed a strip's room send. The backing vocals'
// room lines sit in the strip's own section under the same prefix.
juce::String roomPrefixFor (const juce::String& stripId)
{
    // Snare and toms have a room type but no prefix here, so applyRoomMixplanData returns early
    // for them and their rooms receive nothing from the report by that route.
    if (stripId == "vocal")           return "Enek";
    if (stripId == "drumBus")         return "Dob";
    if (stripId == "instrumentBus")   return "Kisero";
    if (stripId == "melodyBus")       return "Diszito";
    if (stripId == "backingVocalBus") return "Backing Voc";
    return {};
}

// The tree returns null for an id it does not hold. Users of these pointers therefore test for
// null or go through knobValue or thresholdKnob.
std::atomic<float>* rawParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return tree.getRawParameterValue (id);
}

void copyInto (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
        destination.copyFrom (ch, 0, source, ch, 0, numSamples);
}

// Block-rate follower coefficient: the per-sample one raised to the block length.
float perBlock (float perSampleCoeff, int numSamples) noexcept
{
    // One step with this coefficient equals numSamples single steps towards an unchanged target.
    // At 48 kHz a 2 ms coefficient is exp (-1/96), about 0.9896; over a block of 96 samples it
    // becomes about 0.37, so the follower covers 63 % of the distance.
    return std::pow (perSampleCoeff, (float) numSamples);
}
} // namespace

//==============================================================================
ChannelStripDsp::ChannelStripDsp (const ChannelStripDef& definition, juce::AudioProcessorValueTreeState& tree)
    : def (definition), parameters (tree)
{
    const auto& id = def.id;

    // The order of tests does not matter for the exact ids; the tom test is a prefix match, so
    // numbered toms land on one kind. An id that matches nothing leaves kind at its initial value.
    if (id == "vocal")                kind = Kind::vocal;
    else if (id == "backingVocalBus") kind = Kind::backingVocals;
    else if (id == "bass")            kind = Kind::bass;
    else if (id == "instrumentBus")   kind = Kind::instrumentBus;
    else if (id == "melodyBus")       kind = Kind::melodyBus;
    else if (id == "drumBus")         kind = Kind::drumBus;
    else if (id == "kick")            kind = Kind::kick;
    else if (id == "snare")           kind = Kind::snare;
    else if (id == "hihat")           kind = Kind::hihat;
    else if (id == "overhead")        kind = Kind::overhead;
    else if (id.startsWith ("tom"))   kind = Kind::tom;

    const auto numCuts = def.cutBands.size();
    const auto numBoosts = def.boostBands.size();

    // The filter vectors reach their final size here, before equaliserFilters takes the addresses
    // of their elements. Adding or removing filters later could move them and leave those pointers
    // dangling.
    for (size_t i = 0; i < numCuts; ++i)
    {
        cutFilters.push_back (StripFilterDesign::makeIdentityFilter (2));
        cutListenFilters.push_back (StripFilterDesign::makeIdentityFilter (2));
    }

    for (size_t i = 0; i < numBoosts; ++i)
    {
        boostFilters.push_back (StripFilterDesign::makeIdentityFilter (2));
        boostListenFilters.push_back (StripFilterDesign::makeIdentityFilter (2));
    }

    // Steps 13 to 15 in order, run two filters per pass.
    for (auto& filter : cutFilters)
        equaliserFilters.push_back (&filter);
    for (auto& filter : boostFilters)
        equaliserFilters.push_back (&filter);
    if (def.hasHighCut)
        equaliserFilters.push_back (&highCut);

    // These vectors have one entry per band of the definition, and applyLocked indexes them by the
    // definition's band number. The sizes have to stay equal.
    cutFreqs.assign (numCuts, 1000.0f);
    cutQs.assign (numCuts, 3.5f);
    boostFreqs.assign (numBoosts, 1000.0f);
    boostQs.assign (numBoosts, 1.0f);
    designedBoostGains.assign (numBoosts, 0.0f);

    // Raw value pointers, looked up once.
    if (def.hasCompressor)
        thresholdParam = rawParameter (tree, id + "_threshold");

    if (numCuts > 0)
        cutGainParam = rawParameter (tree, id + "_cutGain");

    if (def.hasDeEsser)
        deesserAmountParam = rawParameter (tree, id + "_deesserAmount");

    if (kind == Kind::kick)
        subAmountParam = rawParameter (tree, "kick_subAmount");

    if (kind == Kind::snare)
        snapAmountParam = rawParameter (tree, "snare_snapAmount");

    if (kind == Kind::bass)
        tubeAmountParam = rawParameter (tree, "bass_tubeAmount");

    // processChunk runs the air stage wherever this pointer is set, without looking at the kind
    // again, so this condition decides which strips have it. prepare must cover the same kinds.
    if (kind == Kind::vocal || kind == Kind::backingVocals || kind == Kind::drumBus)
        airAmountParam = rawParameter (tree, id + "_airAmount");

    if (kind == Kind::snare)
        layerLevelParam = rawParameter (tree, "snare_layerLevel");

    if (def.hasDelay || def.hasPingPong)
        delayLevelParam = rawParameter (tree, id + "_delayLevel");

    if (kind == Kind::snare || kind == Kind::bass || kind == Kind::overhead)
        phaseInvertParam = rawParameter (tree, id + "_phaseInvert");

    if (def.hasRoom)
    {
        const auto roomId = roomIdFor (id);

        if (roomId.isNotEmpty())
            for (const auto& roomDef : getAllRoomTypes())
                if (roomDef.id == roomId)
                {
                    room = std::make_unique<RoomDsp> (roomDef, tree);
                    break;
                }

        roomLevelParam = rawParameter (tree, id + "_roomLevel");
    }

    if (kind == Kind::overhead)
        overheadDuckParam = rawParameter (tree, id + "_duckAmount");

    if (kind == Kind::bass)
        pocketParam = rawParameter (tree, "bass_pocket");

    // A null pointer is stored too when a band's knob is not found. This keeps entry i in step
    // with boostFilters[i], and designFilters then takes that band as 0 dB.
    for (const auto& band : def.boostBands)
        boostGainParams.push_back (rawParameter (tree, id + "_" + band.freqKey + "Gain"));

    if (kind == Kind::melodyBus)
    {
        vocalDuckParam = rawParameter (tree, "melodyBus_vocalDuck");
        duckAttackParam = rawParameter (tree, "melodyBus_duckAttackMs");
        duckReleaseParam = rawParameter (tree, "melodyBus_duckReleaseMs");
    }

    // Both sides start from the same settings; nothing is pending.
    live = makeSettings();
    // Publishing and pulling straight away leaves the handoff empty, so the first block does not
    // mistake the start values for a new report.
    handoff.publish (live);
    ChannelStripSettings discard;
    handoff.pull (discard);
}

ChannelStripDsp::~ChannelStripDsp() = default;

//==============================================================================
void ChannelStripDsp::prepare (const juce::dsp::ProcessSpec& spec)
{
    // process returns without touching the buffer while this is false. A spec rejected below
    // therefore leaves the strip passing its input through.
    prepared.store (false);

    // The negated comparison also rejects a NaN rate, and isfinite rejects an infinite one. Either
    // would spoil the follower coefficients computed from the rate.
    if (! (spec.sampleRate > 0.0) || ! std::isfinite (spec.sampleRate) || spec.numChannels == 0)
        return;

    auto blockSpec = spec;
    // process advances by maxBlockSize, so a size of 0 would keep its loop from ever ending.
    blockSpec.maximumBlockSize = std::max<juce::uint32> (spec.maximumBlockSize, 1);
    const auto sr = spec.sampleRate;

    sampleRate = sr;
    preparedChannels = (int) spec.numChannels;
    maxBlockSize = (int) blockSpec.maximumBlockSize;

    lowCut.prepare (blockSpec);
    highCut.prepare (blockSpec);

    for (auto* filters : { &cutFilters, &boostFilters, &cutListenFilters, &boostListenFilters })
        for (auto& filter : *filters)
            filter.prepare (blockSpec);

    if (def.hasCompressor)
    {
        for (auto* compressor : { &mainCompressor, &preCompressor })
        {
            if (compressor == &preCompressor && ! def.hasPreCompressor)
                continue;

            compressor->sampleRate = sr;
            // The detector restarts at -100 dB with no reduction shown, so the level from before
            // this call does not carry over into the first new block.
            compressor->envelopeDb = -100.0f;
            compressor->gainReductionDb.store (0.0f);
        }
    }

    if (def.hasDeEsser)
        deEsser.prepare (blockSpec);

    if (kind == Kind::kick)
    {
        // prepare designs the peak flat at the new rate: the next block must
        // design it again for the knob, even when the knob has not moved.
        subResonance.prepare (blockSpec);
        designedSubGain = -1.0f;
    }

    if (kind == Kind::snare)
        snapSaturation.prepare (blockSpec);

    if (kind == Kind::vocal || kind == Kind::backingVocals)
        airSaturation.prepare (blockSpec);

    if (kind == Kind::vocal || kind == Kind::backingVocals)
    {
        compRider.prepare (sr, 12.0f);
        stability.prepare (sr, 3.0f);
        // processChunk takes a non-null pointer as the sign that the strip has this rider. Looking
        // them up next to the riders' prepare calls ties the two together.
        levelFollowOnParam = rawParameter (parameters, def.id + "_levelFollowOn");
        stabilityOnParam = rawParameter (parameters, def.id + "_stabilityOn");
    }

    if (kind == Kind::snare)
        snareLayer.prepare (sr);

    if (kind == Kind::drumBus)
    {
        airSaturation.prepare (blockSpec);
        // The drum bus gets a harder curve. For small band samples the gain is about drive / tanh
        // (drive): 2.2 / 0.976 = 2.25 here, against 1.5 / 0.905 = 1.66 at the default. process
        // reads drive on every call, so it may be set after prepare.
        airSaturation.drive = 2.2f;
    }

    if (def.hasDelay)
        delay.prepare (sr);

    if (def.hasPingPong)
        pingPong.prepare (sr);

    if (room != nullptr)
        room->prepare (blockSpec);

    if (def.hasSustain)
        sustainShaper.prepare (sr);

    duckFilter.prepare (blockSpec);

    // One-pole coefficients from time constants in seconds: after that time the remaining distance
    // has shrunk to 1/e, about 37 %. At 48 kHz, 2 ms is 96 samples and 100 ms is 4800. The duck
    // pair is raised to the block length by perBlock before use, while the output pair is applied
    // sample by sample.
    duckAttackCoeff = (float) std::exp (-1.0 / (0.002 * sr));
    duckReleaseCoeff = (float) std::exp (-1.0 / (0.1 * sr));
    outputAttackCoeff = (float) std::exp (-1.0 / (0.002 * sr));
    outputReleaseCoeff = (float) std::exp (-1.0 / (0.08 * sr));

    // listen and roomSend copy whole chunks into these buffers without checking sizes. They rely
    // on process cutting its input to at most this many channels and samples.
    copyBuffer.setSize (preparedChannels, maxBlockSize, false, true, false);
    bandBuffer.setSize (preparedChannels, maxBlockSize, false, true, false);

    // No block runs now: take the newest settings and design for the new rate.
    ChannelStripSettings newest;

    if (handoff.pull (newest))
        live = newest;

    // This runs even when nothing new was pending, because a changed sample rate alone makes the
    // old coefficients wrong. takeSettings marks the filters stale, which makes designFilters redo
    // the whole set; calling the two in the other order would leave the mark for the next block.
    takeSettings (live);
    designFilters();

    // Clear every filter state once the coefficients have their final order.
    lowCut.reset();
    highCut.reset();
    duckFilter.reset();

    for (auto* filters : { &cutFilters, &boostFilters, &cutListenFilters, &boostListenFilters })
        for (auto& filter : *filters)
            filter.reset();

    prepared.store (true);
}

//==============================================================================
void ChannelStripDsp::applyMixplanData (const MixplanData& data)
{
    // Serialises the threads that write the report fields. The audio side does not take this
    // mutex: it works on live, its own copy, which it gets through handoff.
    const std::lock_guard<std::mutex> lock (writerMutex);
    applyLocked (data);
}

// The caller holds writerMutex. Most keys that are absent leave the field as it was, so a partial
// report updates what it names. The order of steps matters: the riders start from the compressor
// times of step 4, the character stages fall back on the band frequencies of step 3, and the snare
// layer's release from step 7 may be replaced in step 8.
void ChannelStripDsp::applyLocked (const MixplanData& data)
{
    const auto isBackingVocals = kind == Kind::backingVocals;

    // 1-2. Cuts at either end.
    if (def.hasLowCut)
        readNumber (data, isBackingVocals ? "Low Cut" : "lowcut", lowCutFreq);

    if (def.hasHighCut)
        readNumber (data, isBackingVocals ? "High Cut" : "highcut", highCutFreq);

    // 3. Bands.
    for (size_t i = 0; i < def.cutBands.size(); ++i)
    {
        readNumber (data, def.cutBands[i].freqKey, cutFreqs[i]);
        readNumber (data, def.cutBands[i].qKey, cutQs[i]);
    }

    for (size_t i = 0; i < def.boostBands.size(); ++i)
    {
        readNumber (data, def.boostBands[i].freqKey, boostFreqs[i]);
        readNumber (data, def.boostBands[i].qKey, boostQs[i]);
    }

    // 4. Compressor settings.
    if (def.hasCompressor)
    {
        // The compressor values are stored as they were read. Their lower limits are applied in
        // designFilters, when they are handed to the compressors.
        readNumber (data, "attack", attackMs);
        readNumber (data, "release", releaseMs);
        readRatio (data, "ratio", ratio);
        readKnee (data, "knee", kneeDb);
        readNumber (data, "gain reduction", targetGainReductionDb);

        if (def.hasPreCompressor)
        {
            readNumber (data, "attack2", attack2Ms);
            readNumber (data, "release2", release2Ms);
            readRatio (data, "ratio2", ratio2);
            readKnee (data, "knee2", knee2Db);
        }

        if (isBackingVocals)
        {
            // The report writes these three with a leading blank; for attack
            // and release that form wins, for ratio and knee the plain one.
            readNumber (data, "Comp Attack", attackMs);
            // The second read overwrites the first when both keys are given, so the order of the
            // two calls is what makes the form with the blank win.
            readNumber (data, " Comp Attack", attackMs);
            readNumber (data, "Comp Release", releaseMs);
            readNumber (data, " Comp Release", releaseMs);
            readNumber (data, "gain reduction", targetGainReductionDb);

            if (! readRatio (data, "Comp Ratio", ratio))
                readRatio (data, " Comp Ratio", ratio);

            if (! readKnee (data, "Comp Knee", kneeDb))
                readKnee (data, " Comp Knee", kneeDb);

            // On the two vocal strips the second attack and release also serve as the Comp Rider's
            // times, and step 5 takes them from there.
            readNumber (data, "Comp Rider Attack", attack2Ms);
            readNumber (data, "Comp Rider Release", release2Ms);
        }

        if (kind == Kind::vocal)
        {
            readNumber (data, "Comp Rider Attack", attack2Ms);
            readNumber (data, "Comp Rider Release", release2Ms);
        }
    }

    // 5. Riders.
    if (kind == Kind::vocal || isBackingVocals)
    {
        // A time of 0 from an unreadable value would leave the rider without a usable time
        // constant, hence the 1 ms floor.
        compRiderAttackMs = atLeast (attack2Ms, 1.0f);
        compRiderReleaseMs = atLeast (release2Ms, 1.0f);

        // Without keys of its own, Stability is derived as a slower version of the Comp Rider.
        // Times of 15 ms and 150 ms give 45 ms and 300 ms; times of 8 ms and 80 ms give 24 and
        // 160, which are raised to 30 and 200. A given Stability key replaces the derived number
        // and is held to 1 ms, not to these larger floors.
        float stabilityAttack = std::max (3.0f * attack2Ms, 30.0f);
        float stabilityRelease = std::max (2.0f * release2Ms, 200.0f);
        readNumber (data, "Stability Attack", stabilityAttack);
        readNumber (data, "Stability Release", stabilityRelease);
        stabilityAttackMs = atLeast (stabilityAttack, 1.0f);
        stabilityReleaseMs = atLeast (stabilityRelease, 1.0f);
    }

    // 6. De-esser.
    if (def.hasDeEsser)
    {
        readNumber (data, isBackingVocals ? "DeEsser" : "Vocal Deesser", deEsserFreq);
        deEsserFreq = atLeast (deEsserFreq, 1000.0f);
    }

    // 7. Sustain, and the snare layer's release that follows it.
    if (def.hasSustain)
    {
        readNumber (data, "sustain", sustainMs);
        sustainMs = atLeast (sustainMs, 10.0f);

        // An eighth of the sustain, held between 20 and 80 ms: 400 ms gives 50 ms, while 100 ms
        // gives 12.5 and is raised to 20. A positive "SynthLayer decay" in step 8 overrides it.
        if (kind == Kind::snare)
            layerReleaseMs = juce::jlimit (20.0f, 80.0f, sustainMs / 8.0f);
    }

    // 8. Character stage frequencies.
    float value = 0.0f;

    // value is scratch space shared by the following steps. It is looked at only after readNumber
    // has returned true, so a number left over from an earlier key is not picked up.
    if (kind == Kind::kick && ! boostFreqs.empty())
    {
        // Testing for a positive number as well as for the key lets an unreadable entry, which
        // reads as 0, fall back to the first boost band's frequency.
        const auto f = readNumber (data, "Sub Resonance", value) && value > 0.0f ? value : boostFreqs[0];
        subFrequency = atLeast (f, 20.0f);
    }
    else if (kind == Kind::snare && boostFreqs.size() >= 2)
    {
        const auto f = readNumber (data, "Snap Saturation", value) && value > 0.0f ? value : boostFreqs[1];
        snapFrequency = atLeast (f, 200.0f);

        if (readNumber (data, "SynthLayer decay", value) && value > 0.0f)
            layerReleaseMs = juce::jlimit (20.0f, 80.0f, value);
    }
    else if (kind == Kind::vocal && boostFreqs.size() >= 2)
    {
        const auto f = readNumber (data, "Air Saturation", value) && value > 0.0f ? value : boostFreqs[1];
        airFrequency = atLeast (f, 200.0f);
    }
    else if (isBackingVocals)
    {
        // Three outcomes: a number above 200 is taken, a given number of 200 or less keeps the
        // previous frequency, and an absent key resets it to 2000 Hz.
        if (readNumber (data, "Air", value))
        {
            if (value > 200.0f)
                airFrequency = value;
        }
        else
        {
            airFrequency = 2000.0f;
        }
    }
    else if (kind == Kind::drumBus && boostFreqs.size() >= 2)
    {
        // The drum bus has no key of its own for this stage. It follows the second boost band but
        // does not go below 2000 Hz: a band at 1500 Hz gives 2000, one at 6000 Hz gives 6000.
        airFrequency = atLeast (boostFreqs[1], 2000.0f);
    }

    // 9. The frequency the overheads make room at while the snare plays.
    if (kind == Kind::snare)
    {
        // Order of preference: the report's own key, then the third boost band, then 3000 Hz.
        // publish passes the result to the overhead strip over the bus.
        float f = 3000.0f;

        if (readNumber (data, "Overhead duck", value) && value > 0.0f)
            f = value;
        else if (boostFreqs.size() >= 3)
            f = boostFreqs[2];

        duckFreq = atLeast (f, 20.0f);
    }

    // 10. Delay time and feedback.
    if (def.hasDelay || def.hasPingPong)
    {
        readNumber (data, "Delay", delayMs);
        delayMs = atLeast (delayMs, 1.0f);

        // The report gives per cent, so 35 becomes 0.35. The limit below is applied whether or not
        // the key was given, which also covers the value the strip started with.
        if (readNumber (data, "Feedback", value))
            feedback = value / 100.0f;

        feedback = stripDelayFeedback (feedback);
    }

    // 11. Fallback times of the melody bus's vocal duck.
    if (kind == Kind::melodyBus)
    {
        // melodyVocalDuck uses these times only where the matching knob was not found; a knob that
        // exists takes precedence.
        readNumber (data, "Melody Bus Duck Attack", melodyDuckAttackMs);
        melodyDuckAttackMs = atLeast (melodyDuckAttackMs, 1.0f);
        readNumber (data, "Melody Bus Duck Release", melodyDuckReleaseMs);
        melodyDuckReleaseMs = atLeast (melodyDuckReleaseMs, 5.0f);
    }

    // 12.
    handoff.publish (makeSettings());
}

void ChannelStripDsp::applyRoomMixplanData (const MixplanData& data)
{
    if (room == nullptr)
        return;

    const auto prefix = roomPrefixFor (def.id);

    if (prefix.isEmpty())
        return;

    // The blank belongs to the match, so a longer word with the same beginning is not picked up.
    // With the prefix "Dob", a key "Dob X" reaches the room as "X", while "Dobok X" is skipped.
    const auto lead = prefix + " ";
    MixplanData roomData;

    for (const auto& [key, value] : data)
        if (key.startsWith (lead))
            roomData[key.substring (lead.length())] = value;

    room->applyMixplanData (roomData);
}

//==============================================================================
ChannelStripSettings ChannelStripDsp::makeSettings() const
{
    // This is the one place where the writer's fields become a settings set. A field left out here
    // would read correctly from the report and still not reach the audio side.
    ChannelStripSettings s;
    s.lowCutFreq = lowCutFreq;
    s.highCutFreq = highCutFreq;

    // Bands beyond maxBands are dropped. designFilters stops at the same limit, so the filters of
    // such bands stay at the identity they were created with.
    for (size_t i = 0; i < cutFreqs.size() && i < (size_t) ChannelStripSettings::maxBands; ++i)
    {
        s.cutFreqs[i] = cutFreqs[i];
        s.cutQs[i] = cutQs[i];
    }

    for (size_t i = 0; i < boostFreqs.size() && i < (size_t) ChannelStripSettings::maxBands; ++i)
    {
        s.boostFreqs[i] = boostFreqs[i];
        s.boostQs[i] = boostQs[i];
    }

    s.attackMs = attackMs;
    s.releaseMs = releaseMs;
    s.ratio = ratio;
    s.kneeDb = kneeDb;
    s.attack2Ms = attack2Ms;
    s.release2Ms = release2Ms;
    s.ratio2 = ratio2;
    s.knee2Db = knee2Db;
    s.targetGainReductionDb = targetGainReductionDb;
    s.deEsserFreq = deEsserFreq;
    s.sustainMs = sustainMs;
    s.layerReleaseMs = layerReleaseMs;
    s.subFrequency = subFrequency;
    s.snapFrequency = snapFrequency;
    s.airFrequency = airFrequency;
    s.duckFreq = duckFreq;
    s.delayMs = delayMs;
    s.feedback = feedback;
    s.compRiderAttackMs = compRiderAttackMs;
    s.compRiderReleaseMs = compRiderReleaseMs;
    s.stabilityAttackMs = stabilityAttackMs;
    s.stabilityReleaseMs = stabilityReleaseMs;
    s.melodyDuckAttackMs = melodyDuckAttackMs;
    s.melodyDuckReleaseMs = melodyDuckReleaseMs;
    return s;
}

// Computes no coefficients itself. It publishes the current fields again, and the chunk that pulls
// them marks its filters stale and designs them.
void ChannelStripDsp::updateFilters()
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    handoff.publish (makeSettings());
}

// Audio side (or prepare): the stages take the values of a new settings set.
void ChannelStripDsp::takeSettings (const ChannelStripSettings& s)
{
    deEsser.frequency = s.deEsserFreq;

    // The split is designed only on strips whose de-esser went through prepare.
    if (def.hasDeEsser)
        deEsser.designSplit();

    sustainShaper.setSustain (s.sustainMs);
    snareLayer.setRelease (s.layerReleaseMs);

    // An unchanged frequency leaves the designed peak alone. A changed one only invalidates it,
    // because the design also needs the knob, which processChunk reads.
    if (subResonance.frequency != s.subFrequency)
    {
        subResonance.frequency = s.subFrequency;
        designedSubGain = -1.0f;
    }

    snapSaturation.frequency = s.snapFrequency;
    snapSaturation.updateFilter();

    airSaturation.frequency = s.airFrequency;

    airSaturation.updateFilter();

    // Both delays get the same values; processChunk runs one of them, according to the definition.
    delay.setSettings (s.delayMs, s.feedback);
    pingPong.setSettings (s.delayMs, s.feedback);
    compRider.setTimes (s.compRiderAttackMs, s.compRiderReleaseMs);
    stability.setTimes (s.stabilityAttackMs, s.stabilityReleaseMs);
    filtersStale = true;
}

float ChannelStripDsp::thresholdKnob() const noexcept
{
    // The fallback is -20 dB rather than knobValue's 0, because the riders' target and the
    // compressors' thresholds are built on this number.
    return thresholdParam != nullptr ? thresholdParam->load (std::memory_order_relaxed) : -20.0f;
}

// Coefficients from the live settings and the current knobs. Sets whose inputs
// have not changed since their last design are left alone: the result would
// be identical.
void ChannelStripDsp::designFilters()
{
    const auto sr = sampleRate;
    const auto& s = live;
    const auto numCuts = std::min (cutFilters.size(), (size_t) ChannelStripSettings::maxBands);
    const auto numBoosts = std::min (boostFilters.size(), (size_t) ChannelStripSettings::maxBands);

    // These sets depend on the settings and the sample rate but on no knob, so the stale mark
    // alone decides. The listen filters reuse the frequency and Q of their band.
    if (filtersStale)
    {
        if (def.hasLowCut)
            StripFilterDesign::setHighPass (lowCut, sr, s.lowCutFreq);

        if (def.hasHighCut)
            StripFilterDesign::setFirstOrderLowPass (highCut, sr, s.highCutFreq);

        for (size_t i = 0; i < numCuts; ++i)
            StripFilterDesign::setBandPass (cutListenFilters[i], sr, s.cutFreqs[i], s.cutQs[i]);

        for (size_t i = 0; i < numBoosts; ++i)
            StripFilterDesign::setBandPass (boostListenFilters[i], sr, s.boostFreqs[i], s.boostQs[i]);
    }

    // A missing knob counts as 0 dB.
    const auto cutGain = knobValue (cutGainParam);

    // An exact comparison is intended: the remembered number is a copy of the knob value used for
    // the last design, so a resting knob compares equal.
    if (numCuts > 0 && (filtersStale || cutGain != designedCutGain))
    {
        // One knob drives the whole group of cuts, each scaled by its own gainScale. With the knob
        // at -4 dB and a scale of 0.5, that band is cut by 2 dB.
        for (size_t i = 0; i < numCuts; ++i)
            StripFilterDesign::setPeak (cutFilters[i], sr, s.cutFreqs[i], s.cutQs[i],
                                        StripFilterDesign::decibelsToGain (def.cutBands[i].gainScale * cutGain));

        designedCutGain = cutGain;
    }

    for (size_t i = 0; i < numBoosts; ++i)
    {
        const auto gain = knobValue (boostGainParams[i]);

        if (filtersStale || gain != designedBoostGains[i])
        {
            StripFilterDesign::setPeak (boostFilters[i], sr, s.boostFreqs[i], s.boostQs[i],
                                        StripFilterDesign::decibelsToGain (gain));
            designedBoostGains[i] = gain;
        }
    }

    // The pocket filter is designed in processChunk, not here. It is used only for pocket values
    // above 0.01, so -1 cannot equal one and forces a new design.
    if (filtersStale)
        designedPocket = -1.0f;

    // Cleared only now, since the cuts, the boosts and the pocket above all have to see the same
    // mark.
    filtersStale = false;

    if (def.hasCompressor)
    {
        const auto threshold = thresholdKnob();
        mainCompressor.thresholdDb = threshold;
        // A floor of 1.01 keeps the ratio above 1 when the report's text was unreadable and came
        // in as 0; the times and the knee get floors for the same reason.
        mainCompressor.ratio = atLeast (s.ratio, 1.01f);
        mainCompressor.attackMs = atLeast (s.attackMs, 0.1f);
        mainCompressor.releaseMs = atLeast (s.releaseMs, 1.0f);
        mainCompressor.kneeDb = atLeast (s.kneeDb, 0.0f);

        if (def.hasPreCompressor)
        {
            // The first compressor starts 5 dB above the main one: with the knob at -20 dB it acts
            // from -15 dB, on the peaks alone.
            preCompressor.thresholdDb = threshold + 5.0f;
            preCompressor.ratio = atLeast (s.ratio2, 1.01f);
            preCompressor.attackMs = atLeast (s.attack2Ms, 0.1f);
            preCompressor.releaseMs = atLeast (s.release2Ms, 1.0f);
            preCompressor.kneeDb = atLeast (s.knee2Db, 0.0f);
        }
    }
}

//==============================================================================
void ChannelStripDsp::process (juce::AudioBuffer<float>& buffer)
{
    // The acquire pairs with the store at the end of prepare: a block that sees true also sees the
    // buffers and coefficients written before it.
    if (! prepared.load (std::memory_order_acquire))
        return;

    const juce::ScopedNoDenormals noDenormals;
    // Channels beyond the prepared count are left as they are, since the filters hold state only
    // for the prepared ones.
    const auto numChannels = std::min (buffer.getNumChannels(), preparedChannels);
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    // A view of at most the prepared channels, in pieces no longer than the
    // prepared block size: the stages' buffers were sized for exactly that.
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        // With a prepared size of 512, a buffer of 1200 samples runs as 512, 512 and 176. The
        // chunk refers to the caller's samples, so the stages change them in place.
        const auto length = std::min (maxBlockSize, numSamples - start);
        juce::AudioBuffer<float> chunk (channels, numChannels, start, length);
        processChunk (chunk);
    }
}

void ChannelStripDsp::processChunk (juce::AudioBuffer<float>& block)
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    // 1. Settings and coefficients.
    ChannelStripSettings newest;

    // A new set goes through takeSettings before designFilters, which looks at the stale mark set
    // there. Within a chunk live does not change again, so the stages below share one consistent
    // set.
    if (handoff.pull (newest))
    {
        live = newest;
        takeSettings (live);
    }

    designFilters();

    // 2. Snare layer.
    if (snareLayer.enabled && layerLevelParam != nullptr)
        snareLayer.process (block, knobValue (layerLevelParam));

    // 3. Phase.
    if (phaseInvertParam != nullptr && knobValue (phaseInvertParam) > 0.5f)
        block.applyGain (-1.0f);

    // 4. Listen modes.
    const auto listening = listenIndex.load (std::memory_order_relaxed);

    // -2 is normal operation, -1 plays the sum of the cut bands and 0 upwards plays a single boost
    // band. The early return skips the whole chain, including the output envelope and publish, so
    // the bus keeps the last values this strip wrote.
    if (listening != -2)
    {
        listen (block, listening);
        return;
    }

    // 5. Low cut.
    if (def.hasLowCut)
        StripFilterDesign::run (lowCut, block);

    // 6-9. Character stages.
    if (kind == Kind::kick && subAmountParam != nullptr)
    {
        const auto sub = knobValue (subAmountParam);

        if (sub >= 0.05f)
        {
            // Redesigning only when the knob has moved saves work on most blocks. The -1 set by
            // prepare or takeSettings cannot equal a knob of at least 0.05, so it forces the
            // design.
            if (sub != designedSubGain)
            {
                subResonance.updateFilter (sub);
                designedSubGain = sub;
            }

            StripFilterDesign::run (subResonance.peak, block);
        }
    }

    if (kind == Kind::snare && snapAmountParam != nullptr)
        snapSaturation.process (block, knobValue (snapAmountParam));

    if (kind == Kind::bass && tubeAmountParam != nullptr)
        processTubeSaturation (block, knobValue (tubeAmountParam));

    if (airAmountParam != nullptr)
        airSaturation.process (block, knobValue (airAmountParam));

    // The riders aim at the level where the compressor would take off the
    // reduction the report expects.
    const auto riderTarget = std::abs (live.targetGainReductionDb) + thresholdKnob();

    // 10. Comp Rider.
    if (levelFollowOnParam != nullptr)
    {
        // Example for the target: a threshold of -20 dB and an expected reduction of -4 dB give 4
        // - 20 = -16 dB. The sign of the reported reduction does not matter, because its absolute
        // value is used.
        compRider.setSwitch (knobValue (levelFollowOnParam));
        compRider.process (block, riderTarget);
    }

    // 11. Compression and the report's fixed make-up.
    if (def.hasCompressor)
    {
        // The first compressor works before the main one, so the main one's detector sees peaks
        // that are already lowered. In both, the block serves as signal and detector.
        if (def.hasPreCompressor)
        {
            preCompressor.thresholdDb = thresholdKnob() + 5.0f;
            preCompressor.processWithDetector (block, block);
        }

        mainCompressor.processWithDetector (block, block);
        // Passes on the main compressor's reduction alone; what the first compressor takes off is
        // not included.
        gainReductionDb.exchange (mainCompressor.gainReductionDb.load (std::memory_order_relaxed));

        // Only a negative reduction asks for make-up. -6 dB gives a gain of about 2.0; -40 dB is
        // held to 24 dB, a gain of about 15.8.
        if (live.targetGainReductionDb < 0.0f)
            block.applyGain (std::pow (10.0f, std::min (-live.targetGainReductionDb, maxMakeUpDb) / 20.0f));
    }

    // 12. De-esser.
    if (def.hasDeEsser && deesserAmountParam != nullptr)
        deEsser.process (block, knobValue (deesserAmountParam), kind == Kind::backingVocals);

    // 13-15. Equaliser and high cut.
    {
        auto* const* data = block.getArrayOfWritePointers();
        size_t next = 0;

        // Pairs follow the order of equaliserFilters: cuts, boosts, then the high cut. With five
        // filters the loop handles two pairs, and the fifth runs alone below.
        for (; next + 2 <= equaliserFilters.size(); next += 2)
            StripFilter::processPair (*equaliserFilters[next], *equaliserFilters[next + 1], data,
                                      (size_t) numChannels, (size_t) numSamples);

        if (next < equaliserFilters.size())
            StripFilterDesign::run (*equaliserFilters[next], block);
    }

    // 16. Sustain gate.
    if (def.hasSustain)
        sustainShaper.process (block);

    // 17. Bass pocket: a static cut at the pocket frequency.
    if (kind == Kind::bass && pocketParam != nullptr)
    {
        const auto pocket = knobValue (pocketParam);

        // The knob is a positive number of dB and is negated for the design, so 3 means a cut of 3
        // dB. overheadDuck uses the same filter object, but a strip has a single kind, so the two
        // uses do not meet.
        if (pocket > 0.01f && live.duckFreq > 20.0f)
        {
            if (pocket != designedPocket)
            {
                StripFilterDesign::setPeak (duckFilter, sampleRate, live.duckFreq, duckQ,
                                            StripFilterDesign::decibelsToGain (-pocket));
                designedPocket = pocket;
            }

            StripFilterDesign::run (duckFilter, block);
        }
    }

    // 18. Stability.
    if (stabilityOnParam != nullptr)
    {
        // Aims at the same level as the Comp Rider, but after compression, equaliser and sustain,
        // so it answers to level changes made by those stages.
        stability.setSwitch (knobValue (stabilityOnParam));
        stability.process (block, riderTarget);
    }

    // 19. Delays.
    if (delayLevelParam != nullptr)
    {
        const auto level = knobValue (delayLevelParam);

        if (level >= 0.001f)
        {
            if (def.hasDelay)
                delay.process (block, level);
            else if (def.hasPingPong)
                pingPong.process (block, level);
        }
    }

    // 20. Output envelope: 2 ms rise, 80 ms fall.
    {
        // Follows the loudest channel, as a linear peak. It is measured before the ducks and the
        // room send, so those do not show up in what other strips receive.
        auto* const* data = block.getArrayOfReadPointers();
        auto envelope = outputEnvelope;

        for (int i = 0; i < numSamples; ++i)
        {
            float peak = 0.0f;

            for (int ch = 0; ch < numChannels; ++ch)
                peak = std::max (peak, std::abs (data[ch][i]));

            // The fall heads for zero rather than for the peak; once the envelope drops below the
            // peak, the rise takes over again. At 48 kHz a steady peak of 1 lifts it from 0 to
            // about 0.63 in 96 samples, and silence takes it down to 37 % in 3840.
            if (envelope < peak)
                envelope = envelope * outputAttackCoeff + peak * (1.0f - outputAttackCoeff);
            else
                envelope *= outputReleaseCoeff;
        }

        outputEnvelope = envelope;
    }

    // 21. Level bus.
    publish();

    // 22-24.
    if (overheadDuckParam != nullptr)
        overheadDuck (block);

    // Runs after publish, so the added room does not raise the envelope the other strips react to.
    roomSend (block);

    if (vocalDuckParam != nullptr)
        melodyVocalDuck (block);
}

void ChannelStripDsp::listen (juce::AudioBuffer<float>& block, int index)
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    if (index == -1)
    {
        // The bands are filtered in parallel, each from the same untouched copy, and summed.
        // Running them one after another on the block would leave only what passes every band.
        // Without any cut bands the result is silence.
        copyInto (copyBuffer, block, numChannels, numSamples);
        block.clear();

        for (auto& filter : cutListenFilters)
        {
            copyInto (bandBuffer, copyBuffer, numChannels, numSamples);
            StripFilterDesign::run (filter, bandBuffer, numChannels, numSamples);

            for (int ch = 0; ch < numChannels; ++ch)
                block.addFrom (ch, 0, bandBuffer, ch, 0, numSamples);
        }

        return;
    }

    // An index with no matching band leaves the block as it came in.
    if (index >= 0 && index < (int) boostListenFilters.size())
        StripFilterDesign::run (boostListenFilters[(size_t) index], block);
}

void ChannelStripDsp::publish()
{
    switch (kind)
    {
        case Kind::vocal:
            PluginCommunicationBus::vocalEnvelope.exchange (outputEnvelope);

            // The threshold goes out only when the knob exists, so the -20 dB fallback is not
            // passed on as if it were a setting.
            if (thresholdParam != nullptr)
                PluginCommunicationBus::vocalThreshold.exchange (thresholdKnob());
            break;

        case Kind::snare:
            PluginCommunicationBus::snareEnvelope.exchange (outputEnvelope);
            PluginCommunicationBus::snareDuckFreq.exchange (live.duckFreq);
            break;

        case Kind::drumBus:
            PluginCommunicationBus::drumBusEnvelope.exchange (outputEnvelope);

            if (thresholdParam != nullptr)
                PluginCommunicationBus::drumBusThreshold.exchange (thresholdKnob());
            break;

        case Kind::instrumentBus:
            PluginCommunicationBus::instBusEnvelope.exchange (outputEnvelope);

            if (thresholdParam != nullptr)
                PluginCommunicationBus::instBusThreshold.exchange (thresholdKnob());
            break;

        case Kind::melodyBus:
            PluginCommunicationBus::melodyBusEnvelope.exchange (outputEnvelope);

            if (thresholdParam != nullptr)
                PluginCommunicationBus::melodyBusThreshold.exchange (thresholdKnob());
            break;

        // Listed one by one instead of under a default, so a compiler that warns about unhandled
        // enum values points here when a kind is added.
        case Kind::backingVocals:
        case Kind::bass:
        case Kind::kick:
        case Kind::hihat:
        case Kind::tom:
        case Kind::overhead:
        case Kind::other:
            break;
    }
}

// A dynamic cut at the snare's frequency, as deep as the knob times the
// snare's smoothed envelope; followers move once per block.
void ChannelStripDsp::overheadDuck (juce::AudioBuffer<float>& block)
{
    const auto amount = knobValue (overheadDuckParam);
    const auto snare = PluginCommunicationBus::snareEnvelope.load();
    const auto frequency = PluginCommunicationBus::snareDuckFreq.load();
    const auto n = block.getNumSamples();
    const auto a = perBlock (duckAttackCoeff, n);
    const auto r = perBlock (duckReleaseCoeff, n);

    // Two followers in a row: the first smooths the snare's envelope, the second the depth in dB
    // made from it, and each picks attack or release for itself. With the knob at 6 and a steady
    // envelope of 0.5 the cut settles at 3 dB.
    auto c = duckEnvelope < snare ? a : r;
    duckEnvelope = c * duckEnvelope + (1.0f - c) * snare;

    const auto target = duckEnvelope * amount;
    c = duckDb < target ? a : r;
    duckDb = c * duckDb + (1.0f - c) * target;

    // Without a usable frequency or a noticeable depth the filter is skipped, while the followers
    // above have already moved on. The peak is designed anew in each block that gets here, since
    // depth and frequency may both have changed.
    if (frequency > 20.0f && duckDb > 0.05f)
    {
        duckFreqApplied = frequency;
        StripFilterDesign::setPeak (duckFilter, sampleRate, frequency, duckQ,
                                    StripFilterDesign::decibelsToGain (-duckDb));
        StripFilterDesign::run (duckFilter, block);
    }
}

void ChannelStripDsp::roomSend (juce::AudioBuffer<float>& block)
{
    if (room == nullptr || roomLevelParam == nullptr)
        return;

    const auto level = knobValue (roomLevelParam);

    if (! (level > 0.001f))
        return;

    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();
    // The room works in place, so it gets a copy and the block keeps the direct signal, to which
    // the result is added at the knob's level.
    copyInto (copyBuffer, block, numChannels, numSamples);
    // copyBuffer is as long as the largest chunk; this view limits the room to the samples just
    // copied, without another copy.
    juce::AudioBuffer<float> send (copyBuffer.getArrayOfWritePointers(), numChannels, 0, numSamples);
    room->process (send);

    for (int ch = 0; ch < numChannels; ++ch)
        block.addFrom (ch, 0, send, ch, 0, numSamples, level);
}

// The melody bus dips by up to the knob's dB, linearly in dB while the vocal's
// peak envelope rises from -40 dBFS to 0 dBFS.
void ChannelStripDsp::melodyVocalDuck (juce::AudioBuffer<float>& block)
{
    const auto maxDuck = knobValue (vocalDuckParam);

    // With the knob at zero the envelope stands still and later resumes from its old value. The
    // negated test also stops on NaN.
    if (! (maxDuck > 0.01f))
        return;

    const auto vocal = PluginCommunicationBus::vocalEnvelope.load();
    const auto attack = duckAttackParam != nullptr ? knobValue (duckAttackParam) : live.melodyDuckAttackMs;
    const auto release = duckReleaseParam != nullptr ? knobValue (duckReleaseParam) : live.melodyDuckReleaseMs;

    // Knob or fallback times in ms become seconds, with floors of 1 ms for attack and 5 ms for
    // release, so the division below cannot hit zero.
    const auto seconds = vocal > melodyDuckEnvelope ? (attack > 1.0f ? attack / 1000.0f : 0.001f)
                                                    : (release > 5.0f ? release / 1000.0f : 0.005f);
    // Raised to the block length, as in perBlock: an attack of 10 ms at 48 kHz is 480 samples, so
    // a block of 480 moves the envelope 63 % of the way.
    const auto c = (float) std::pow (std::exp (-1.0 / ((double) seconds * sampleRate)), (double) block.getNumSamples());
    melodyDuckEnvelope = c * melodyDuckEnvelope + (1.0f - c) * vocal;

    // Example: an envelope of 0.1 is -20 dB, plus 40 gives 20, and 20 / 40 is half the range; a
    // knob of 6 then dips by 3 dB, a gain of about 0.71. The -60 stands in where the logarithm
    // would run towards minus infinity, and the limit turns it into no dip.
    const auto level = melodyDuckEnvelope > 1.0e-6f ? 20.0f * std::log10 (melodyDuckEnvelope) + 40.0f : -60.0f;
    melodyDuckDb = juce::jlimit (0.0f, 1.0f, level / 40.0f) * maxDuck;
    block.applyGain (melodyDuckDb >= 100.0f ? 0.0f : std::pow (10.0f, -melodyDuckDb / 20.0f));
}
