/*
 * Drives room reverbs from report keys through to output samples. Settings arrive as key and value
 * maps in applyMixplanData, prepare sets the rate and the line sizes, and process runs the
 * pre-delay, the reverb and the filters, with a duck gain that follows a level on the process-wide
 * bus. Timing is tested by sending an impulse and finding the first non-zero output sample, and
 * ducking by feeding the same noise to a ducked and an unducked room. The bus is shared state, so
 * the fixture resets it around each test.
 */
#include "dsp/RoomDsp.h"

#include "dsp/PluginCommunicationBus.h"
#include "engine/Definitions.h"
#include "engine/MixplanData.h"
#include "engine/MixplanEngine.h"
#include "support/AllocationCounter.h"
#include "support/BusReset.h"
#include "support/TestProcessor.h"
#include "support/GeneratedReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
// Looks up by id, while trackType below looks up by display name. Both record a failure and return
// a default object when nothing matches, so the test carries on to its own checks.
RoomDef roomDef (const juce::String& id)
{
    for (const auto& r : getAllRoomTypes())
        if (r.id == id)
            return r;
    ADD_FAILURE() << "no room " << id;
    return {};
}

TrackTypeDef trackType (const juce::String& name)
{
    for (const auto& t : getAllTrackTypes())
        if (t.name == name)
            return t;
    ADD_FAILURE() << "no track type " << name;
    return {};
}

// The defaults describe the song of the generated report test: 120 BPM, 440 Hz, A minor, with 9
// counting semitones above C.
MixplanData reportFor (const juce::String& trackName, double tempo = 120.0, int tuning = 440, int keyRoot = 9,
                       bool major = false)
{
    const auto text = generatedReport (tempo, tuning, keyRoot, major);
    return MixplanDataParser::filterForTrackType (MixplanDataParser::parse (text), trackType (trackName));
}

// Channels come before the block size here but after it in the ProcessSpec, so check the order
// when passing both.
juce::dsp::ProcessSpec spec (double rate, int channels, int block = 512)
{
    return { rate, (juce::uint32) block, (juce::uint32) channels };
}

// Deterministic noise, so two rooms can be fed the same input.
void fillNoise (juce::AudioBuffer<float>& b, juce::uint32 seed)
{
    // The generator is seeded anew on each call, so equal seeds and buffer shapes give equal
    // samples, from -0.25 up to but not including 0.25. Channels are filled one after the other
    // and therefore differ.
    juce::Random random ((juce::int64) seed);
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
}

struct RoomFixture : testing::Test
{
    // Resetting both before and after keeps levels left by other tests out, and keeps this test's
    // levels from reaching them.
    void SetUp() override { resetPluginCommunicationBus(); }
    void TearDown() override { resetPluginCommunicationBus(); }

    std::unique_ptr<RoomDsp> makeRoom (const juce::String& id) { return std::make_unique<RoomDsp> (roomDef (id), host.parameters); }

    // Index of the first sample of channel ch whose magnitude is above 0, or -1.
    static int firstNonZero (const std::vector<float>& samples)
    {
        // Compares with exact zero, which works because the delay line and the reverb put out true
        // zeros until the impulse arrives.
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i] != 0.0f)
                return (int) i;
        return -1;
    }

    // Runs an impulse (1.0 at sample 0 on every channel) through the room in
    // blocks and returns each channel's output.
    static std::vector<std::vector<float>> impulseResponse (RoomDsp& room, int channels, int total, int block = 512)
    {
        std::vector<std::vector<float>> out ((size_t) channels);
        juce::AudioBuffer<float> b (channels, block);
        // Runs whole blocks, so the output can be longer than total: 52096 samples take 102 blocks
        // of 512, or 52224 samples. The room is not reset first, so anything still in it from
        // earlier calls is part of the result.
        for (int start = 0; start < total; start += block)
        {
            b.clear();
            if (start == 0)
                for (int ch = 0; ch < channels; ++ch)
                    b.setSample (ch, 0, 1.0f);
            // Works in place: b holds the input before the call and the output after it, which is
            // why it is cleared on each pass.
            room.process (b);
            for (int ch = 0; ch < channels; ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), b.getReadPointer (ch), b.getReadPointer (ch) + block);
        }
        return out;
    }

    // Owned by the fixture so that its parameters outlive the rooms a test body creates from them.
    TestProcessor host;
};
} // namespace

TEST_F (RoomFixture, ConstructionSetsTheDocumentedStart)
{
    auto room = makeRoom ("vocalRoom");
    EXPECT_EQ (room->def.id, "vocalRoom");
    EXPECT_EQ (room->sampleRate, 44100.0);
    EXPECT_TRUE (room->predelayLines.empty());
    EXPECT_EQ (room->predelayWritePos, 0);
    // One sample although the default is 10 ms: the count is not worked out from the milliseconds
    // until settings are applied or the room is prepared.
    EXPECT_EQ (room->predelaySamples, 1);
    EXPECT_EQ (room->predelayMs, 10.0f);
    EXPECT_EQ (room->decay, 100.0f);
    EXPECT_EQ (room->lowCutHz, 100.0f);
    EXPECT_EQ (room->highCutHz, 8000.0f);
    EXPECT_EQ (room->duckEnvelope, 0.0f);
    EXPECT_EQ (room->duckAttackCoeff, 0.999f);
    EXPECT_EQ (room->duckReleaseCoeff, 0.9998f);
    EXPECT_EQ (room->thresholdParameter, nullptr);
    EXPECT_EQ (room->compressorRatio, 4.0f);
    EXPECT_EQ (room->compressor.thresholdDb, -20.0f);

    const auto& p = room->reverb.getParameters();
    EXPECT_EQ (p.roomSize, 0.5f);
    EXPECT_EQ (p.damping, 0.5f);
    EXPECT_EQ (p.wetLevel, 1.0f);
    // With no dry signal, nothing reaches the output of the reverb ahead of its own delay.
    EXPECT_EQ (p.dryLevel, 0.0f);
    EXPECT_EQ (p.width, 1.0f);
    EXPECT_EQ (p.freezeMode, 0.0f);

    // Both filters start silent; the high cut is first order from the start.
    EXPECT_EQ (room->lowCutFilter.state->getFilterOrder(), 2u);
    EXPECT_EQ (room->highCutFilter.state->getFilterOrder(), 1u);
    for (float c : room->lowCutFilter.state->coefficients)
        EXPECT_EQ (c, 0.0f);
}

TEST_F (RoomFixture, PrepareSetsEnvelopeTimesAndSizesTheLines)
{
    struct Case { double rate; float attack, release; };
    // The coefficients are exp(-1 / (seconds x rate)) for 50 ms attack and 400 ms release. At 48
    // kHz that is exp(-1/2400) and exp(-1/19200).
    const Case cases[] = { { 48000.0, 0.999583423f, 0.999947906f }, { 44100.0, 0.999546587f, 0.999943316f } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.rate);
        auto room = makeRoom ("drumRoom");
        room->prepare (spec (k.rate, 2));
        EXPECT_EQ (room->sampleRate, k.rate);
        EXPECT_NEAR (room->duckAttackCoeff, k.attack, 1.0e-7);
        EXPECT_NEAR (room->duckReleaseCoeff, k.release, 1.0e-7);
        // Fatal on a mismatch, because the lines are indexed next.
        ASSERT_EQ (room->predelayLines.size(), 2u);
        // Lines hold the longest pre-delay (one second) from the start.
        EXPECT_EQ (room->predelayLines[0].size(), (size_t) std::lround (k.rate));
        EXPECT_EQ (room->predelayLines[1].size(), room->predelayLines[0].size());
        EXPECT_EQ (room->predelayWritePos, 0);
    }
}

TEST_F (RoomFixture, DecayMapsToRoomSize)
{
    // The size rises linearly from 0.05 at a decay of 27 to 0.65 at 423 and is held at those ends.
    // A decay of 225 lies halfway: 0.05 + 0.6 x 198 / 396 = 0.35.
    const std::pair<float, float> cases[] = {
        { -50.0f, 0.05f }, { 0.0f, 0.05f }, { 27.0f, 0.05f }, { 32.0f, 0.0575758f }, { 36.0f, 0.0636364f },
        { 93.0f, 0.15f }, { 156.0f, 0.2454545f }, { 225.0f, 0.35f }, { 423.0f, 0.65f }, { 1000.0f, 0.65f },
    };

    auto room = makeRoom ("vocalRoom");
    room->prepare (spec (48000.0, 2));
    juce::AudioBuffer<float> block (2, 64);

    for (const auto& [decay, size] : cases)
    {
        SCOPED_TRACE (decay);
        // Checks the mapping alone first, then the same decay as text through applyMixplanData, so
        // a failure shows which half is wrong.
        EXPECT_NEAR (RoomDsp::roomSizeForDecay (decay), size, 1.0e-6);

        room->applyMixplanData ({ { "decay", juce::String (decay) } });
        block.clear();
        room->process (block);   // the reverb takes its new settings at the block
        const auto& p = room->reverb.getParameters();
        EXPECT_NEAR (p.roomSize, size, 1.0e-6);
        EXPECT_EQ (p.damping, 0.5f);
        EXPECT_EQ (p.wetLevel, 1.0f);
        EXPECT_EQ (p.dryLevel, 0.0f);
        EXPECT_EQ (p.width, 1.0f);
    }
}

TEST_F (RoomFixture, PredelayInSamples)
{
    struct Case { const char* text; double rate; int samples; };
    // The count is milliseconds x rate / 1000, rounded and then held between 1 and one second of
    // samples. 25.1 ms at 48 kHz is 1204.8, so 1205.
    const Case cases[] = {
        { "25.1", 44100.0, 1107 }, { "25.1", 48000.0, 1205 },
        { "9.5", 44100.0, 419 },   { "9.5", 48000.0, 456 },
        { "34.6", 44100.0, 1526 }, { "34.6", 48000.0, 1661 },
        { "40.6", 44100.0, 1790 }, { "40.6", 48000.0, 1949 },
        { "10", 44100.0, 441 },    { "10", 48000.0, 480 },
        { "0.03125", 48000.0, 2 },          // 1.5 samples rounds up to 2
        { "0.01", 48000.0, 1 },             // 0.48 rounds to 0, raised to 1
        { "0", 48000.0, 1 },       { "-25", 48000.0, 1 },   { "abc", 48000.0, 1 },
        { "1e999", 48000.0, 1 },            // not finite: reads as 0
        { "1000", 48000.0, 48000 },
        { "1e9", 48000.0, 48000 },          // held at one second
        { "1e9", 44100.0, 44100 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.text << " ms at " << k.rate);
        auto room = makeRoom ("vocalRoom");
        room->prepare (spec (k.rate, 2));
        room->applyMixplanData ({ { "predelay", k.text } });
        // Read without running a block: the sample count follows at once, unlike the reverb's room
        // size, which waits for process.
        EXPECT_EQ (room->predelaySamples, k.samples);
        // The line keeps its full second whatever the delay, so applying a longer delay needs no
        // resize.
        EXPECT_EQ (room->predelayLines[0].size(), (size_t) std::lround (k.rate));
    }

    // Before the first prepare the count uses 44100 Hz and no line exists.
    auto unprepared = makeRoom ("vocalRoom");
    unprepared->applyMixplanData ({ { "predelay", "25.1" } });
    EXPECT_EQ (unprepared->predelaySamples, 1107);
    EXPECT_TRUE (unprepared->predelayLines.empty());
}

TEST_F (RoomFixture, ImpulseOnsetIsPredelayPlusTheReverbsOwnDelay)
{
    // The reverb's shortest comb is 1116 samples at 44.1 kHz (1139 on the
    // right), scaled to the rate and truncated: 1214 / 1239 at 48 kHz. The
    // filters after it add no delay, and there is no dry path.
    struct Case { double rate; const char* predelay; int predelaySamples; int left; int right; };
    const Case cases[] = {
        { 48000.0, "25.1", 1205, 1214, 1239 },
        { 44100.0, "25.1", 1107, 1116, 1139 },
        { 48000.0, "0", 1, 1214, 1239 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.predelay << " ms at " << k.rate);
        auto room = makeRoom ("vocalRoom");
        room->prepare (spec (k.rate, 2));
        room->applyMixplanData ({ { "predelay", k.predelay } });

        // 4096 samples reach well past the latest onset expected here, 1205 + 1239 = 2444.
        const auto out = impulseResponse (*room, 2, 4096);
        EXPECT_EQ (firstNonZero (out[0]), k.predelaySamples + k.left);
        EXPECT_EQ (firstNonZero (out[1]), k.predelaySamples + k.right);
    }
}

TEST_F (RoomFixture, PrepareKeepsTheAppliedPredelay)
{
    auto room = makeRoom ("vocalRoom");
    room->prepare (spec (48000.0, 2));
    room->applyMixplanData ({ { "predelay", "25.1" } });
    // Leaves the line and its write position in a used state, so the prepare that follows is
    // tested on a room that has already run.
    impulseResponse (*room, 2, 1024);

    // A new prepare at another rate recomputes the samples from the stored
    // milliseconds instead of falling back to one sample.
    room->prepare (spec (44100.0, 2));
    EXPECT_EQ (room->predelaySamples, 1107);
    auto out = impulseResponse (*room, 2, 4096);
    // The onset also shows that the old signal is gone: anything left from the earlier run would
    // come out before sample 2223.
    EXPECT_EQ (firstNonZero (out[0]), 1107 + 1116);

    room->prepare (spec (48000.0, 2));
    EXPECT_EQ (room->predelaySamples, 1205);
    out = impulseResponse (*room, 2, 4096);
    EXPECT_EQ (firstNonZero (out[0]), 1205 + 1214);

    // A state restored before the first prepare is honoured by that prepare.
    auto restored = makeRoom ("vocalRoom");
    restored->applyMixplanData ({ { "predelay", "40.6" } });
    // Prepared with one channel, which still goes through the reverb: the onset below includes its
    // 1214 samples.
    restored->prepare (spec (48000.0, 1));
    EXPECT_EQ (restored->predelaySamples, 1949);
    out = impulseResponse (*restored, 1, 4096);
    EXPECT_EQ (firstNonZero (out[0]), 1949 + 1214);
}

TEST_F (RoomFixture, CraftedPredelayIsHeldAtOneSecond)
{
    auto room = makeRoom ("drumRoom");
    room->prepare (spec (48000.0, 2));
    const auto capacity = room->predelayLines[0].size();

    room->applyMixplanData ({ { "predelay", "1e9" } });
    // Only the sample count is limited. The milliseconds keep the raw value, so code that reads
    // predelayMs must not take it as bounded.
    EXPECT_EQ (room->predelayMs, 1.0e9f);          // stored as it came
    EXPECT_EQ (room->predelaySamples, 48000);
    EXPECT_EQ (room->predelayLines[0].size(), capacity);

    // The delay now equals the length of the line, so each slot has to be read before it is
    // overwritten. Writing first would return the new sample with no delay at all.
    const auto out = impulseResponse (*room, 2, 48000 + 4096);
    EXPECT_EQ (firstNonZero (out[0]), 48000 + 1214);
}

TEST_F (RoomFixture, BackingVocalRoomReadsTheCapitalisedKeys)
{
    // The two sets differ in every value, so reading a key from the wrong set shows up. They
    // differ in wording too: "Room Low Cut" against "room lowcut".
    const MixplanData both = {
        { "Predelay", "40.6" }, { "Decay", "32" }, { "Room Low Cut", "493" }, { "Room High Cut", "5473" },
        { "predelay", "5" },    { "decay", "400" }, { "room lowcut", "50" },  { "room highcut", "2000" },
    };

    auto backing = makeRoom ("backingVocalRoom");
    backing->applyMixplanData (both);
    EXPECT_EQ (backing->predelayMs, 40.6f);
    EXPECT_EQ (backing->decay, 32.0f);
    EXPECT_EQ (backing->lowCutHz, 493.0f);
    EXPECT_EQ (backing->highCutHz, 5473.0f);

    auto vocal = makeRoom ("vocalRoom");
    vocal->applyMixplanData (both);
    EXPECT_EQ (vocal->predelayMs, 5.0f);
    EXPECT_EQ (vocal->decay, 400.0f);
    EXPECT_EQ (vocal->lowCutHz, 50.0f);
    EXPECT_EQ (vocal->highCutHz, 2000.0f);

    // Only the lowercase keys: the backing vocal room keeps its defaults.
    auto onlyLower = makeRoom ("backingVocalRoom");
    // There is no fall-back to the lowercase names, so a map that holds only those changes nothing
    // in this room.
    onlyLower->applyMixplanData ({ { "predelay", "5" }, { "decay", "400" } });
    EXPECT_EQ (onlyLower->predelayMs, 10.0f);
    EXPECT_EQ (onlyLower->decay, 100.0f);
}

TEST_F (RoomFixture, GeneratedReportConfiguresEachRoom)
{
    // 120 BPM, 440 Hz, A minor. Rooms without lines of their own in the
    // report get every key empty and keep their defaults.
    struct Case { const char* track; const char* id; float predelay, decay, lowCut, highCut; };
    // Melody and backing vocal rooms expect equal numbers although the latter reads the
    // capitalised keys. The snare and tom rows are the construction defaults.
    const Case cases[] = {
        { "Vocal Room", "vocalRoom", 25.1f, 93.0f, 305.0f, 5473.0f },
        { "Instrument Room", "instrumentRoom", 9.5f, 36.0f, 188.0f, 1292.0f },
        { "Drum Room", "drumRoom", 34.6f, 156.0f, 116.0f, 5473.0f },
        { "Melody Room", "melodyRoom", 40.6f, 32.0f, 493.0f, 5473.0f },
        { "Backing Vocal Room", "backingVocalRoom", 40.6f, 32.0f, 493.0f, 5473.0f },
        { "Snare Room", "snareRoom", 10.0f, 100.0f, 100.0f, 8000.0f },
        { "Tom Room", "tomRoom", 10.0f, 100.0f, 100.0f, 8000.0f },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.track);
        auto room = makeRoom (k.id);
        room->prepare (spec (48000.0, 2));
        room->applyMixplanData (reportFor (k.track));
        EXPECT_FLOAT_EQ (room->predelayMs, k.predelay);
        EXPECT_FLOAT_EQ (room->decay, k.decay);
        EXPECT_FLOAT_EQ (room->lowCutHz, k.lowCut);
        EXPECT_FLOAT_EQ (room->highCutHz, k.highCut);
    }
}

TEST_F (RoomFixture, EmptyMapKeepsSettingsButClearsTheLines)
{
    auto room = makeRoom ("tomRoom");
    room->prepare (spec (48000.0, 1));
    // 20 ms at 48 kHz is 960 samples.
    room->applyMixplanData ({ { "predelay", "20" }, { "decay", "300" }, { "room lowcut", "" } });
    EXPECT_EQ (room->predelaySamples, 960);
    EXPECT_EQ (room->lowCutHz, 100.0f);   // empty value: unchanged

    // Fill the line with a signal, then apply nothing: the setting stays, the
    // line is cleared, so the next block starts from silence.
    juce::AudioBuffer<float> b (1, 512);
    b.clear();
    for (int i = 0; i < 512; ++i)
        b.setSample (0, i, 0.5f);
    // These 512 samples are fewer than the 960 of delay, so they are all still in the line and
    // none has reached the reverb. Clearing the line is therefore enough to make the room silent.
    room->process (b);

    room->applyMixplanData ({});
    EXPECT_EQ (room->predelayMs, 20.0f);
    EXPECT_EQ (room->decay, 300.0f);
    EXPECT_EQ (room->predelaySamples, 960);

    // If the line had kept its contents, the 0.5 signal would come out ahead of the impulse and
    // the onset would fall before 960 + 1214.
    const auto out = impulseResponse (*room, 1, 4096);
    EXPECT_EQ (firstNonZero (out[0]), 960 + 1214);
}

TEST_F (RoomFixture, DuckEnvelopeFollowsAConstantSource)
{
    // Same input into a vocal room (ducked by the vocal envelope) and a snare
    // room (no duck source): their ratio is the duck gain 10^(-6 env / 20).
    auto vocal = makeRoom ("vocalRoom");
    auto snare = makeRoom ("snareRoom");
    for (auto* r : { vocal.get(), snare.get() })
    {
        // Both rooms need the same preparation and settings, otherwise the quotient of their
        // outputs would hold more than the duck gain.
        r->prepare (spec (48000.0, 2, 480));
        r->applyMixplanData ({ { "predelay", "1" }, { "decay", "200" } });
    }

    // 480-sample blocks at 48 kHz: env(k) = 1 - exp(-k * 10 ms / 50 ms).
    const std::pair<int, std::pair<double, double>> rise[] = {
        { 1, { 0.181269, 0.882307 } }, { 5, { 0.632121, 0.646198 } },
        { 10, { 0.864665, 0.550302 } }, { 20, { 0.981684, 0.507574 } },
    };

    juce::AudioBuffer<float> a (2, 480), b (2, 480);
    int block = 0;
    // Both rooms process the same noise in step, a through the vocal room and b through the snare
    // room. block counts the calls and also supplies seeds, so it must rise by one each time.
    auto runBlock = [&] (juce::uint32 seed) {
        fillNoise (a, seed);
        b.makeCopyOf (a);
        vocal->process (a);
        snare->process (b);
        ++block;
    };
    // Within a block the gain is constant, so any sample shows it; take the
    // loudest one of the undimmed room.
    auto ratio = [&] {
        // Dividing at the loudest sample keeps the divisor away from zero and the rounding error
        // small.
        int loudest = 0;
        for (int i = 1; i < 480; ++i)
            if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, loudest)))
                loudest = i;
        return a.getSample (0, loudest) / b.getSample (0, loudest);
    };

    // Let the reverb build up first (no source yet, so nothing is ducked).
    while (block < 10)
        runBlock ((juce::uint32) block + 1);
    // The outputs must be identical before any ducking starts, which ties later differences to the
    // duck gain alone.
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));
    EXPECT_EQ (vocal->duckEnvelope, 0.0f);

    PluginCommunicationBus::vocalEnvelope.store (1.0f);
    // Restarts the count so that atBlock means blocks since the source came on. The rooms
    // themselves keep running.
    block = 0;

    for (const auto& [atBlock, expected] : rise)
    {
        // The entries build on each other: each one runs only the blocks still needed, so atBlock
        // has to rise through the table.
        while (block < atBlock)
            runBlock ((juce::uint32) block + 1);
        SCOPED_TRACE (atBlock);
        EXPECT_NEAR (vocal->duckEnvelope, expected.first, 1.0e-4);
        EXPECT_NEAR (ratio(), expected.second, 1.0e-4);
        EXPECT_EQ (snare->duckEnvelope, 0.0f);
    }

    while (block < 200)
        runBlock ((juce::uint32) block + 1);
    // After 200 blocks the remaining distance is exp(-40), so the envelope has settled and the
    // gain is 10^(-6/20).
    EXPECT_NEAR (vocal->duckEnvelope, 1.0, 1.0e-5);
    EXPECT_NEAR (ratio(), 0.501187, 1.0e-4);   // 6 dB down

    // The source falls silent: the envelope falls by e every 400 ms (40 blocks).
    PluginCommunicationBus::vocalEnvelope.store (0.0f);
    const float before = vocal->duckEnvelope;
    for (int k = 0; k < 40; ++k)
        runBlock (1000u + (juce::uint32) k);
    EXPECT_NEAR (vocal->duckEnvelope, before * 0.367879, 1.0e-4);

    // Once it is at or below 0.0001 with no source, the gain is left alone.
    while (vocal->duckEnvelope > 0.0001f)
        runBlock (5000u + (juce::uint32) block);
    // An envelope of 0.0001 would still mean 0.0006 dB of gain. Exact equality with the unducked
    // room shows that no gain is applied at all.
    runBlock (99999u);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i));
}

TEST_F (RoomFixture, LoudSourceMutesTheRoom)
{
    // env(k) = 20 (1 - exp(-k / 5)): past 16.67 the gain falls below -100 dB.
    auto room = makeRoom ("drumRoom");
    room->prepare (spec (48000.0, 2, 480));
    // The duck depth is 6 dB for each unit of envelope, so a level of 20 heads for -120 dB and
    // crosses the -100 dB floor on the way.
    PluginCommunicationBus::drumBusEnvelope.store (20.0f);

    juce::AudioBuffer<float> b (2, 480);
    for (int k = 1; k <= 10; ++k)
    {
        fillNoise (b, (juce::uint32) k);
        room->process (b);
        // Shows that the room was sounding two blocks earlier, so the silence at the end comes
        // from the duck gain and not from an empty reverb.
        if (k == 8)   // env 15.96: -95.8 dB, still audible
        {
            EXPECT_GT (b.getMagnitude (0, 480), 0.0f);
        }
    }
    EXPECT_NEAR (room->duckEnvelope, 17.293, 1.0e-2);   // -103.8 dB
    // Exactly zero, not merely small: 10^(-103.8/20) alone would leave a faint signal.
    EXPECT_EQ (b.getMagnitude (0, 480), 0.0f);
}

TEST_F (RoomFixture, RoomsFollowOnlyTheirOwnSource)
{
    struct Case { const char* id; std::atomic<float>* source; };
    // A null source matches none of the levels tried below, so those rooms must stay at 0 for all
    // five. The snare level moves no room, not even the snare room.
    const Case cases[] = {
        { "vocalRoom", &PluginCommunicationBus::vocalEnvelope },
        { "instrumentRoom", &PluginCommunicationBus::instBusEnvelope },
        { "drumRoom", &PluginCommunicationBus::drumBusEnvelope },
        { "melodyRoom", &PluginCommunicationBus::melodyBusEnvelope },
        { "backingVocalRoom", nullptr },
        { "snareRoom", nullptr },
        { "tomRoom", nullptr },
    };
    std::atomic<float>* everySource[] = {
        &PluginCommunicationBus::vocalEnvelope, &PluginCommunicationBus::instBusEnvelope,
        &PluginCommunicationBus::drumBusEnvelope, &PluginCommunicationBus::melodyBusEnvelope,
        &PluginCommunicationBus::snareEnvelope,
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.id);
        for (auto* s : everySource)
        {
            // Reset inside the loop so that just one level is raised at a time.
            resetPluginCommunicationBus();
            s->store (1.0f);
            auto room = makeRoom (k.id);
            room->prepare (spec (48000.0, 2, 480));
            juce::AudioBuffer<float> b (2, 480);
            b.clear();
            // Silent input is enough because the envelope follows the bus, not the audio. One 10
            // ms block at level 1 gives 1 - exp(-0.2) = 0.181269.
            room->process (b);
            const float expected = s == k.source ? 0.181269f : 0.0f;
            EXPECT_NEAR (room->duckEnvelope, expected, 1.0e-4);
        }
    }
}

TEST_F (RoomFixture, TwoInstancesReadOnePublishedLevel)
{
    // Two vocal rooms in one process follow the one published vocal level
    // alike; an instrument room is not moved by it.
    auto first = makeRoom ("vocalRoom");
    auto second = makeRoom ("vocalRoom");
    auto other = makeRoom ("instrumentRoom");
    for (auto* r : { first.get(), second.get(), other.get() })
        r->prepare (spec (48000.0, 2, 256));

    juce::AudioBuffer<float> a (2, 256), b (2, 256), c (2, 256);
    for (int k = 0; k < 30; ++k)
    {
        // Another instance's strip publishes as it would, with an exchange.
        PluginCommunicationBus::vocalEnvelope.exchange (0.1f * (float) (k % 7));
        fillNoise (a, (juce::uint32) k + 7);
        b.makeCopyOf (a);
        c.makeCopyOf (a);
        first->process (a);
        second->process (b);
        other->process (c);
        // Exact comparison is right here: both rooms run the same arithmetic on the same inputs,
        // so any difference means that state is shared or the level was consumed by one reader.
        ASSERT_EQ (first->duckEnvelope, second->duckEnvelope);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));
    }
    // Guards against a hollow pass, since two envelopes stuck at 0 would also have been equal.
    EXPECT_GT (first->duckEnvelope, 0.0f);
    EXPECT_EQ (other->duckEnvelope, 0.0f);
}

TEST_F (RoomFixture, UnusableCutOffsStillGiveFiniteOutput)
{
    struct Case { double rate; const char* low; const char* high; };
    // Covers cut-offs above half the sample rate, exactly at it (24000 at 48 kHz), at zero, below
    // zero, and text that gives no finite number.
    const Case cases[] = {
        { 44100.0, "100", "30000" }, { 48000.0, "100", "24000" }, { 48000.0, "0", "8000" },
        { 48000.0, "-200", "-5" },   { 48000.0, "abc", "1e999" }, { 48000.0, "40000", "0" },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.low << " / " << k.high << " at " << k.rate);
        auto room = makeRoom ("snareRoom");
        room->prepare (spec (k.rate, 2));
        room->applyMixplanData ({ { "room lowcut", k.low }, { "room highcut", k.high } });

        juce::AudioBuffer<float> b (2, 512);
        float peak = 0.0f;
        // 400 blocks are 204800 samples, over four seconds at either rate, which gives a slowly
        // growing filter time to show.
        for (int block = 0; block < 400; ++block)
        {
            fillNoise (b, (juce::uint32) block);
            room->process (b);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (b.getSample (ch, i))) << "block " << block;
            peak = std::max (peak, b.getMagnitude (0, 512));
        }
        // The noise stays within 0.25, so 10 is a loose limit meant to catch growth, not to pin
        // down a level.
        EXPECT_LT (peak, 10.0f);
    }
}

TEST_F (RoomFixture, ThreeChannelBlocksSkipTheReverbOnly)
{
    auto room = makeRoom ("snareRoom");
    // Three channels are more than the mono or stereo the reverb handles, yet the pre-delay and
    // filters must still cover each of them.
    room->prepare (spec (48000.0, 3));
    room->applyMixplanData ({ { "predelay", "10" } });

    // No reverb: the impulse leaves the pre-delay after 480 samples and goes
    // straight through the filters.
    const auto out = impulseResponse (*room, 3, 2048);
    // 10 ms at 48 kHz is 480 samples. With the reverb in the path the onset would be at 480 + 1214
    // or later.
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ (firstNonZero (out[(size_t) ch]), 480) << "channel " << ch;
}

TEST_F (RoomFixture, ProcessAllocatesNothingFromTheFirstBlock)
{
    for (int channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (channels);
        // A raised vocal level makes the duck gain part of the measured work, since that step is
        // skipped while the envelope is near zero.
        PluginCommunicationBus::vocalEnvelope.store (0.5f);
        auto room = makeRoom ("vocalRoom");
        // Applied before prepare, so the first block counted is the first one this room ever
        // processes.
        room->applyMixplanData (reportFor ("Vocal Room"));
        room->prepare (spec (48000.0, channels, 512));

        juce::AudioBuffer<float> b (channels, 512);
        fillNoise (b, 3);

        {
            // Lives in its own braces so that counting ends before applyMixplanData below, where
            // building the map and its strings allocates on the calling thread.
            const AllocationCounter::Scope scope;
            for (int k = 0; k < 20; ++k)
                room->process (b);
            EXPECT_EQ (scope.count(), 0);
            EXPECT_EQ (scope.frees(), 0);
        }

        // A block that picks up newly applied settings allocates nothing either.
        room->applyMixplanData ({ { "predelay", "700" }, { "room lowcut", "250" }, { "room highcut", "3000" } });
        const AllocationCounter::Scope scope;
        // The first call takes over the new settings and the second runs with them in place. Both
        // must leave the heap alone.
        room->process (b);
        room->process (b);
        EXPECT_EQ (scope.count(), 0);
        EXPECT_EQ (scope.frees(), 0);
    }
}

TEST_F (RoomFixture, ApplyingWhileTheAudioThreadRunsIsSafe)
{
    auto room = makeRoom ("vocalRoom");
    room->prepare (spec (48000.0, 2, 256));

    std::atomic<bool> done { false };
    // The audio thread records what it sees in atomics, and the expectations run on the main
    // thread after the join.
    std::atomic<bool> finite { true };
    std::atomic<long> allocationsOnAudio { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> b (2, 256);
        // Starts after the buffer is built, so that allocation is not counted. The main thread
        // allocates for its maps all the while, so zero is reachable only because the scope counts
        // its own thread.
        const AllocationCounter::Scope scope;
        int k = 0;
        while (! done.load())
        {
            fillNoise (b, (juce::uint32) k++);
            room->process (b);
            // Checks one sample per channel, the last of one and the first of the other, which
            // keeps the loop fast and the overlap with applyMixplanData frequent.
            if (! std::isfinite (b.getSample (0, 255)) || ! std::isfinite (b.getSample (1, 0)))
                finite = false;
        }
        allocationsOnAudio = (long) (scope.count() + scope.frees());
    });

    // Swings between the one-sample minimum and the one-second maximum, so the read position jumps
    // as far as it can while blocks are running.
    const char* predelays[] = { "1", "999", "1e9", "0", "25.1", "-3", "500" };
    for (int i = 0; i < 300; ++i)
        room->applyMixplanData ({ { "predelay", predelays[i % 7] },
                                  { "decay", juce::String (i % 500) },
                                  { "room lowcut", juce::String (20 + (i * 37) % 30000) },
                                  { "room highcut", juce::String (100 + (i * 53) % 40000) } });
    // Raised only after the last apply, so the audio loop does not end while settings are still
    // being applied.
    done = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_EQ (allocationsOnAudio.load(), 0);
}

TEST_F (RoomFixture, RoomWithACompressorTakesItsReportValues)
{
    // No table row has a room compressor; a definition that does takes the
    // compressor keys and the bus threshold of its id.
    RoomDef def = roomDef ("vocalRoom");
    // Changes a local copy, so the room table that other tests read stays as it was.
    def.hasCompressor = true;
    PluginCommunicationBus::vocalThreshold.store (-17.5f);

    RoomDsp room (def, host.parameters);
    EXPECT_EQ (room.thresholdParameter, nullptr);   // the tree has no such parameter
    room.prepare (spec (48000.0, 2));
    EXPECT_EQ (room.compressor.sampleRate, 48000.0);

    // Attack and release are given below their floors and become 0.1 ms and 1 ms. The knee word is
    // matched in any letter case, and "soft" means 6 dB.
    room.applyMixplanData ({ { "room attack", "0.01" }, { "room release", "0" }, { "room ratio", "4.2:1" },
                             { "room knee", "SOFT" }, { "room gain reduction", "3" } });
    EXPECT_FLOAT_EQ (room.compressorRatio, 4.2f);
    EXPECT_FLOAT_EQ (room.compressor.ratio, 4.2f);
    EXPECT_FLOAT_EQ (room.compressor.attackMs, 0.1f);
    EXPECT_FLOAT_EQ (room.compressor.releaseMs, 1.0f);
    EXPECT_FLOAT_EQ (room.compressor.kneeDb, 6.0f);
    EXPECT_FLOAT_EQ (room.compressorGainReductionDb, 3.0f);
    // No key carries the threshold. It comes from the bus value stored before construction, and
    // -17.5 differs from the default of -20, so a missed read would show.
    EXPECT_FLOAT_EQ (room.compressor.thresholdDb, -17.5f);

    // ":1" has no number before the colon, so it reads as 0 and is raised to 1.01. "hard" sets the
    // knee back to 0 dB.
    room.applyMixplanData ({ { "room ratio", ":1" }, { "room knee", "hard" } });
    EXPECT_FLOAT_EQ (room.compressor.ratio, 1.01f);
    EXPECT_FLOAT_EQ (room.compressor.kneeDb, 0.0f);
}
