/*
 * Runs one selected module (a channel strip, a room or the master) over the host's audio and keeps
 * the song, report and track type that go into the saved state. The message side picks the module
 * with setActiveModule, which packs the choice into one atomic word; processBlock cleans the
 * input, feeds the key finder and runs whatever that word names. Song and report data are guarded
 * by stateLock, which the audio path does not take. Loading a state replaces the parameter tree
 * first, then rebuilds the song, the master EQ and the active module from it, in that order.
 */
#include "plugin/PluginProcessor.h"

#include "dsp/PluginCommunicationBus.h"
#include "dsp/SampleGuard.h"
#include "engine/MixplanData.h"
#include "engine/MixplanEngine.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"
#include "ui/ScalableEditor.h"

#include <cmath>

namespace
{
    // 65536 samples. A host that announces more still works, because processActiveModule cuts its
    // blocks into pieces of the prepared size.
    constexpr int largestPreparedBlock = 1 << 16;
    constexpr int blockSizeWhenHostSaysNone = 4096;
    constexpr double sampleRateWhenHostSaysNone = 44100.0;

    // The master panel's ranges; a stored point outside them (or not a number)
    // would otherwise design an unstable filter.
    constexpr double userEqDefaultFreq[3] = { 200.0, 2000.0, 8000.0 };
    constexpr double userEqMinFreq = 20.0, userEqMaxFreq = 20000.0;
    constexpr double userEqMinGain = -3.0, userEqMaxGain = 3.0;

    // Saving and loading both build their property names here, so the two cannot drift apart:
    // point 0 with "_freq" is "masterEQ0_freq". Changing the pattern would lose the EQ of existing
    // saved states.
    juce::String userEqKey (int point, const char* suffix)
    {
        return "masterEQ" + juce::String (point) + suffix;
    }

    // The same settings feed the report on applying a song and on loading a state; both callers
    // pass a song that has been normalised.
    juce::String generateReport (const SongSettings& song)
    {
        MixplanEngine::Inputs inputs;
        inputs.tempo = song.tempo;
        inputs.tuning = song.tuning;
        inputs.keyRoot = song.keyRoot;
        inputs.keyMajor = song.keyMajor;
        const auto text = MixplanEngine::generate (inputs);
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    // The level a strip publishes for other instances, or null for a strip that has none. The
    // pointers refer to shared atomics that this processor does not own.
    std::atomic<float>* busEnvelopeFor (const juce::String& stripId)
    {
        if (stripId == "vocal")          return &PluginCommunicationBus::vocalEnvelope;
        if (stripId == "snare")          return &PluginCommunicationBus::snareEnvelope;
        if (stripId == "drumBus")        return &PluginCommunicationBus::drumBusEnvelope;
        if (stripId == "instrumentBus")  return &PluginCommunicationBus::instBusEnvelope;
        if (stripId == "melodyBus")      return &PluginCommunicationBus::melodyBusEnvelope;
        return nullptr;
    }
}

//==============================================================================
BrevantPluginAudioProcessor::BrevantPluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // The definitions, the strips and the envelope pointers are filled in the same order, so one
    // strip index addresses all three. Rooms and their definitions pair up the same way.
    channelStripDefs = getAllChannelStripTypes();
    for (const auto& def : channelStripDefs)
        channelStrips.push_back (std::make_unique<ChannelStripDsp> (def, parameters));
    for (const auto& def : channelStripDefs)
        stripBusEnvelopes.push_back (busEnvelopeFor (def.id));

    roomDefs = getAllRoomTypes();
    for (const auto& def : roomDefs)
        rooms.push_back (std::make_unique<RoomDsp> (def, parameters));

    master = std::make_unique<MasterDsp> (parameters);

    SongSettings session;
    {
        // The session is copied and the lock released before the report is generated below, so
        // other instances do not wait for that work.
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        session = SongSettingsStore::sessionValue();
    }

    if (session.applied)
        applySongSettingsInternal (session);
}

BrevantPluginAudioProcessor::~BrevantPluginAudioProcessor()
{
    // A strip that disappears must not leave its level on the bus: other
    // instances would keep ducking under a track that no longer plays.
    int kind, strip, room;
    // Both the selected strip and the last one the audio thread ran are cleared: they differ when
    // the selection changed and no block has followed yet.
    unpackSelection (selection.load(), kind, strip, room);
    if (kind == (int) ActiveModuleKind::channelStrip)
        releaseBusEnvelopeOf (strip);
    releaseBusEnvelopeOf (lastProcessedStrip.load());
}

//==============================================================================
const juce::String BrevantPluginAudioProcessor::getName() const { return "Brevant Plugin"; }
void BrevantPluginAudioProcessor::releaseResources() {}
double BrevantPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrevantPluginAudioProcessor::acceptsMidi() const { return false; }
bool BrevantPluginAudioProcessor::producesMidi() const { return false; }
bool BrevantPluginAudioProcessor::hasEditor() const { return true; }
int BrevantPluginAudioProcessor::getNumPrograms() { return 1; }
int BrevantPluginAudioProcessor::getCurrentProgram() { return 0; }
void BrevantPluginAudioProcessor::setCurrentProgram (int) {}
const juce::String BrevantPluginAudioProcessor::getProgramName (int) { return {}; }
void BrevantPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* BrevantPluginAudioProcessor::createEditor()
{
    return new BrevantScalableEditor (*this);
}

bool BrevantPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    // The sidechain is the second input bus. It may be absent, disabled or stereo; a mono
    // sidechain makes the whole layout unsupported.
    if (layouts.inputBuses.size() >= 2)
    {
        const auto& sidechain = layouts.inputBuses.getReference (1);
        if (! sidechain.isDisabled() && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }

    return true;
}

juce::AudioProcessorValueTreeState::ParameterLayout BrevantPluginAudioProcessor::createParameterLayout()
{
    return createBrevantParameterLayout();
}

//==============================================================================
std::uint32_t BrevantPluginAudioProcessor::packSelection (int kind, int stripIndex, int roomIndex) noexcept
{
    // Kinds outside 0..3 become a value that no dispatch matches; an index is
    // kept as index + 1 in twelve bits, anything outside becomes an index no
    // table can have.
    const auto packIndex = [] (int index) -> std::uint32_t
    {
        // Everything below -1 becomes 0, the same as -1, which unpacks to "no index".
        if (index < -1)
            return 0u;
        // Adding 1 makes room for -1 in an unsigned field. Index 5000 is held at 0xfff and unpacks
        // as 4094, which the range checks on the tables then turn down.
        return (std::uint32_t) juce::jmin (index + 1, 0xfff);
    };

    const std::uint32_t k = (kind >= 0 && kind <= 3) ? (std::uint32_t) kind : 0xffu;
    // Kind in bits 0 to 7, strip in 8 to 19, room in 20 to 31. Kind 1 with strip 4 and no room
    // gives 0x501, and unpackSelection returns 1, 4 and -1.
    return k | (packIndex (stripIndex) << 8) | (packIndex (roomIndex) << 20);
}

// The exact inverse of packSelection for kinds 0 to 3 and indices from -1 to 4094. Masks and
// shifts must change in both methods together.
void BrevantPluginAudioProcessor::unpackSelection (std::uint32_t word, int& kind, int& stripIndex, int& roomIndex) noexcept
{
    kind = (int) (word & 0xffu);
    stripIndex = (int) ((word >> 8) & 0xfffu) - 1;
    roomIndex = (int) ((word >> 20) & 0xfffu) - 1;
}

void BrevantPluginAudioProcessor::setActiveModule (int kind, int stripIndex, int roomIndex)
{
    int previousKind, previousStrip, previousRoom;
    // Read before the stores below overwrite it; the old strip is needed afterwards to clear its
    // envelope.
    unpackSelection (selection.load(), previousKind, previousStrip, previousRoom);

    activeKind.store (kind);
    activeStripIndex.store (stripIndex);
    activeRoomIndex.store (roomIndex);
    // The audio thread reads this word and not the three atomics above, so it cannot see a new
    // kind with an old index. The release store pairs with the acquire load in
    // processActiveModule: settings written to a module before this call are visible to the block
    // that first runs it.
    selection.store (packSelection (kind, stripIndex, roomIndex), std::memory_order_release);

    // Leaving a publishing strip: clear its level at once, for the case that
    // no further block comes; the audio thread clears it again at its next
    // block, after the last block the old strip may still have published.
    const bool stillSameStrip = kind == (int) ActiveModuleKind::channelStrip && stripIndex == previousStrip;
    // Selecting the running strip again leaves its level alone, so instances that listen to it
    // hear no gap.
    if (previousKind == (int) ActiveModuleKind::channelStrip && ! stillSameStrip)
        releaseBusEnvelopeOf (previousStrip);
}

// Accepts any index: -1, an index past the table and a strip without an envelope do nothing. It is
// a plain atomic store without lock or allocation, so the audio thread may call it too.
void BrevantPluginAudioProcessor::releaseBusEnvelopeOf (int stripIndex) noexcept
{
    if (stripIndex >= 0 && stripIndex < (int) stripBusEnvelopes.size())
        if (auto* envelope = stripBusEnvelopes[(size_t) stripIndex])
            envelope->store (0.0f);
}

//==============================================================================
void BrevantPluginAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::ScopedLock sl (stateLock);

    // The finiteness test is needed beside the comparison, since a NaN is not "less than or equal
    // to" zero and would slip through.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        sampleRate = sampleRateWhenHostSaysNone;

    int blockSize = maximumExpectedSamplesPerBlock;
    // The fallback comes before the cap: 0 becomes 4096, 100000 becomes 65536.
    if (blockSize <= 0)
        blockSize = blockSizeWhenHostSaysNone;
    blockSize = juce::jmin (blockSize, largestPreparedBlock);

    const int channels = getTotalNumOutputChannels();

    juce::dsp::ProcessSpec spec;
    spec.sampleRate = sampleRate;
    spec.maximumBlockSize = (juce::uint32) blockSize;
    spec.numChannels = (juce::uint32) channels;

    // Every module is prepared, not just the selected one, so setActiveModule can switch at any
    // time without preparing anything.
    for (auto& strip : channelStrips)
        strip->prepare (spec);
    for (auto& room : rooms)
        room->prepare (spec);
    if (master != nullptr)
        master->prepare (spec);
    keyFinder.prepare (sampleRate);
    keyFinder.reset();

    // Stored after the modules have been sized. processActiveModule treats both values as upper
    // bounds for what it passes on.
    preparedBlockSize.store (blockSize);
    preparedChannels.store (channels);
    setLatencySamples (0);
}

void BrevantPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Decaying filters and reverbs drift into denormal numbers, which many processors handle
    // slowly; they are flushed to zero for the length of this call.
    const juce::ScopedNoDenormals noDenormals;

    // With an enabled sidechain the buffer holds four channels, the main pair first; the limit
    // keeps this at 2.
    const int numChannels = juce::jmax (0, juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels()));
    const int numSamples = buffer.getNumSamples();

    // Whatever the host hands over, the key finder and the module hear only
    // finite samples of sane size: one bad sample would otherwise leave a
    // module's filters, detectors or reverb non-finite for good. The channels
    // beyond the main bus reach nothing and are left alone.
    if (numChannels > 0)
        SampleGuard::cleanBlock (buffer.getArrayOfWritePointers(), numChannels, numSamples);

    // The key finder hears the channel mean of the input, in every mode and
    // before any module has touched the block.
    keyFinder.pushBlock (buffer.getArrayOfReadPointers(), numChannels, numSamples);

    processActiveModule (buffer, numChannels, numSamples);
}

void BrevantPluginAudioProcessor::processActiveModule (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    int kind, stripIndex, roomIndex;
    // One load gives a consistent choice for the whole block; a switch made meanwhile takes effect
    // at the next one.
    unpackSelection (selection.load (std::memory_order_acquire), kind, stripIndex, roomIndex);

    const bool stripSelected = kind == (int) ActiveModuleKind::channelStrip
                               && stripIndex >= 0 && stripIndex < (int) channelStrips.size();

    // A room, the master or an index outside the table all count as -1. Going from strip 4 to the
    // master therefore clears the envelope of strip 4 once, and later blocks find -1 on both sides
    // and do nothing.
    const int runningStrip = stripSelected ? stripIndex : -1;
    const int previousStrip = lastProcessedStrip.load (std::memory_order_relaxed);
    if (previousStrip != runningStrip)
    {
        releaseBusEnvelopeOf (previousStrip);
        lastProcessedStrip.store (runningStrip, std::memory_order_relaxed);
    }

    // Modules hold one filter state per prepared channel and size their scratch
    // to the prepared block: they see no more channels, and blocks no longer,
    // than the last preparation allowed. An empty block still reaches the
    // module once, as an empty view: it picks up new settings and republishes
    // its meters as at any other block.
    const int channels = juce::jmin (numChannels, preparedChannels.load (std::memory_order_relaxed));
    const int maxBlock = preparedBlockSize.load (std::memory_order_relaxed);
    // This return comes after the envelope was cleared, so leaving a strip takes effect even when
    // there is nothing to process. The audio passes unchanged.
    if (channels <= 0 || numSamples < 0 || maxBlock <= 0)
        return;

    float* const* data = buffer.getArrayOfWritePointers();

    // The views point into the host's own buffer, so modules work in place and nothing is copied.
    // With 512 samples prepared, a block of 1200 runs as 512, 512 and 176.
    const auto runInPieces = [&] (auto&& processView)
    {
        if (numSamples == 0)
        {
            juce::AudioBuffer<float> view (data, channels, 0, 0);
            processView (view);
            return;
        }

        for (int start = 0; start < numSamples; start += maxBlock)
        {
            juce::AudioBuffer<float> view (data, channels, start, juce::jmin (maxBlock, numSamples - start));
            processView (view);
        }
    };

    switch (kind)
    {
        case (int) ActiveModuleKind::channelStrip:
            // The range check was done for stripSelected above; an index that failed it leaves the
            // audio untouched.
            if (stripSelected)
                runInPieces ([this, stripIndex] (juce::AudioBuffer<float>& view) { channelStrips[(size_t) stripIndex]->process (view); });
            break;

        case (int) ActiveModuleKind::room:
            if (roomIndex >= 0 && roomIndex < (int) rooms.size())
                runInPieces ([this, roomIndex] (juce::AudioBuffer<float>& view) { rooms[(size_t) roomIndex]->process (view); });
            break;

        case (int) ActiveModuleKind::master:
            if (master != nullptr)
                runInPieces ([this] (juce::AudioBuffer<float>& view) { master->process (view); });
            break;

        // Reached, for instance, by the 0xff that packSelection gives an unknown kind: the input
        // goes through as it came.
        default:
            break;
    }

}

//==============================================================================
void BrevantPluginAudioProcessor::applySongSettingsInternal (const SongSettings& song)
{
    const juce::ScopedLock sl (stateLock);

    // Normalised first, so that the member, the saved properties and the report all describe the
    // same song.
    currentSong = song.normalised();

    // A juce::ValueTree is a handle to shared data: setting properties on this local changes the
    // live parameter state. The null argument keeps the changes out of any undo history.
    auto state = parameters.state;
    state.setProperty ("songTempo", currentSong.tempo, nullptr);
    state.setProperty ("songTuning", currentSong.tuning, nullptr);
    state.setProperty ("songKeyRoot", currentSong.keyRoot, nullptr);
    state.setProperty ("songKeyMajor", currentSong.keyMajor, nullptr);

    mixplanRawText = generateReport (currentSong);
    state.setProperty ("mixplanRawText", mixplanRawText, nullptr);
}

// Only records the text and the track type, in the members and in the tree. It neither configures
// nor selects a module; restoreActiveTrack does that from these two values when a state is loaded.
void BrevantPluginAudioProcessor::setLastMixplanData (const juce::String& rawText, const juce::String& trackType)
{
    const juce::ScopedLock sl (stateLock);

    mixplanRawText = rawText;
    activeTrackType = trackType;

    auto state = parameters.state;
    state.setProperty ("mixplanRawText", mixplanRawText, nullptr);
    state.setProperty ("activeTrackType", activeTrackType, nullptr);
}

//==============================================================================
void BrevantPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock sl (stateLock);

    if (master != nullptr)
    {
        // The EQ points live in the master module and not among the parameters, so they are
        // written into the tree just before it is copied. Without this step a saved state would
        // carry old points or none.
        const auto eq = master->getUserEq();
        auto state = parameters.state;
        for (int i = 0; i < 3; ++i)
        {
            state.setProperty (userEqKey (i, "_freq"), (double) eq.freq[i], nullptr);
            state.setProperty (userEqKey (i, "_gain"), (double) eq.gainDb[i], nullptr);
        }
    }

    // copyState brings the current parameter values into the tree and returns an independent copy,
    // which can be turned into XML while the live tree goes on changing.
    const auto copy = parameters.copyState();
    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void BrevantPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Checked whole before anything changes: a blob from a damaged or crafted
    // project is ignored, like one that does not parse. The tree comes back
    // with numbers where it is read as numbers (here and by the parameter
    // tree), so no var conversion below reads the blob's text.
    auto restored = StateBlob::readTree (data, sizeInBytes);
    // Leaves parameters, song, EQ and active module as they were.
    if (! restored.isValid())
        return;

    const juce::ScopedLock sl (stateLock);

    parameters.replaceState (restored);
    // Taken after replaceState, which puts another tree in place; a handle fetched earlier would
    // still refer to the old one.
    const auto state = parameters.state;

    mixplanRawText = state.getProperty ("mixplanRawText").toString();
    activeTrackType = state.getProperty ("activeTrackType").toString();

    // The tempo marks a state that holds a song; the other three fall back to 440, 9 and minor
    // when they are missing.
    if (state.hasProperty ("songTempo"))
    {
        SongSettings stored;
        stored.tempo = (double) state.getProperty ("songTempo", 120.0);
        stored.tuning = (int) state.getProperty ("songTuning", 440);
        stored.keyRoot = (int) state.getProperty ("songKeyRoot", 9);
        stored.keyMajor = (bool) state.getProperty ("songKeyMajor", false);

        currentSong = stored.normalised();
        // Replaces the text read above with a report generated from the restored settings. The
        // stored text stays in use just for states without a song.
        mixplanRawText = generateReport (currentSong);

        // The session value is shared between instances and has its own mutex, taken here while
        // stateLock is held. Code that needs both must take them in this order, or two threads
        // could wait for each other.
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        SongSettingsStore::sessionValue() = currentSong;
    }
    else
    {
        // Back to the defaults, so the song of a previously loaded state does not linger.
        currentSong = SongSettings();
    }

    restoreMasterUserEq (state);
    // Must come last: it parses mixplanRawText and looks up activeTrackType, both settled above.
    restoreActiveTrack();
}

void BrevantPluginAudioProcessor::restoreMasterUserEq (const juce::ValueTree& state)
{
    if (master == nullptr)
        return;

    MasterUserEq eq;
    for (int i = 0; i < 3; ++i)
    {
        // States saved without EQ points get the default frequencies and a gain of 0.
        double freq = (double) state.getProperty (userEqKey (i, "_freq"), userEqDefaultFreq[i]);
        double gain = (double) state.getProperty (userEqKey (i, "_gain"), 0.0);

        // Tested before the limits because jlimit lets a NaN through: every comparison with it is
        // false. An infinite value takes the default too, instead of the end of the range.
        if (! std::isfinite (freq))
            freq = userEqDefaultFreq[i];
        if (! std::isfinite (gain))
            gain = 0.0;

        // A stored 5 Hz becomes 20 Hz, a gain of 12 becomes 3.
        eq.freq[i] = (float) juce::jlimit (userEqMinFreq, userEqMaxFreq, freq);
        eq.gainDb[i] = (float) juce::jlimit (userEqMinGain, userEqMaxGain, gain);
    }

    // One set: the audio thread rebuilds the three bells from it at its next block.
    master->setUserEq (eq);
}

void BrevantPluginAudioProcessor::restoreActiveTrack()
{
    if (activeTrackType.isEmpty())
        return;

    const auto trackTypes = getAllTrackTypes();
    const auto type = std::find_if (trackTypes.begin(), trackTypes.end(),
                                    [this] (const TrackTypeDef& t) { return t.name == activeTrackType; });
    // A name that is not in the table leaves the selected module and its settings alone.
    if (type == trackTypes.end())
        return;

    // At most one branch below runs, and a strip wins over a room of the same name. The loops stop
    // at the first match; -1 means none was found.
    int stripIndex = -1, roomIndex = -1;
    for (int i = 0; i < (int) channelStripDefs.size() && stripIndex < 0; ++i)
        if (channelStripDefs[(size_t) i].name == activeTrackType)
            stripIndex = i;
    for (int i = 0; i < (int) roomDefs.size() && roomIndex < 0; ++i)
        if (roomDefs[(size_t) i].name == activeTrackType)
            roomIndex = i;

    // The whole report is kept beside the part for this track type, since a strip takes its room
    // settings from the unfiltered data.
    const auto whole = MixplanDataParser::parse (mixplanRawText);
    const auto narrowed = MixplanDataParser::filterForTrackType (whole, *type);

    if (stripIndex >= 0)
    {
        // Neither the strip that was active nor the one coming back may keep
        // playing a band in listen mode: the panel built for it shows none.
        const int previous = activeStripIndex.load();
        if (previous >= 0 && previous < (int) channelStrips.size())
            channelStrips[(size_t) previous]->listenIndex = -2;

        if (stripIndex < (int) channelStrips.size())
        {
            // The strip is configured before setActiveModule selects it, so a strip that was not
            // running yet starts with its restored settings. The room and master branches keep the
            // same order.
            auto& strip = *channelStrips[(size_t) stripIndex];
            strip.listenIndex = -2;
            strip.applyMixplanData (narrowed);
            strip.applyRoomMixplanData (whole);
        }
        setActiveModule ((int) ActiveModuleKind::channelStrip, stripIndex, -1);
    }
    else if (roomIndex >= 0)
    {
        if (roomIndex < (int) rooms.size())
            rooms[(size_t) roomIndex]->applyMixplanData (narrowed);
        setActiveModule ((int) ActiveModuleKind::room, -1, roomIndex);
    }
    else if (activeTrackType == "Master")
    {
        if (master != nullptr)
            master->applyMixplanData (narrowed);
        setActiveModule ((int) ActiveModuleKind::master, -1, -1);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The entry point JUCE's plug-in wrappers call for each new instance; the caller owns the
    // returned processor.
    return new BrevantPluginAudioProcessor();
}
