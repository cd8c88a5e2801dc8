#pragma once

// The object a host creates for every instance of the plug-in: buses, the
// parameter tree, the song in force, every processing module, and the choice
// of the one module that hears the audio.
//
// Threads
// - The audio thread runs processBlock and reads only atomics: the active
//   selection (one packed word), the prepared block size and channel count,
//   and whatever the modules publish themselves. It never takes a lock and
//   never touches a juce::String or the value tree.
// - Everything else (the generator road, the track choice, saving, restoring,
//   preparing) runs under stateLock, a per-processor lock the audio thread
//   never takes. The editor must hold it too while it reads or writes
//   currentSong, mixplanRawText, activeTrackType, the tree's properties, the
//   master's user equaliser or calls a module's apply operation, so that a
//   host saving or restoring on its own thread never meets a half-written
//   member.
// - The active module is chosen only through setActiveModule, which applies
//   nothing itself: callers apply the module's settings first and publish the
//   selection last, so the first block that reaches a module already runs
//   with its settings.

#include "plugin/SongSettings.h"
#include "engine/Definitions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

#include "dsp/ChannelStripDsp.h"
#include "dsp/KeyFinder.h"
#include "dsp/MasterDsp.h"
#include "dsp/RoomDsp.h"

enum class ActiveModuleKind : int
{
    none = 0,
    channelStrip = 1,
    room = 2,
    master = 3
};

// An int that everybody may read and only the processor may write: the
// selection mirrors below can then not be changed behind the back of the packed
// word that the audio thread actually reads.
class PublishedInt
{
public:
    explicit PublishedInt (int initial) noexcept : value (initial) {}
    PublishedInt (const PublishedInt&) = delete;
    PublishedInt& operator= (const PublishedInt&) = delete;

    operator int() const noexcept { return value.load (std::memory_order_acquire); }
    int load() const noexcept { return value.load (std::memory_order_acquire); }

private:
    friend class BrevantPluginAudioProcessor;
    void store (int v) noexcept { value.store (v, std::memory_order_release); }

    std::atomic<int> value;
};

class BrevantPluginAudioProcessor : public juce::AudioProcessor
{
public:
    BrevantPluginAudioProcessor();
    ~BrevantPluginAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Normalises the song, makes it current, records it in the tree and runs
    // the generator into mixplanRawText. Takes stateLock.
    void applySongSettingsInternal (const SongSettings& song);

    // Stores the report text and the chosen track type in the members and the
    // tree. Takes stateLock.
    void setLastMixplanData (const juce::String& rawText, const juce::String& trackType);

    // Publishes a new active module: (1, strip, -1), (2, -1, room), (3, -1, -1)
    // or (0, -1, -1). Apply the module's settings before calling this.
    void setActiveModule (int kind, int stripIndex, int roomIndex);

    // Per-processor lock for everything the audio thread never reads; see the
    // comment at the top of this file.
    juce::CriticalSection stateLock;

    juce::AudioProcessorValueTreeState parameters;
    SongSettings currentSong;
    PublishedInt activeKind { 0 };
    PublishedInt activeStripIndex { -1 };
    PublishedInt activeRoomIndex { -1 };
    juce::String activeTrackType;
    juce::String mixplanRawText;
    std::vector<ChannelStripDef> channelStripDefs;
    std::vector<std::unique_ptr<ChannelStripDsp>> channelStrips;
    std::vector<RoomDef> roomDefs;
    std::vector<std::unique_ptr<RoomDsp>> rooms;
    std::unique_ptr<MasterDsp> master;
    KeyFinder keyFinder;

    // The selection as the audio thread reads it: kind in bits 0..7, strip
    // index + 1 in bits 8..19, room index + 1 in bits 20..31.
    static std::uint32_t packSelection (int kind, int stripIndex, int roomIndex) noexcept;
    static void unpackSelection (std::uint32_t word, int& kind, int& stripIndex, int& roomIndex) noexcept;

private:
    void restoreMasterUserEq (const juce::ValueTree& state);
    void restoreActiveTrack();
    void releaseBusEnvelopeOf (int stripIndex) noexcept;
    void processActiveModule (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    std::atomic<std::uint32_t> selection { packSelection (0, -1, -1) };

    // What the last prepareToPlay set up; 0 until the first one. Blocks longer
    // than the prepared size reach the modules in pieces, and no module sees
    // more channels than it was prepared for.
    std::atomic<int> preparedBlockSize { 0 };
    std::atomic<int> preparedChannels { 0 };

    // The strip the audio thread ran last (-1 none), and for every strip the
    // level-bus envelope it publishes (null for strips that publish none).
    std::atomic<int> lastProcessedStrip { -1 };
    std::vector<std::atomic<float>*> stripBusEnvelopes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevantPluginAudioProcessor)
};
