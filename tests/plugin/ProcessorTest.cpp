/*
 * Checks what the plugin processor tells a host and how it keeps its own record of report, track
 * type and active module. The host side covers fixed answers, parameters, programs, buses and
 * accepted layouts. On the inner side, report text and track type live both in members and in the
 * parameter tree, while the active module is packed into one word and mirrored in separate fields.
 * Apart from the packing test, which needs only static functions, each test builds its own
 * processor; the song setting is shared by the session and has to be reset before construction.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

// Answers that hold on a new instance, before prepareToPlay.
TEST (Processor, FixedAnswers)
{
    BrevantPluginAudioProcessor p;
    EXPECT_EQ (p.getName(), "Brevant Plugin");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    // One program, not zero, because some hosts can't cope with a plugin that reports none.
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Indexes outside the single program, such as -1 and 7, get the same empty name as index 0.
    for (const int index : { -1, 0, 1, 7 })
        EXPECT_EQ (p.getProgramName (index), juce::String()) << index;
}

// Spot checks of the order at a few fixed indexes, then proof that lookup by id gives the very
// same objects as the host's list, so a knob moved by the host is the one the modules read.
TEST (Processor, HostSeesTheNinetyTwoParametersOfTheLayout)
{
    BrevantPluginAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 92);

    // Gives an empty string for a parameter without an id, so such a case shows up as a failed
    // comparison and not as a null dereference.
    const auto idOf = [&] (int index)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[index]);
        return withId != nullptr ? withId->paramID : juce::String();
    };
    EXPECT_EQ (idOf (0), "vocal_threshold");
    // The master section follows 79 parameters of the strips and buses, at indexes 0 to 78; its 13
    // then end at 91.
    EXPECT_EQ (idOf (79), "master_band1_threshold");
    EXPECT_EQ (idOf (91), "master_outputGain");

    // The tree the modules look their knobs up in is the same one.
    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (p.parameters.getParameter (idOf (i)), params[i]) << idOf (i);
}

TEST (Processor, SetCurrentProgramAndRenamingChangeNothing)
{
    BrevantPluginAudioProcessor p;
    // The whole saved state is compared, so a change to any stored value shows up, not just one to
    // the program number. -3 and 3 are no valid programs and must be ignored too.
    const auto before = saveState (p);
    for (const int index : { -3, 0, 3 })
    {
        p.setCurrentProgram (index);
        p.changeProgramName (index, "Renamed");
    }
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
    EXPECT_EQ (saveState (p), before);
}

TEST (Processor, BusesInTheirOrderWithTheSidechainOff)
{
    BrevantPluginAudioProcessor p;

    struct Row { bool isInput; int index; const char* name; bool enabled; };
    const Row rows[] = {
        { true, 0, "Input", true },
        { true, 1, "Sidechain", false },
        { false, 0, "Output", true },
    };

    // Fatal, because the rows below fetch buses by index.
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);

    for (const auto& row : rows)
    {
        auto* bus = p.getBus (row.isInput, row.index);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), row.name);
        EXPECT_EQ (bus->isEnabled(), row.enabled) << row.name;
        // The default layout is separate from the enabled flag: the sidechain starts off but is
        // stereo once it is switched on.
        EXPECT_EQ (bus->getDefaultLayout(), Set::stereo()) << row.name;
    }

    // A disabled bus adds no channels, so only the main input's 2 count here; with the sidechain
    // enabled it is 2 + 2 = 4.
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    // Hosts that enable every bus (the AudioUnit and LV2 wrappers) see four inputs.
    p.enableAllBuses();
    EXPECT_EQ (p.getTotalNumInputChannels(), 4);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (Processor, SupportedBusLayouts)
{
    struct Row
    {
        const char* what;
        juce::Array<Set> inputs, outputs;
        bool supported;
    };

    // Main input and output must be exactly stereo; a sidechain may be absent, disabled or stereo.
    // Sets are compared, not channel counts: two discrete channels are as many as stereo and are
    // still refused.
    const Row rows[] = {
        { "stereo in and out", { Set::stereo() }, { Set::stereo() }, true },
        { "sidechain disabled", { Set::stereo(), Set::disabled() }, { Set::stereo() }, true },
        { "stereo sidechain", { Set::stereo(), Set::stereo() }, { Set::stereo() }, true },
        { "further buses ignored", { Set::stereo(), Set::stereo(), Set::mono() }, { Set::stereo(), Set::mono() }, true },
        { "mono sidechain", { Set::stereo(), Set::mono() }, { Set::stereo() }, false },
        { "discrete two-channel sidechain", { Set::stereo(), Set::discreteChannels (2) }, { Set::stereo() }, false },
        { "mono input", { Set::mono() }, { Set::stereo() }, false },
        { "disabled input", { Set::disabled() }, { Set::stereo() }, false },
        { "no input bus", {}, { Set::stereo() }, false },
        { "mono output", { Set::stereo() }, { Set::mono() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
        { "quad output", { Set::stereo() }, { Set::quadraphonic() }, false },
    };

    BrevantPluginAudioProcessor p;
    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = row.inputs;
        layout.outputBuses = row.outputs;
        EXPECT_EQ (p.isBusesLayoutSupported (layout), row.supported) << row.what;
    }
}

TEST (Processor, FirstInstanceInAFreshSessionStartsEmpty)
{
    SessionSongGuard guard;
    // Has to come before the processor is built, so that a song left by an earlier test can't
    // reach the new instance.
    SessionSongGuard::set (SongSettings());

    BrevantPluginAudioProcessor p;
    EXPECT_EQ (p.currentSong, SongSettings());
    EXPECT_TRUE (p.mixplanRawText.isEmpty());
    EXPECT_TRUE (p.activeTrackType.isEmpty());
    EXPECT_EQ (p.activeKind.load(), 0);
    EXPECT_EQ (p.activeStripIndex.load(), -1);
    EXPECT_EQ (p.activeRoomIndex.load(), -1);

    // Checks that the properties are absent, not just that they hold defaults: an untouched
    // instance stores no song, report or track type.
    for (const char* property : { "songTempo", "songTuning", "songKeyRoot", "songKeyMajor", "mixplanRawText", "activeTrackType" })
        EXPECT_FALSE (p.parameters.state.hasProperty (property)) << property;

    EXPECT_EQ (p.parameters.state.getType().toString(), "PARAMETERS");
}

TEST (Processor, SetLastMixplanDataStoresMembersAndTreeAndNotifiesOnlyOnChange)
{
    struct Counter : juce::ValueTree::Listener
    {
        // Keeps the names in the order they arrive, so the test can check sequence as well as
        // number.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { changed.add (id.toString()); }
        juce::StringArray changed;
    };

    BrevantPluginAudioProcessor p;
    Counter counter;
    // Registered on the member itself, since JUCE ties listeners to one ValueTree object and not
    // to the data that copies share.
    p.parameters.state.addListener (&counter);

    p.setLastMixplanData ("REPORT\nEnek lowcut:\t95 Hz\n", "Vocal");
    EXPECT_EQ (p.mixplanRawText, "REPORT\nEnek lowcut:\t95 Hz\n");
    EXPECT_EQ (p.activeTrackType, "Vocal");
    EXPECT_EQ (p.parameters.state.getProperty ("mixplanRawText").toString(), p.mixplanRawText);
    EXPECT_EQ (p.parameters.state.getProperty ("activeTrackType").toString(), "Vocal");
    // One notice for each property, the report text ahead of the track type.
    EXPECT_EQ (counter.changed, juce::StringArray ({ "mixplanRawText", "activeTrackType" }));

    // The same again: nothing changes, nobody hears of it.
    counter.changed.clear();
    p.setLastMixplanData ("REPORT\nEnek lowcut:\t95 Hz\n", "Vocal");
    EXPECT_TRUE (counter.changed.isEmpty());

    // The active module is not its business.
    EXPECT_EQ (p.activeKind.load(), 0);
    // counter is declared after p and so is destroyed first; the tree must not be left with a
    // pointer to it.
    p.parameters.state.removeListener (&counter);
}

// Packs and unpacks, checking the result and not the bit layout. Negative strips fold to -1,
// strips that are too large stop at 4094, and kinds outside 0..3 become 255, so out-of-range input
// can't spill into the neighbouring fields.
TEST (Processor, SelectionWordKeepsKindAndIndexesTogether)
{
    struct Row { int kind, strip, room; int expectKind, expectStrip, expectRoom; };
    const Row rows[] = {
        { 0, -1, -1, 0, -1, -1 },
        { 1, 0, -1, 1, 0, -1 },
        { 1, 13, -1, 1, 13, -1 },
        { 2, -1, 6, 2, -1, 6 },
        { 3, -1, -1, 3, -1, -1 },
        { 1, 4094, -1, 1, 4094, -1 },
        { 1, 100000, -1, 1, 4094, -1 }, // still no table's index
        { 1, -7, -1, 1, -1, -1 },
        { 4, -1, -1, 255, -1, -1 },      // no dispatch matches
        { -1, -1, -1, 255, -1, -1 },
    };

    for (const auto& r : rows)
    {
        int kind, strip, room;
        BrevantPluginAudioProcessor::unpackSelection (BrevantPluginAudioProcessor::packSelection (r.kind, r.strip, r.room), kind, strip, room);
        EXPECT_EQ (kind, r.expectKind) << r.kind << "," << r.strip << "," << r.room;
        EXPECT_EQ (strip, r.expectStrip) << r.kind << "," << r.strip << "," << r.room;
        EXPECT_EQ (room, r.expectRoom) << r.kind << "," << r.strip << "," << r.room;
    }
}

TEST (Processor, SetActiveModuleUpdatesTheMirrors)
{
    BrevantPluginAudioProcessor p;
    // Kind 2 goes with a room index, and the strip mirror has to read -1 at the same time.
    p.setActiveModule (2, -1, 3);
    EXPECT_EQ (p.activeKind.load(), 2);
    EXPECT_EQ (p.activeStripIndex.load(), -1);
    EXPECT_EQ (p.activeRoomIndex.load(), 3);
    p.setActiveModule (0, -1, -1);
    EXPECT_EQ ((int) p.activeKind, 0);
}

TEST (Processor, ConstructingAndDestroyingWritesNoFile)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Counts files and folders at all depths beneath the home directory, so a new settings folder
    // would show as well.
    const auto before = home.findChildFiles (juce::File::findFilesAndDirectories, true).size();
    {
        // Lives in an inner block so that its destructor has run before the second count;
        // preparing, saving and restoring are covered on the way.
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }
    EXPECT_EQ (home.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
}
