// What a channel strip takes from the settings report. Expected values are
// worked out by hand from the report formulas for 120 BPM, 440 Hz, A minor:
// F = 27.5 Hz, B = 500 ms, A = 100 / R0(27.5 x 4.236) = 100 / 116.

#include "dsp/ChannelStripDsp.h"
#include "support/StripTestSetup.h"
#include "support/StripTestSignals.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <memory>

using namespace StripTestSetup;
using namespace StripTestSignals;

namespace
{
struct Strip
{
    TestProcessor processor;
    std::unique_ptr<ChannelStripDsp> dsp;

    explicit Strip (const juce::String& id)
        : dsp (std::make_unique<ChannelStripDsp> (stripRow (id), processor.parameters)) {}

    void applyAm120()
    {
        const auto whole = report();
        dsp->applyMixplanData (narrowedFor (whole, dsp->def));
        dsp->applyRoomMixplanData (whole);
    }

    // Prepares and runs one quiet block, so the audio side holds the settings.
    void settle (double rate = 48000)
    {
        dsp->prepare (spec (rate, 480, 2));
        juce::AudioBuffer<float> block (2, 480);
        block.clear();
        dsp->process (block);
    }
};

std::vector<float> v (std::initializer_list<float> values) { return values; }
} // namespace

TEST (ChannelStripSettings, VocalFromTheReport)
{
    Strip strip ("vocal");
    strip.applyAm120();
    const auto& s = *strip.dsp;

    EXPECT_FLOAT_EQ (s.lowCutFreq, 116.0f);        // R0(27.5 x 4.236 = 116.49)
    EXPECT_FLOAT_EQ (s.highCutFreq, 8000.0f);      // no high cut on the vocal
    EXPECT_EQ (s.cutFreqs, v ({ 305, 493, 798, 2090 })); // x 11.09, 17.944, 29.034, 76.013
    EXPECT_EQ (s.cutQs, v ({ 5, 5, 5, 5 }));
    EXPECT_EQ (s.boostFreqs, v ({ 116, 1292, 3382 })); // x 4.236, 46.979, 122.992
    EXPECT_EQ (s.boostQs, v ({ 1, 1, 1 }));
    EXPECT_FLOAT_EQ (s.attackMs, 15.5f);           // R1(A x 17.944 = 15.469)
    EXPECT_FLOAT_EQ (s.releaseMs, 118.0f);         // R0(500 / 4.236)
    EXPECT_FLOAT_EQ (s.ratio, 2.6f);               // "2.6:1"
    EXPECT_FLOAT_EQ (s.kneeDb, 6.0f);              // "soft"
    EXPECT_FLOAT_EQ (s.targetGainReductionDb, -0.6f);
    // No "attack2" / "Comp Rider" lines: the second set keeps its defaults.
    EXPECT_FLOAT_EQ (s.attack2Ms, 5.0f);
    EXPECT_FLOAT_EQ (s.release2Ms, 50.0f);
    EXPECT_FLOAT_EQ (s.compRiderAttackMs, 5.0f);
    EXPECT_FLOAT_EQ (s.compRiderReleaseMs, 50.0f);
    EXPECT_FLOAT_EQ (s.stabilityAttackMs, 60.0f);    // "Stability Attack" 60
    EXPECT_FLOAT_EQ (s.stabilityReleaseMs, 400.0f);  // "400 ?>"
    EXPECT_FLOAT_EQ (s.deEsserFreq, 5473.0f);        // R0(27.5 x 199.005 = 5472.64)
    EXPECT_FLOAT_EQ (s.airFrequency, 1292.0f);       // "Air Saturation"
    EXPECT_FLOAT_EQ (s.delayMs, 187.5f);             // R1(0.25 x 500 x 0.5 + 0.25 x 500)
    EXPECT_FLOAT_EQ (s.feedback, 0.46f);

    // What the stages hold once the audio side has the set, at 48 kHz.
    strip.settle();
    EXPECT_EQ (s.delay.delaySamples, 9000);
    EXPECT_FLOAT_EQ (s.delay.feedback, 0.46f);
    EXPECT_FLOAT_EQ (s.deEsser.frequency, 5473.0f);
    EXPECT_FLOAT_EQ (s.airSaturation.frequency, 1292.0f);
    EXPECT_FLOAT_EQ (s.airSaturation.drive, 1.5f);
    EXPECT_FLOAT_EQ (s.compRider.attackMs, 5.0f);
    EXPECT_NEAR (s.compRider.attackCoeff, 0.99584200, 1e-7);
    EXPECT_FLOAT_EQ (s.stability.releaseMs, 400.0f);
    EXPECT_NEAR (s.stability.releaseCoeff, 0.99994792, 1e-7);
    EXPECT_EQ (s.stability.maxGainDb, 3.0f);
    EXPECT_EQ (s.compRider.maxGainDb, 12.0f);
}

TEST (ChannelStripSettings, BackingVocalsReadTheKeysWithALeadingBlank)
{
    Strip strip ("backingVocalBus");
    strip.applyAm120();
    const auto& s = *strip.dsp;

    EXPECT_FLOAT_EQ (s.lowCutFreq, 305.0f);    // "Low Cut": R0(27.5 x 11.09)
    EXPECT_FLOAT_EQ (s.highCutFreq, 8855.0f);  // "High Cut": R0(321.997 x 27.5 = 8854.92)
    EXPECT_FLOAT_EQ (s.attackMs, 5.9f);        // " Comp Attack": R1(A x 6.854 = 5.909)
    EXPECT_FLOAT_EQ (s.releaseMs, 191.0f);     // " Comp Release": R0(500 / 2.618)
    EXPECT_FLOAT_EQ (s.ratio, 4.2f);           // "Comp Ratio" empty, " Comp Ratio" "4.2:1"
    EXPECT_FLOAT_EQ (s.kneeDb, 6.0f);          // "Comp Knee" soft
    EXPECT_FLOAT_EQ (s.targetGainReductionDb, 0.0f); // no such line for the backing vocals
    EXPECT_FLOAT_EQ (s.deEsserFreq, 5473.0f);  // "DeEsser"
    EXPECT_FLOAT_EQ (s.airFrequency, 3382.0f); // "Air": R0(27.5 x 122.992)
    EXPECT_FLOAT_EQ (s.stabilityAttackMs, 60.0f);
    EXPECT_FLOAT_EQ (s.stabilityReleaseMs, 400.0f);
    EXPECT_FLOAT_EQ (s.compRiderAttackMs, 5.0f);
    EXPECT_FLOAT_EQ (s.compRiderReleaseMs, 50.0f);
}

TEST (ChannelStripSettings, BackingVocalPrecedenceBetweenThePlainAndTheBlankKeys)
{
    struct Case { MixplanData data; float attack; float ratio; };
    const Case cases[] = {
        { { { "Comp Attack", "7" }, { " Comp Attack", "9" } }, 9.0f, 2.0f },    // blank form wins
        { { { "Comp Attack", "7" } }, 7.0f, 2.0f },
        { { { "Comp Ratio", "3" }, { " Comp Ratio", "5" } }, 10.0f, 3.0f },     // plain form wins
        { { { "Comp Ratio", "" }, { " Comp Ratio", "5:1" } }, 10.0f, 5.0f },
    };

    for (const auto& c : cases)
    {
        Strip strip ("backingVocalBus");
        strip.dsp->applyMixplanData (c.data);
        EXPECT_FLOAT_EQ (strip.dsp->attackMs, c.attack);
        EXPECT_FLOAT_EQ (strip.dsp->ratio, c.ratio);
    }
}

TEST (ChannelStripSettings, BassMelodyBusKickSnareOverhead)
{
    {
        Strip strip ("bass");
        strip.applyAm120();
        const auto& s = *strip.dsp;
        EXPECT_FLOAT_EQ (s.lowCutFreq, 44.0f);   // R0(27.5 x 1.618 = 44.495)
        EXPECT_FLOAT_EQ (s.highCutFreq, 798.0f); // R0(27.5 x 29.034)
        EXPECT_EQ (s.cutFreqs, v ({ 72, 116 }));
        EXPECT_EQ (s.cutQs, v ({ 3.5f, 3.5f }));
        EXPECT_EQ (s.boostFreqs, v ({ 44, 493 }));
        EXPECT_FLOAT_EQ (s.attackMs, 15.5f);
        EXPECT_FLOAT_EQ (s.releaseMs, 118.0f);
        EXPECT_FLOAT_EQ (s.ratio, 4.2f);
        EXPECT_FLOAT_EQ (s.kneeDb, 6.0f);
        EXPECT_FLOAT_EQ (s.targetGainReductionDb, -4.2f);
        EXPECT_FLOAT_EQ (s.attack2Ms, 15.5f);
        EXPECT_FLOAT_EQ (s.release2Ms, 118.0f);
        EXPECT_FLOAT_EQ (s.ratio2, 1.6f);
        EXPECT_FLOAT_EQ (s.knee2Db, 0.0f);       // "hard"
        EXPECT_FLOAT_EQ (s.duckFreq, 80.0f);     // the pocket stays at 80 Hz
    }
    {
        Strip strip ("melodyBus");
        strip.applyAm120();
        const auto& s = *strip.dsp;
        EXPECT_FLOAT_EQ (s.lowCutFreq, 305.0f);
        EXPECT_FLOAT_EQ (s.highCutFreq, 8855.0f);
        EXPECT_EQ (s.boostFreqs, v ({ 798, 5473 }));
        EXPECT_FLOAT_EQ (s.attackMs, 9.6f);      // R1(A x 11.09 = 9.560)
        EXPECT_FLOAT_EQ (s.releaseMs, 73.0f);    // R0(500 / 6.854 = 72.95)
        EXPECT_FLOAT_EQ (s.ratio, 1.6f);
        EXPECT_FLOAT_EQ (s.targetGainReductionDb, -1.6f);
        EXPECT_FLOAT_EQ (s.delayMs, 187.5f);     // the vocal's unprefixed lines
        EXPECT_FLOAT_EQ (s.feedback, 0.46f);
        EXPECT_FLOAT_EQ (s.melodyDuckAttackMs, 5.0f);
        EXPECT_FLOAT_EQ (s.melodyDuckReleaseMs, 25.0f);
        strip.settle();
        EXPECT_EQ (s.pingPong.delaySamples, 9000);
    }
    {
        Strip strip ("kick");
        strip.applyAm120();
        const auto& s = *strip.dsp;
        EXPECT_FLOAT_EQ (s.lowCutFreq, 28.0f);   // R0(27.5)
        EXPECT_FLOAT_EQ (s.highCutFreq, 5473.0f);
        EXPECT_EQ (s.cutFreqs, v ({ 44 }));
        EXPECT_EQ (s.boostFreqs, v ({ 72, 2090 }));
        EXPECT_FLOAT_EQ (s.attackMs, 40.5f);     // R1(A x 46.979 = 40.499)
        EXPECT_FLOAT_EQ (s.releaseMs, 17.0f);    // R0(500 / 29.034 = 17.22)
        EXPECT_FLOAT_EQ (s.targetGainReductionDb, -2.6f);
        EXPECT_FLOAT_EQ (s.attack2Ms, 40.5f);
        EXPECT_FLOAT_EQ (s.release2Ms, 17.0f);
        EXPECT_FLOAT_EQ (s.sustainMs, 154.5f);   // R1(0.5 x 500 / 1.618 = 154.51)
        EXPECT_FLOAT_EQ (s.subFrequency, 72.0f); // "Sub Resonance"
        strip.settle();
        EXPECT_EQ (s.sustainShaper.holdSamples, 7416);
        EXPECT_FLOAT_EQ (s.subResonance.frequency, 72.0f);
    }
    {
        Strip strip ("snare");
        strip.applyAm120();
        const auto& s = *strip.dsp;
        EXPECT_FLOAT_EQ (s.lowCutFreq, 72.0f);
        EXPECT_FLOAT_EQ (s.highCutFreq, 8855.0f);
        EXPECT_EQ (s.cutFreqs, v ({ 305 }));
        EXPECT_EQ (s.boostFreqs, v ({ 116, 2090, 5473 }));
        EXPECT_EQ (s.boostQs, v ({ 1, 1, 0.6f }));
        EXPECT_FLOAT_EQ (s.attackMs, 9.6f);
        EXPECT_FLOAT_EQ (s.snapFrequency, 2090.0f);  // "Snap Saturation"
        EXPECT_FLOAT_EQ (s.duckFreq, 5473.0f);       // no "Overhead duck" line: boost3
        EXPECT_FLOAT_EQ (s.layerReleaseMs, 22.7f);   // "SynthLayer decay" R1(154.51 / 6.8)
        // Applied before the first prepare, as a host restores a session: the
        // layer's release survives the prepare.
        strip.settle();
        EXPECT_NEAR (s.snareLayer.releaseCoeff, 0.99908265, 1e-7);
        EXPECT_FLOAT_EQ (s.snapSaturation.frequency, 2090.0f);
        strip.settle (44100);
        EXPECT_NEAR (s.snareLayer.releaseCoeff, std::exp (-1.0 / (0.0227 * 44100)), 1e-7);
    }
    {
        Strip strip ("overhead");
        strip.applyAm120();
        const auto& s = *strip.dsp;
        EXPECT_FLOAT_EQ (s.lowCutFreq, 188.0f);  // R0(27.5 x 6.854 = 188.485)
        EXPECT_FLOAT_EQ (s.highCutFreq, 8855.0f);
        EXPECT_EQ (s.cutFreqs, v ({ 2090 }));
        EXPECT_EQ (s.boostFreqs, v ({ 188, 8855 }));
        EXPECT_FLOAT_EQ (s.attackMs, 5.9f);
        EXPECT_FLOAT_EQ (s.releaseMs, 191.0f);
        EXPECT_FLOAT_EQ (s.ratio, 1.62f);
    }
    {
        Strip strip ("drumBus");
        strip.applyAm120();
        const auto& s = *strip.dsp;
        EXPECT_FLOAT_EQ (s.attackMs, 21.4f);     // R1(100 / 220 x 46.979 = 21.354)
        EXPECT_FLOAT_EQ (s.releaseMs, 191.0f);
        EXPECT_FLOAT_EQ (s.ratio, 1.62f);
        strip.settle();
        EXPECT_FLOAT_EQ (s.airSaturation.frequency, 1292.0f); // no boost bands: stays
        EXPECT_FLOAT_EQ (s.airSaturation.drive, 2.2f);
    }
}

TEST (ChannelStripSettings, ReadingRules)
{
    struct Case
    {
        const char* strip;
        MixplanData data;
        std::function<float (const ChannelStripDsp&)> member;
        float expected;
    };

    const auto ratio = [] (const ChannelStripDsp& s) { return s.ratio; };
    const auto knee = [] (const ChannelStripDsp& s) { return s.kneeDb; };
    const auto feedback = [] (const ChannelStripDsp& s) { return s.feedback; };
    const auto delayMs = [] (const ChannelStripDsp& s) { return s.delayMs; };
    const auto sustain = [] (const ChannelStripDsp& s) { return s.sustainMs; };
    const auto layer = [] (const ChannelStripDsp& s) { return s.layerReleaseMs; };
    const auto deEsser = [] (const ChannelStripDsp& s) { return s.deEsserFreq; };
    const auto sub = [] (const ChannelStripDsp& s) { return s.subFrequency; };
    const auto snap = [] (const ChannelStripDsp& s) { return s.snapFrequency; };
    const auto air = [] (const ChannelStripDsp& s) { return s.airFrequency; };
    const auto stabilityRelease = [] (const ChannelStripDsp& s) { return s.stabilityReleaseMs; };
    const auto stabilityAttack = [] (const ChannelStripDsp& s) { return s.stabilityAttackMs; };
    const auto lowCut = [] (const ChannelStripDsp& s) { return s.lowCutFreq; };
    const auto melodyAttack = [] (const ChannelStripDsp& s) { return s.melodyDuckAttackMs; };
    const auto melodyRelease = [] (const ChannelStripDsp& s) { return s.melodyDuckReleaseMs; };
    const auto duck = [] (const ChannelStripDsp& s) { return s.duckFreq; };

    const Case cases[] = {
        { "vocal", { { "knee", "SOFT" } }, knee, 6.0f },
        { "vocal", { { "knee", "Soft" } }, knee, 6.0f },
        { "vocal", { { "knee", "hard" } }, knee, 0.0f },
        { "vocal", { { "knee", "x" } }, knee, 0.0f },
        { "vocal", { { "ratio", "4.2:1" } }, ratio, 4.2f },
        { "vocal", { { "ratio", ":1" } }, ratio, 0.0f },
        { "vocal", { { "ratio", "" } }, ratio, 2.0f },             // empty keeps the old ratio
        { "vocal", { { "Feedback", "120" } }, feedback, 0.95f },
        { "vocal", { { "Feedback", "-5" } }, feedback, 0.0f },
        { "vocal", {}, feedback, 0.3f },
        { "vocal", { { "Delay", "0" } }, delayMs, 1.0f },
        { "vocal", { { "Delay", "nan" } }, delayMs, 1.0f },        // unreadable: 0, then the floor
        { "vocal", { { "Delay", "inf" } }, delayMs, 1.0f },
        { "vocal", { { "Delay", "1e999" } }, delayMs, 1.0f },
        { "vocal", { { "Delay", "1e39" } }, delayMs, 1.0f },       // beyond a float
        { "vocal", { { "Vocal Deesser", "500" } }, deEsser, 1000.0f },
        { "vocal", { { "lowcut", "  90 Hz" } }, lowCut, 90.0f },   // leading blanks, trailing text
        { "vocal", { { "lowcut", "abc" } }, lowCut, 0.0f },        // stored as it came
        { "vocal", { { "Stability Release", "400 ?>" } }, stabilityRelease, 400.0f },
        { "vocal", { { "attack2", "" }, { "Comp Rider Attack", "20" } }, stabilityAttack, 60.0f },
        { "vocal", { { "Stability Attack", "0" } }, stabilityAttack, 1.0f },
        { "kick", { { "sustain", "5" } }, sustain, 10.0f },
        { "kick", { { "Sub Resonance", "0" }, { "boost1", "61" } }, sub, 61.0f },
        { "kick", { { "Sub Resonance", "10" } }, sub, 20.0f },
        { "snare", { { "Snap Saturation", "150" } }, snap, 200.0f },
        { "snare", { { "SynthLayer decay", "12" } }, layer, 20.0f },
        { "snare", { { "SynthLayer decay", "200" } }, layer, 80.0f },
        { "snare", { { "sustain", "400" } }, layer, 50.0f },       // sustain / 8
        { "snare", { { "Overhead duck", "6000" } }, duck, 6000.0f },
        { "snare", { { "Overhead duck", "5" } }, duck, 20.0f },
        { "snare", {}, duck, 1000.0f },                            // boost3's default frequency
        { "backingVocalBus", { { "Air", "150" } }, air, 1292.0f },
        { "backingVocalBus", { { "Air", "4000" } }, air, 4000.0f },
        { "backingVocalBus", {}, air, 2000.0f },
        { "melodyBus", { { "Melody Bus Duck Attack", "0" } }, melodyAttack, 1.0f },
        { "melodyBus", { { "Melody Bus Duck Release", "2" } }, melodyRelease, 5.0f },
    };

    for (const auto& c : cases)
    {
        Strip strip (c.strip);
        strip.dsp->applyMixplanData (c.data);
        EXPECT_FLOAT_EQ (c.member (*strip.dsp), c.expected)
            << c.strip << " " << (c.data.empty() ? juce::String ("(empty)") : c.data.begin()->first + ": " + c.data.begin()->second);
    }

    // Stability falls back to the second set when its keys are empty.
    Strip fallback ("vocal");
    fallback.dsp->applyMixplanData ({ { "Stability Attack", "" }, { "Stability Release", "" } });
    EXPECT_FLOAT_EQ (fallback.dsp->stabilityAttackMs, 30.0f);   // max(3 x 5, 30)
    EXPECT_FLOAT_EQ (fallback.dsp->stabilityReleaseMs, 200.0f); // max(2 x 50, 200)
}

TEST (ChannelStripSettings, DelayAndSustainLengthsAtTheRate)
{
    struct Case { const char* strip; MixplanData data; double rate; int expected; };
    const Case cases[] = {
        { "vocal", { { "Delay", "187.5" } }, 44100, 8268 },
        { "vocal", { { "Delay", "250" } }, 48000, 12000 },
        { "vocal", { { "Delay", "3000" } }, 48000, 119999 },
        { "vocal", { { "Delay", "0" } }, 48000, 48 },
        { "melodyBus", { { "Delay", "129.3" } }, 48000, 6206 },
        { "kick", { { "sustain", "154.5" } }, 44100, 6813 },
        { "tom3", { { "sustain", "206" } }, 48000, 9888 },
        { "kick", { { "sustain", "5" } }, 48000, 480 },
    };

    for (const auto& c : cases)
    {
        Strip strip (c.strip);
        strip.settle (c.rate);
        // Applied while prepared: the next block takes it.
        strip.dsp->applyMixplanData (c.data);
        juce::AudioBuffer<float> block (2, 480);
        block.clear();
        strip.dsp->process (block);
        const auto& s = *strip.dsp;
        const auto actual = s.def.hasSustain ? s.sustainShaper.holdSamples
                                             : s.def.hasDelay ? s.delay.delaySamples : s.pingPong.delaySamples;
        EXPECT_EQ (actual, c.expected) << c.strip << " " << c.data.begin()->second << " at " << c.rate;
    }
}

TEST (ChannelStripSettings, AnEmptyReportKeepsEverythingButTheFloors)
{
    Strip vocal ("vocal");
    vocal.dsp->deEsserFreq = 500.0f;
    vocal.dsp->delayMs = 0.0f;
    vocal.dsp->lowCutFreq = 123.0f;
    vocal.dsp->applyMixplanData ({});
    EXPECT_FLOAT_EQ (vocal.dsp->deEsserFreq, 1000.0f);
    EXPECT_FLOAT_EQ (vocal.dsp->delayMs, 1.0f);
    EXPECT_FLOAT_EQ (vocal.dsp->lowCutFreq, 123.0f);
    EXPECT_FLOAT_EQ (vocal.dsp->attackMs, 10.0f);

    // The same member set twice from the whole generated report gives the same values.
    Strip bass ("bass");
    bass.applyAm120();
    bass.dsp->applyMixplanData ({});
    EXPECT_FLOAT_EQ (bass.dsp->ratio, 4.2f);
    EXPECT_FLOAT_EQ (bass.dsp->lowCutFreq, 44.0f);
}

TEST (ChannelStripSettings, RoomSendsAndWhichStripsHaveThem)
{
    const std::pair<const char*, const char*> expected[] = {
        { "vocal", "vocalRoom" }, { "backingVocalBus", "backingVocalRoom" }, { "instrumentBus", "instrumentRoom" },
        { "melodyBus", "melodyRoom" }, { "drumBus", "drumRoom" },
    };

    for (const auto& row : getAllChannelStripTypes())
    {
        Strip strip (row.id);
        const char* roomId = nullptr;

        for (const auto& [stripId, room] : expected)
            if (row.id == stripId)
                roomId = room;

        if (roomId == nullptr)
        {
            EXPECT_EQ (strip.dsp->room, nullptr) << row.id;
            continue;
        }

        ASSERT_NE (strip.dsp->room, nullptr) << row.id;
        EXPECT_EQ (strip.dsp->room->def.id, juce::String (roomId));
    }
}

// The room lines of the strip's own report section reach its room send, with
// the section prefix taken off.
TEST (ChannelStripSettings, RoomSendTakesItsSectionsLines)
{
    struct Case { const char* strip; float predelay; float decay; float lowCut; float highCut; };
    const Case cases[] = {
        // "Enek predelay" R1(15.5 x 1.618 = 25.079); decay R0(118 - 25.1); lowcut x 11.09; highcut x 199.005
        { "vocal", 25.1f, 93.0f, 305.0f, 5473.0f },
        // "Kisero predelay" R1(R1(A x 6.854) x 1.618 = 9.546); decay R0(R0(500 / 11.09) - 9.5)
        { "instrumentBus", 9.5f, 36.0f, 188.0f, 1292.0f },
        // "Dob predelay" R1(21.4 x 1.618 = 34.625); decay R0(191 - 34.6); "Dob", never "Dobbusz"
        { "drumBus", 34.6f, 156.0f, 116.0f, 5473.0f },
        // "Diszito predelay" R1(1.618 x 25.1 = 40.61); decay R0(73 - 40.6); lowcut x 17.944
        { "melodyBus", 40.6f, 32.0f, 493.0f, 5473.0f },
        // The backing vocals' own "Predelay", "Decay", "Room Low Cut", "Room High Cut"
        { "backingVocalBus", 40.6f, 32.0f, 493.0f, 5473.0f },
    };

    for (const auto& c : cases)
    {
        Strip strip (c.strip);
        strip.applyAm120();
        const auto& room = *strip.dsp->room;
        EXPECT_FLOAT_EQ (room.predelayMs, c.predelay) << c.strip;
        EXPECT_FLOAT_EQ (room.decay, c.decay) << c.strip;
        EXPECT_FLOAT_EQ (room.lowCutHz, c.lowCut) << c.strip;
        EXPECT_FLOAT_EQ (room.highCutHz, c.highCut) << c.strip;
    }

    // Hosts restore (apply) before they prepare: the send's pre-delay of
    // 25.1 ms survives every later prepare, in samples at the new rate.
    Strip vocal ("vocal");
    vocal.applyAm120();
    vocal.settle (48000);
    EXPECT_EQ (vocal.dsp->room->predelaySamples, 1205); // 1204.8
    vocal.settle (96000);
    EXPECT_EQ (vocal.dsp->room->predelaySamples, 2410); // 2409.6

    // Strips without a room ignore the call.
    Strip bass ("bass");
    bass.dsp->applyRoomMixplanData (report());
    EXPECT_EQ (bass.dsp->room, nullptr);
}
