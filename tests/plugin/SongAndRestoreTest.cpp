/*
 * Checks how a song becomes normalised settings and a generated report, and how a saved state
 * brings back song, module, parameters and master equaliser. A song reaches a processor through
 * applySongSettingsInternal, through the process-wide session song read at construction, or
 * through a restored state. Restoring a state with a song also replaces the session song, so the
 * tests that do this hold a SessionSongGuard. Many restores start from hand-written XML wrapped by
 * makeBlob, and modules are compared with reference objects that were given the same report
 * directly.
 */
#include "ProcessorTestSupport.h"

#include "engine/MixplanData.h"
#include "engine/MixplanEngine.h"
#include "support/GeneratedReport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
    // Cuts the XML text out of a saved state: 8 bytes of header come before it and one zero byte
    // after it, so a blob of 109 bytes holds 100 bytes of text. The blob must have at least 9
    // bytes.
    juce::String stateText (BrevantPluginAudioProcessor& p)
    {
        const auto blob = saveState (p);
        return juce::String::fromUTF8 ((const char*) blob.data() + 8, (int) blob.size() - 9);
    }

    // Gives the row of a track type in the full list, or -1 for an unknown name. Callers use the
    // result directly as an index, so they must pass a name that is in the list, spelled exactly.
    int trackIndex (const juce::String& name)
    {
        const auto types = getAllTrackTypes();
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i].name == name)
                return (int) i;
        return -1;
    }

    // The settings a strip takes from the report are those of a strip of the
    // same kind given the same lines directly.
    void expectTheReportsSettings (const ChannelStripDsp& strip, const ChannelStripDsp& reference)
    {
        // Exact equality is fair here, because both strips get their numbers through the same
        // parsing and applying steps and no rounding can differ.
        EXPECT_EQ (strip.lowCutFreq, reference.lowCutFreq);
        EXPECT_EQ (strip.highCutFreq, reference.highCutFreq);
        EXPECT_EQ (strip.attackMs, reference.attackMs);
        EXPECT_EQ (strip.releaseMs, reference.releaseMs);
        EXPECT_EQ (strip.ratio, reference.ratio);
        EXPECT_EQ (strip.sustainMs, reference.sustainMs);
        EXPECT_EQ (strip.boostFreqs, reference.boostFreqs);
    }
}

//==============================================================================
TEST (ProcessorSong, ApplyNormalisesStoresWritesTheTreeAndGenerates)
{
    BrevantPluginAudioProcessor p;
    // Every number needs correcting: 97.34 is rounded to 97.3, a tuning of 431 becomes 440, key 14
    // wraps to 14 - 12 = 2, and the last flag turns from false to true because applying marks the
    // song as applied.
    p.applySongSettingsInternal ({ 97.34, 431, 14, true, false });

    EXPECT_EQ (p.currentSong, (SongSettings { 97.3, 440, 2, true, true }));
    EXPECT_EQ (p.mixplanRawText, generatedReport (97.3, 440, 2, true));
    EXPECT_FALSE (p.mixplanRawText.isEmpty());

    // After an apply the tree holds the normalised values. A restore differs: there the tree keeps
    // the numbers as they were stored.
    const auto& state = p.parameters.state;
    EXPECT_EQ ((double) state["songTempo"], 97.3);
    EXPECT_EQ ((int) state["songTuning"], 440);
    EXPECT_EQ ((int) state["songKeyRoot"], 2);
    EXPECT_TRUE ((bool) state["songKeyMajor"]);
    EXPECT_EQ (state["mixplanRawText"].toString(), p.mixplanRawText);

    // In the saved text the song comes first, in this order.
    const auto text = stateText (p);
    // Attributes are written in the order in which the properties were added to the tree, so this
    // also pins the order in which applying a song sets them.
    EXPECT_TRUE (text.contains ("<PARAMETERS songTempo=\"97.3\" songTuning=\"440\" songKeyRoot=\"2\" songKeyMajor=\"1\" mixplanRawText=\"")) << text.substring (0, 200);

    // Nothing else moves: no module, no track type.
    EXPECT_EQ (p.activeKind.load(), 0);
    EXPECT_TRUE (p.activeTrackType.isEmpty());
}

TEST (ProcessorSong, ApplyingTheSameSongTwiceNotifiesNobodyTheSecondTime)
{
    // A ValueTree tells its listeners about a property only when its value really changes, so the
    // count shows how many properties got a new value.
    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
        int count = 0;
    };

    BrevantPluginAudioProcessor p;
    Counter counter;
    p.parameters.state.addListener (&counter);

    p.applySongSettingsInternal ({ 132.0, 432, 7, false, true });
    // One call each for tempo, tuning, key root, major flag and report text.
    EXPECT_EQ (counter.count, 5);
    const auto text = p.mixplanRawText;

    counter.count = 0;
    p.applySongSettingsInternal ({ 132.0, 432, 7, false, true });
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (p.mixplanRawText, text);
    // The counter is destroyed before the processor, as locals go in reverse order, so it must
    // leave the tree's listener list first.
    p.parameters.state.removeListener (&counter);
}

TEST (ProcessorSong, NewInstanceTakesOverTheSessionSongButNoModule)
{
    SessionSongGuard guard;
    // The session song has to be set before the processor exists, because the constructor is what
    // reads it.
    SessionSongGuard::set ({ 97.3, 432, 2, true, true });

    BrevantPluginAudioProcessor p;
    EXPECT_EQ (p.currentSong, (SongSettings { 97.3, 432, 2, true, true }));
    EXPECT_EQ (p.mixplanRawText, generatedReport (97.3, 432, 2, true));
    EXPECT_EQ ((double) p.parameters.state["songTempo"], 97.3);
    EXPECT_EQ ((int) p.parameters.state["songTuning"], 432);
    EXPECT_EQ ((int) p.parameters.state["songKeyRoot"], 2);
    EXPECT_TRUE ((bool) p.parameters.state["songKeyMajor"]);
    EXPECT_EQ (p.parameters.state["mixplanRawText"].toString(), p.mixplanRawText);
    // The session song carries no track choice, so a new instance starts with audio passing
    // through until a module is chosen.
    EXPECT_EQ (p.activeKind.load(), 0);

    // Applying a song does not touch the session song: the editor does that.
    p.applySongSettingsInternal ({ 150.0, 440, 0, false, true });
    EXPECT_EQ (SessionSongGuard::get(), (SongSettings { 97.3, 432, 2, true, true }));
}

TEST (ProcessorSong, SessionSongNotAppliedLeavesTheNewInstanceAtDefaults)
{
    SessionSongGuard guard;
    // The same song as in the test above except for the last flag, so that flag alone decides
    // whether a new instance takes the song over.
    SessionSongGuard::set ({ 97.3, 432, 2, true, false });

    BrevantPluginAudioProcessor p;
    EXPECT_EQ (p.currentSong, SongSettings());
    EXPECT_TRUE (p.mixplanRawText.isEmpty());
}

//==============================================================================
TEST (ProcessorRestore, RoundTripIntoAFreshInstance)
{
    SessionSongGuard guard;

    BrevantPluginAudioProcessor a;
    a.applySongSettingsInternal ({ 97.3, 432, 2, true, true });
    // A restore chooses the module from the saved track type, so the type has to match the strip
    // selected on the next line.
    a.setLastMixplanData (a.mixplanRawText, "Vocal");
    a.setActiveModule (1, 0, -1);
    // Parameters are set as a value from 0 to 1, so -18.4 goes through the parameter's own range
    // first. The check on the restored instance reads the plain value again.
    a.parameters.getParameter ("vocal_threshold")->setValueNotifyingHost (
        a.parameters.getParameterRange ("vocal_threshold").convertTo0to1 (-18.4f));
    a.parameters.getParameter ("vocal_levelFollowOn")->setValueNotifyingHost (1.0f);
    a.parameters.getParameter ("master_outputGain")->setValueNotifyingHost (0.25f);
    a.master->setUserEqPoint (1, 2500.0f, 1.5f);

    const auto blob = saveState (a);

    // Puts the session song back to defaults, so that b cannot get the song from its constructor
    // and whatever it holds later came from the blob.
    SessionSongGuard::set (SongSettings());
    BrevantPluginAudioProcessor b;
    restoreState (b, blob);

    EXPECT_EQ (parameterValues (b), parameterValues (a));
    EXPECT_FLOAT_EQ (b.parameters.getRawParameterValue ("vocal_threshold")->load(), -18.4f);
    EXPECT_EQ (b.currentSong, (SongSettings { 97.3, 432, 2, true, true }));
    EXPECT_EQ (b.mixplanRawText, generatedReport (97.3, 432, 2, true));
    EXPECT_EQ (b.activeTrackType, "Vocal");
    EXPECT_EQ (b.activeKind.load(), 1);
    EXPECT_EQ (b.activeStripIndex.load(), 0);
    EXPECT_EQ (b.activeRoomIndex.load(), -1);

    const auto eq = b.master->getUserEq();
    // Points 0 and 2 were never moved, so they come back at their default frequencies beside the
    // moved point 1.
    EXPECT_FLOAT_EQ (eq.freq[0], 200.0f);
    EXPECT_FLOAT_EQ (eq.freq[1], 2500.0f);
    EXPECT_FLOAT_EQ (eq.gainDb[1], 1.5f);
    EXPECT_FLOAT_EQ (eq.freq[2], 8000.0f);

    // The restored song became the session song.
    EXPECT_EQ (SessionSongGuard::get(), (SongSettings { 97.3, 432, 2, true, true }));

    // And b now saves what a saved.
    EXPECT_EQ (saveState (b), blob);

    // An instance made after the restore starts with the restored song.
    BrevantPluginAudioProcessor c;
    // The constructor reads the session song that restoring b has replaced; c itself is given
    // nothing.
    EXPECT_EQ (c.currentSong, (SongSettings { 97.3, 432, 2, true, true }));
    EXPECT_EQ (c.mixplanRawText, b.mixplanRawText);
}

TEST (ProcessorRestore, StoredSongValuesAreNormalisedAndTheTreeKeepsTheStoredNumbers)
{
    struct Row
    {
        // The attribute texts exactly as they stand in the XML, so they can hold things that are
        // no number at all.
        std::string tempo, tuning, keyRoot, major;
        SongSettings expected;
        double treeTempo; // the number the tree holds until the song is next applied
    };

    constexpr double inf = std::numeric_limits<double>::infinity();
    // Far more digits than an int can hold, so the value stops at 2147483647, or at -2147483648
    // with a minus sign in front.
    const std::string nines (5000, '9');
    const std::string hugeRun = "1" + std::string (5000, '0');

    // Finite tempos are held between 50 and 180 and rounded to one decimal, so 200 gives 180, 0
    // gives 50 and 72.25 gives 72.3. Tempos that are not finite give 120 whatever their sign.
    // Tuning is cut to a whole number first, so 432.9 counts as 432, and anything but 432 becomes
    // 440. Keys wrap into 0 to 11: -13 leaves -1, and adding 12 gives 11.
    const Row rows[] = {
        { "200", "440", "9", "0", { 180.0, 440, 9, false, true }, 200.0 },
        { "abc", "440", "9", "0", { 50.0, 440, 9, false, true }, 0.0 },    // unreadable reads as 0
        { "", "440", "9", "0", { 50.0, 440, 9, false, true }, 0.0 },
        { "nan", "440", "9", "0", { 120.0, 440, 9, false, true }, inf },   // the tree holds no NaN; infinity reads the same
        { "inf", "440", "9", "0", { 120.0, 440, 9, false, true }, inf },
        { "1e400", "440", "9", "0", { 120.0, 440, 9, false, true }, inf },
        { "1e99999999999", "440", "9", "0", { 120.0, 440, 9, false, true }, inf },
        { "-1e99999999999", "440", "9", "0", { 120.0, 440, 9, false, true }, -inf },
        { "1e-99999999999", "440", "9", "0", { 50.0, 440, 9, false, true }, 0.0 },
        { hugeRun, "440", "9", "0", { 120.0, 440, 9, false, true }, inf },  // 10^5000 overflows
        { "120.05", "431", "14", "true", { 120.1, 440, 2, true, true }, 120.05 },
        { "99.95", "432.9", "-1", "no", { 100.0, 432, 11, false, true }, 99.95 },
        { "72.25", "432", "23", "yes", { 72.3, 432, 11, true, true }, 72.25 },
        { "100.25", "0", "-13", "2", { 100.3, 440, 11, true, true }, 100.25 },
        // Integers saturate: 2147483647 mod 12 = 7, -2147483648 mod 12 = -8, so 4;
        // a saturated number is not 0, so the key is major.
        { "97.5", nines, nines, "-2147483648", { 97.5, 440, 7, true, true }, 97.5 },
        { "97.5", "-" + nines, "-6442450944", "4294967296", { 97.5, 440, 4, true, true }, 97.5 },
    };

    SessionSongGuard guard;
    for (const auto& r : rows)
    {
        // Some attributes are 5000 characters long, so failure messages show only the first 20.
        const auto what = r.tempo.substr (0, 20) + " " + r.tuning.substr (0, 20) + " " + r.keyRoot.substr (0, 20) + " " + r.major;
        BrevantPluginAudioProcessor p;
        // The stored report is a marker: if it turned up in the processor's text, the report would
        // have been taken from the state instead of generated from the song.
        const auto xml = "<PARAMETERS songTempo=\"" + r.tempo + "\" songTuning=\"" + r.tuning
                       + "\" songKeyRoot=\"" + r.keyRoot + "\" songKeyMajor=\"" + r.major
                       + "\" mixplanRawText=\"stale\"/>";
        restoreState (p, makeBlob (xml));

        EXPECT_EQ (p.currentSong, r.expected) << what;
        // The report is built from the normalised song, so a stored tempo of 200 gives the report
        // for 180.
        EXPECT_EQ (p.mixplanRawText, generatedReport (r.expected.tempo, r.expected.tuning, r.expected.keyRoot, r.expected.keyMajor)) << what;
        EXPECT_EQ (SessionSongGuard::get(), r.expected) << what;

        // The tree keeps the stored tempo as a number, not normalised, until
        // the song is next applied.
        const auto& state = p.parameters.state;
        EXPECT_TRUE (state["songTempo"].isDouble()) << what;
        // Equal infinities compare as equal, so the overflow rows can be checked this way; a NaN
        // would never equal itself.
        EXPECT_EQ ((double) state["songTempo"], r.treeTempo) << what;
        EXPECT_EQ (state["mixplanRawText"].toString(), "stale");

        // What the instance saves reads back as the same song.
        BrevantPluginAudioProcessor again;
        // The tree still holds the stored number, for example 200 where the song says 180, so the
        // second instance has to normalise it again and arrive at the same song.
        restoreState (again, saveState (p));
        EXPECT_EQ (again.currentSong, r.expected) << what;
    }
}

TEST (ProcessorRestore, StateWithoutASongResetsTheSongKeepsTheTextAndTheSessionSong)
{
    SessionSongGuard guard;
    SessionSongGuard::set ({ 140.0, 432, 5, true, true });

    BrevantPluginAudioProcessor p; // takes over the session song
    // Makes sure there is a song to lose; otherwise the check for defaults below would pass
    // without the restore doing anything.
    ASSERT_TRUE (p.currentSong.applied);

    // None of the song attributes is present. That is what separates this state from those with
    // just a songTempo, which do count as having a song.
    restoreState (p, makeBlob ("<PARAMETERS mixplanRawText=\"Enek lowcut: 120\" activeTrackType=\"\"/>"));
    EXPECT_EQ (p.currentSong, SongSettings());
    EXPECT_EQ (p.mixplanRawText, "Enek lowcut: 120");
    EXPECT_EQ (SessionSongGuard::get(), (SongSettings { 140.0, 432, 5, true, true }));
}

TEST (ProcessorRestore, StoredTrackTypeChoosesTheModule)
{
    struct Row { const char* type; int kind, strip, room; };
    // The list of track types holds 14 strips, then 7 rooms, then the master, so Drum Room in row
    // 20 is room 20 - 14 = 6. The rows take in the first and last of each group, and names
    // contained in one another, such as Vocal, Vocal Room and Backing Vocal Room, which only a
    // match of the whole name keeps apart.
    const Row rows[] = {
        { "Vocal", 1, 0, -1 },
        { "Backing Vocals Bus", 1, 1, -1 },
        { "Kick", 1, 6, -1 },
        { "Tom 4", 1, 12, -1 },
        { "Overhead", 1, 13, -1 },
        { "Vocal Room", 2, -1, 0 },
        { "Backing Vocal Room", 2, -1, 1 },
        { "Drum Room", 2, -1, 6 },
        { "Master", 3, -1, -1 },
    };

    SessionSongGuard guard;
    for (const auto& r : rows)
    {
        // A fresh processor for each row, so a module chosen by the row before cannot pass for the
        // result.
        BrevantPluginAudioProcessor p;
        restoreState (p, makeBlob ((juce::String ("<PARAMETERS songTempo=\"120.0\" activeTrackType=\"") + r.type + "\"/>").toStdString()));
        EXPECT_EQ (p.activeKind.load(), r.kind) << r.type;
        EXPECT_EQ (p.activeStripIndex.load(), r.strip) << r.type;
        EXPECT_EQ (p.activeRoomIndex.load(), r.room) << r.type;
        EXPECT_EQ (p.activeTrackType, r.type);
    }
}

TEST (ProcessorRestore, RestoredModuleGetsTheNarrowedReport)
{
    SessionSongGuard guard;
    // The states below store only a tempo of 120. The song attributes they leave out default to
    // tuning 440, key 9 and minor, which makes this the report the restored modules receive.
    const auto report = generatedReport (120.0, 440, 9, false);
    const auto whole = MixplanDataParser::parse (report);
    const auto types = getAllTrackTypes();

    BrevantPluginAudioProcessor p;
    // The same processor is restored three times, so each call also switches away from the module
    // chosen before.
    auto restoreAs = [&] (const char* type)
    {
        restoreState (p, makeBlob ((juce::String ("<PARAMETERS songTempo=\"120.0\" activeTrackType=\"") + type + "\"/>").toStdString()));
    };

    // A strip: compared with a strip of the same kind given the same lines directly.
    restoreAs ("Kick");
    const auto& kickDef = p.channelStripDefs[6];
    // Built from the processor's own definition and parameters, so the two strips differ only in
    // how the report reached them: through a restore or by a direct call.
    ChannelStripDsp reference (kickDef, p.parameters);
    reference.applyMixplanData (MixplanDataParser::filterForTrackType (whole, types[(size_t) trackIndex ("Kick")]));
    const auto& kick = *p.channelStrips[6];
    expectTheReportsSettings (kick, reference);
    // A strip that never saw the report has to differ. Without this, the comparison above could
    // pass with both strips still at their defaults.
    EXPECT_NE (kick.lowCutFreq, ChannelStripDsp (kickDef, p.parameters).lowCutFreq) << "the report changed something";

    // A room.
    restoreAs ("Drum Room");
    RoomDsp roomReference (p.roomDefs[6], p.parameters);
    roomReference.applyMixplanData (MixplanDataParser::filterForTrackType (whole, types[(size_t) trackIndex ("Drum Room")]));
    EXPECT_EQ (p.rooms[6]->predelayMs, roomReference.predelayMs);
    EXPECT_EQ (p.rooms[6]->decay, roomReference.decay);

    // The master.
    restoreAs ("Master");
    MasterDsp masterReference (p.parameters);
    masterReference.applyMixplanData (MixplanDataParser::filterForTrackType (whole, types[(size_t) trackIndex ("Master")]));
    const auto got = p.master->getSettings();
    const auto want = masterReference.getSettings();
    EXPECT_EQ (got.lowCutFreq, want.lowCutFreq);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (got.crossoverFreq[i], want.crossoverFreq[i]);
    EXPECT_EQ (got.limiterReleaseMs, want.limiterReleaseMs);
}

TEST (ProcessorRestore, StoredReportNumbersOfAnyLengthReadAsTheirValueOrZero)
{
    // No song in the state: the stored report is kept and applied. Each value
    // that overflows or underflows reads as 0, like an unreadable one, so the
    // module ends as it does with a report that says 0 there.
    const std::string zeros (5000, '0');
    // The exponents undo the long runs of zeros: the attack is 25 x 10^-5002 x 10^5001 = 2.5, and
    // the room lowcut is 3 x 10^-5001 x 10^5003 = 300. The release and the decay have no exponent
    // to bring them back, so they overflow.
    const auto stored = "lowcut: 1e99999999999\nhighcut: -1e99999999999\nattack: 0." + zeros + "25e5001\n"
                        "release: 1" + zeros + "\nratio: 1e99999999999:1\nsustain: 1e-99999999999\n"
                        "predelay: 1e99999999999\ndecay: -1" + zeros + "\nroom lowcut: 0." + zeros + "3e5003\n";
    // The same report with each number written as it should be read: 0 where the stored one
    // overflows or underflows, the plain value where it does not.
    const juce::String zeroed ("lowcut: 0\nhighcut: 0\nattack: 2.5\nrelease: 0\nratio: 0:1\nsustain: 0\n"
                               "predelay: 0\ndecay: 0\nroom lowcut: 300\n");
    const auto whole = MixplanDataParser::parse (zeroed);
    const auto types = getAllTrackTypes();

    SessionSongGuard guard;
    BrevantPluginAudioProcessor p;
    auto restoreAs = [&] (const char* type)
    {
        // The report has one setting per line, and XML lets a parser turn a raw line break inside
        // an attribute into a space. Written as character references, the breaks survive, which
        // the check after the restore confirms.
        const auto text = juce::String (stored).replace ("\n", "&#10;");
        restoreState (p, makeBlob ("<PARAMETERS mixplanRawText=\"" + text.toStdString() + "\" activeTrackType=\"" + type + "\"/>"));
        EXPECT_EQ (p.mixplanRawText, juce::String (stored)) << type;
    };

    restoreAs ("Kick");
    // The reference strip gets the short report, the restored one the long report, so equal
    // settings mean that both texts were read as the same numbers.
    ChannelStripDsp reference (p.channelStripDefs[6], p.parameters);
    reference.applyMixplanData (MixplanDataParser::filterForTrackType (whole, types[(size_t) trackIndex ("Kick")]));
    expectTheReportsSettings (*p.channelStrips[6], reference);

    restoreAs ("Drum Room");
    RoomDsp roomReference (p.roomDefs[6], p.parameters);
    roomReference.applyMixplanData (MixplanDataParser::filterForTrackType (whole, types[(size_t) trackIndex ("Drum Room")]));
    EXPECT_EQ (p.rooms[6]->predelayMs, roomReference.predelayMs);
    EXPECT_EQ (p.rooms[6]->decay, roomReference.decay);
    EXPECT_EQ (p.rooms[6]->lowCutHz, roomReference.lowCutHz);
}

TEST (ProcessorRestore, ChoosingAStripResetsTheListenModeOfTheOldAndTheNewStrip)
{
    SessionSongGuard guard;
    BrevantPluginAudioProcessor p;
    // Makes the vocal strip the old one. Only then does the restore below have a strip to leave as
    // well as one to enter.
    p.setActiveModule (1, 0, -1);
    // In listenIndex, -2 means not listening, -1 listening to the cuts, and 0 or more the boost
    // band with that index. The three strips start at different values, so a reset shows exactly
    // where it happened.
    p.channelStrips[0]->listenIndex = 1;  // vocal listening to a boost band
    p.channelStrips[6]->listenIndex = -1; // kick left listening to its cuts earlier
    p.channelStrips[7]->listenIndex = 0;  // snare: not involved

    restoreState (p, makeBlob ("<PARAMETERS songTempo=\"120.0\" activeTrackType=\"Kick\"/>"));
    EXPECT_EQ (p.channelStrips[0]->listenIndex.load(), -2);
    EXPECT_EQ (p.channelStrips[6]->listenIndex.load(), -2);
    EXPECT_EQ (p.channelStrips[7]->listenIndex.load(), 0);

    // Choosing a room or the master leaves every listen mode alone.
    p.channelStrips[6]->listenIndex = 1;
    // Kick is the active strip at this point and is being left, yet its listen mode stays, because
    // the new choice is not a strip.
    restoreState (p, makeBlob ("<PARAMETERS songTempo=\"120.0\" activeTrackType=\"Master\"/>"));
    EXPECT_EQ (p.channelStrips[6]->listenIndex.load(), 1);
}

TEST (ProcessorRestore, MasterEqualiserPointsAreRestoredWithinThePanelRanges)
{
    struct Row
    {
        std::string attributes;
        // Three frequencies come first, then three gains, each in the order of points 0 to 2.
        MasterUserEq expected;
    };

    const std::string zeros (5000, '0');
    // Frequencies are held between 20 and 20000 Hz and gains between -3 and 3 dB, so 30000 gives
    // 20000 and 9 gives 3. A value that is not finite takes the default instead of the nearest
    // limit: an infinite gain gives 0, not 3. An absent attribute takes its default too.
    const Row rows[] = {
        { "", { { 200.0f, 2000.0f, 8000.0f }, { 0.0f, 0.0f, 0.0f } } },
        { "masterEQ1_freq=\"2500\" masterEQ1_gain=\"1.5\"", { { 200.0f, 2500.0f, 8000.0f }, { 0.0f, 1.5f, 0.0f } } },
        { "masterEQ0_freq=\"30000\" masterEQ0_gain=\"9\" masterEQ2_freq=\"5\" masterEQ2_gain=\"-12\"",
          { { 20000.0f, 2000.0f, 20.0f }, { 3.0f, 0.0f, -3.0f } } },
        { "masterEQ0_freq=\"nan\" masterEQ0_gain=\"inf\" masterEQ1_freq=\"-inf\" masterEQ1_gain=\"nan\"",
          { { 200.0f, 2000.0f, 8000.0f }, { 0.0f, 0.0f, 0.0f } } },
        { "masterEQ2_freq=\"abc\"", { { 200.0f, 2000.0f, 20.0f }, { 0.0f, 0.0f, 0.0f } } }, // unreadable is 0 Hz, held at 20
        // Overflow is infinite, so the default; underflow is 0 Hz, held at 20.
        { "masterEQ0_freq=\"1e99999999999\" masterEQ1_gain=\"-1e99999999999\" masterEQ2_freq=\"1e-99999999999\" masterEQ2_gain=\"1" + zeros + "\"",
          { { 200.0f, 2000.0f, 20.0f }, { 0.0f, 0.0f, 0.0f } } },
        // A long run of digits still reads as its value: 10^-5001 x 10^5004.
        { "masterEQ1_freq=\"0." + zeros + "1e5004\" masterEQ1_gain=\"-0." + zeros + "25e5001\"",
          { { 200.0f, 1000.0f, 8000.0f }, { 0.0f, -2.5f, 0.0f } } },
    };

    for (const auto& r : rows)
    {
        BrevantPluginAudioProcessor p;
        // Moves point 0 away from its defaults first. The rows that do not mention it still expect
        // 200 Hz and 0 dB, so a restore has to replace the old points and not merge into them.
        p.master->setUserEqPoint (0, 999.0f, 2.0f);
        restoreState (p, makeBlob ("<PARAMETERS " + r.attributes + "/>"));
        const auto eq = p.master->getUserEq();
        // Shortened for the failure message, as one row carries thousands of zeros.
        const auto what = r.attributes.substr (0, 80);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ (eq.freq[i], r.expected.freq[i]) << what << " point " << i;
            EXPECT_FLOAT_EQ (eq.gainDb[i], r.expected.gainDb[i]) << what << " point " << i;
        }
    }
}

TEST (ProcessorRestore, SavingPutsTheMasterEqualiserIntoTheLiveTree)
{
    BrevantPluginAudioProcessor p;
    // The points live in the master, and the tree knows nothing of them until the first save.
    EXPECT_FALSE (p.parameters.state.hasProperty ("masterEQ0_freq"));

    p.master->setUserEqPoint (2, 6000.0f, -2.5f);
    // This call does the save that writes the points into the tree, so it has to come before the
    // tree is read below.
    const auto text = stateText (p);
    // All three points are written, also the two still at their defaults, so a saved state does
    // not depend on what the defaults are when it is read.
    EXPECT_TRUE (text.contains ("masterEQ0_freq=\"200.0\" masterEQ0_gain=\"0.0\" masterEQ1_freq=\"2000.0\" masterEQ1_gain=\"0.0\" masterEQ2_freq=\"6000.0\" masterEQ2_gain=\"-2.5\""));
    EXPECT_EQ ((double) p.parameters.state["masterEQ2_freq"], 6000.0);
}
