// The channel strip's block chain: each stage where it must change a signal,
// its absence at the knob's off value, listen modes, meters, the level bus and
// ducking. 48 kHz, stereo, 480-sample blocks unless a case says otherwise;
// expected values are worked out by hand from the stage formulas.

#include "dsp/ChannelStripDsp.h"
#include "dsp/PluginCommunicationBus.h"
#include "dsp/RoomDsp.h"
#include "support/BusReset.h"
#include "support/StripTestSetup.h"
#include "support/StripTestSignals.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace StripTestSetup;
using namespace StripTestSignals;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

using Signal = std::function<void (juce::AudioBuffer<float>&, long long position)>;

struct Rig
{
    TestProcessor processor;
    std::vector<std::unique_ptr<ChannelStripDsp>> strips;

    Rig() { resetPluginCommunicationBus(); }

    ChannelStripDsp& add (const juce::String& id, bool applyReport = false)
    {
        strips.push_back (std::make_unique<ChannelStripDsp> (stripRow (id), processor.parameters));
        auto& strip = *strips.back();

        if (applyReport)
        {
            const auto whole = report();
            strip.applyMixplanData (narrowedFor (whole, strip.def));
            strip.applyRoomMixplanData (whole);
        }

        strip.prepare (spec (rate, blockSize, 2));
        return strip;
    }

    void knob (const juce::String& id, float value) { setKnob (processor.parameters, id, value); }
};

// Runs blocks of a continuing signal through a strip; returns the last block.
juce::AudioBuffer<float> run (ChannelStripDsp& strip, const Signal& signal, int blocks, long long* position = nullptr)
{
    juce::AudioBuffer<float> block (2, blockSize);
    long long start = position != nullptr ? *position : 0;

    for (int b = 0; b < blocks; ++b, start += blockSize)
    {
        signal (block, start);
        strip.process (block);
    }

    if (position != nullptr)
        *position = start;

    return block;
}

Signal sine (double frequency, float amplitude)
{
    return [=] (juce::AudioBuffer<float>& b, long long p) { fillSine (b, frequency, rate, amplitude, p); };
}

Signal nyquist (float amplitude)
{
    return [=] (juce::AudioBuffer<float>& b, long long p) { fillNyquist (b, amplitude, p); };
}

Signal constant (float value)
{
    return [=] (juce::AudioBuffer<float>& b, long long) { fillConstant (b, value); };
}

float steadyPeak (const juce::AudioBuffer<float>& block) { return peak (block, 0, blockSize / 2, blockSize); }
} // namespace

//==============================================================================
TEST (ChannelStripChain, ProcessBeforePrepareOrWithExtraChannelsDoesNotCrash)
{
    TestProcessor processor;

    for (const auto& row : getAllChannelStripTypes())
    {
        ChannelStripDsp strip (row, processor.parameters);
        turnEverythingOn (processor.parameters, row);
        juce::AudioBuffer<float> block (2, 256);
        fillSine (block, 1000.0, rate, 0.5f);
        const juce::AudioBuffer<float> original (block);
        strip.process (block);
        EXPECT_TRUE (identical (block, original)) << row.id << ": unprepared strips pass audio";

        // Prepared for one channel, handed three: only the first is touched.
        strip.prepare (spec (rate, 256, 1));
        juce::AudioBuffer<float> wide (3, 256);
        fillSine (wide, 1000.0, rate, 0.5f);
        const juce::AudioBuffer<float> wideOriginal (wide);
        strip.process (wide);

        for (int ch = 1; ch < 3; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (wide.getSample (ch, i), wideOriginal.getSample (ch, i)) << row.id;

        // A prepare that makes no sense leaves the strip passing audio.
        ChannelStripDsp unusable (row, processor.parameters);
        unusable.prepare (spec (0.0, 256, 2));
        juce::AudioBuffer<float> again (original);
        unusable.process (again);
        EXPECT_TRUE (identical (again, original)) << row.id;
        resetKnobs (processor.parameters);
    }
}

// A tree without the strip's knobs: every knob pointer is null. Undesigned
// filters are identities and missing gain knobs count as 0 dB, so the strip
// still passes a quiet Nyquist tone (which its low cut and flat bells pass
// with a gain of exactly 1) instead of silencing the track.
TEST (ChannelStripChain, MissingKnobsNeverSilenceTheTrack)
{
    TestProcessor processor { juce::AudioProcessorValueTreeState::ParameterLayout {} };

    ChannelStripDsp vocal (stripRow ("vocal"), processor.parameters);
    EXPECT_EQ (vocal.cutGainParam, nullptr);
    EXPECT_EQ (vocal.boostGainParams[0], nullptr);
    vocal.prepare (spec (rate, blockSize, 2));
    // -26 dBFS stays below the -20 dB threshold that stands in for the knob.
    const auto out = run (vocal, nyquist (0.05f), 20);
    EXPECT_NEAR (steadyPeak (out), 0.05f, 1e-5);
    EXPECT_NEAR (vocal.cutFilters[0].state->getMagnitudeForFrequency (1000, rate), 1.0, 1e-6);
}

TEST (ChannelStripChain, PreparingAgainAtAnotherRate)
{
    Rig rig;
    auto& vocal = rig.add ("vocal");
    auto& kick = rig.add ("kick");
    auto& snare = rig.add ("snare");

    for (auto* strip : { &vocal, &kick, &snare })
        strip->prepare (spec (44100, blockSize, 2));

    EXPECT_EQ (vocal.delay.buffer.size(), 110250u);
    EXPECT_EQ (vocal.delay.delaySamples, 4410);
    EXPECT_EQ (kick.sustainShaper.holdSamples, 6615);
    EXPECT_NEAR (vocal.outputReleaseCoeff, 0.99971659, 1e-7);
    EXPECT_NEAR (vocal.duckAttackCoeff, 0.98872616, 1e-7);

    // Some state to clear.
    vocal.listenIndex = -2;
    rig.knob ("vocal_delayLevel", 1.0f);
    rig.knob ("vocal_levelFollowOn", 1.0f);
    run (vocal, sine (1000.0, 0.3f), 10);
    EXPECT_EQ (vocal.compRider.enabled, 1);

    for (auto* strip : { &vocal, &kick, &snare })
        strip->prepare (spec (48000, blockSize, 2));

    EXPECT_EQ (vocal.delay.buffer.size(), 120000u);
    EXPECT_EQ (vocal.delay.delaySamples, 4800);
    EXPECT_EQ (std::count (vocal.delay.buffer.begin(), vocal.delay.buffer.end(), 0.0f), 120000);
    EXPECT_EQ (vocal.compRider.enabled, 0);
    EXPECT_EQ (vocal.compRider.gainDb, 0.0f);
    EXPECT_NEAR (vocal.compRider.smoothCoeff, 0.99973962, 1e-7);
    EXPECT_EQ (kick.sustainShaper.holdSamples, 7200);
    EXPECT_NEAR (snare.snareLayer.releaseCoeff, 0.99947930, 1e-7); // 40 ms without a report
    EXPECT_NEAR (vocal.outputReleaseCoeff, 0.99973962, 1e-7);
    EXPECT_NEAR (vocal.duckAttackCoeff, 0.98963740, 1e-7);
    EXPECT_NEAR (vocal.duckReleaseCoeff, 0.99979169, 1e-7);
    EXPECT_NEAR (vocal.deEsser.releaseCoeff, 0.99986112, 1e-7);
}

//==============================================================================
TEST (ChannelStripChain, FilterResponsesAfterTheReport)
{
    Rig rig;
    auto& vocal = rig.add ("vocal", true);
    rig.knob ("vocal_cutGain", -6.0f);
    rig.knob ("vocal_boost2Gain", 6.0f);
    run (vocal, constant (0.0f), 1);

    const float cuts[] = { 305, 493, 798, 2090 };

    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (vocal.cutFilters[i].state->getMagnitudeForFrequency (cuts[i], rate), 0.5011872, 1e-4) << cuts[i];

    EXPECT_NEAR (vocal.boostFilters[1].state->getMagnitudeForFrequency (1292, rate), 1.9952623, 1e-4);
    EXPECT_NEAR (vocal.boostFilters[0].state->getMagnitudeForFrequency (116, rate), 1.0, 1e-6); // knob at 0
    EXPECT_NEAR (vocal.lowCut.state->getMagnitudeForFrequency (116, rate), 0.7071068, 1e-4);
    EXPECT_NEAR (vocal.lowCut.state->getMagnitudeForFrequency (20, rate), 0.0297, 1e-3);
    EXPECT_NEAR (vocal.cutListenFilters[0].state->getMagnitudeForFrequency (305, rate), 1.0, 1e-4);
    EXPECT_NEAR (vocal.boostListenFilters[2].state->getMagnitudeForFrequency (3382, rate), 1.0, 1e-4);

    // Knobs move the bells at the next block.
    rig.knob ("vocal_cutGain", 0.0f);
    run (vocal, constant (0.0f), 1);
    EXPECT_NEAR (vocal.cutFilters[2].state->getMagnitudeForFrequency (798, rate), 1.0, 1e-6);

    auto& bass = rig.add ("bass", true);
    run (bass, constant (0.0f), 1);
    EXPECT_NEAR (bass.highCut.state->getMagnitudeForFrequency (798, rate), 0.7071068, 1e-4);
    EXPECT_NEAR (bass.highCut.state->getMagnitudeForFrequency (5000, rate), 0.1522073, 1e-4);
    EXPECT_NEAR (bass.mainCompressor.ratio, 4.2f, 1e-6);
    EXPECT_NEAR (bass.mainCompressor.attackMs, 15.5f, 1e-6);
    EXPECT_NEAR (bass.mainCompressor.kneeDb, 6.0f, 1e-6);
    EXPECT_NEAR (bass.preCompressor.ratio, 1.6f, 1e-6);
    EXPECT_NEAR (bass.preCompressor.kneeDb, 0.0f, 1e-6);
    EXPECT_NEAR (bass.preCompressor.thresholdDb, 5.0f, 1e-6); // knob 0 + 5
}

TEST (ChannelStripChain, CompressorFloorsAndHostileFrequencies)
{
    Rig rig;
    auto& kick = rig.add ("kick");
    kick.applyMixplanData ({ { "ratio", "1" }, { "attack", "0" }, { "release", "0" }, { "knee", "hard" },
                             { "lowcut", "0" }, { "highcut", "99999" }, { "cut", "-5" }, { "cut Q", "0" },
                             { "boost1", "nan" }, { "boost1 Q", "-3" } });
    juce::Random random (1);
    const auto out = run (kick, [&] (juce::AudioBuffer<float>& b, long long) { fillNoise (b, random, 1.0f); }, 50);
    EXPECT_FLOAT_EQ (kick.mainCompressor.ratio, 1.01f);
    EXPECT_FLOAT_EQ (kick.mainCompressor.attackMs, 0.1f);
    EXPECT_FLOAT_EQ (kick.mainCompressor.releaseMs, 1.0f);
    EXPECT_FLOAT_EQ (kick.mainCompressor.kneeDb, 0.0f);
    EXPECT_FLOAT_EQ (kick.ratio, 1.0f);           // stored as it came
    EXPECT_FLOAT_EQ (kick.highCutFreq, 99999.0f); // stored as it came, designed at 0.49 x rate
    EXPECT_TRUE (allFinite (out));
    EXPECT_LT (peak (out), 4.0f);
}

// With its knobs at 0 a vocal without a report is transparent to a Nyquist
// tone (peaks and the high-pass have a gain of exactly 1 there, it has no
// high cut and its compressor sits at 0 dB), which makes each stage exact.
TEST (ChannelStripChain, VocalStagesOnANyquistTone)
{
    struct Case { const char* name; const char* knob; float value; float amplitude; float expected; float deEsserMeter; };
    const Case cases[] = {
        { "all off", nullptr, 0, 0.5f, 0.5f, 0 },
        { "de-esser full", "vocal_deesserAmount", 1.0f, 0.316228f, 0.039811f, 18.0f },
        { "de-esser half", "vocal_deesserAmount", 0.5f, 0.316228f, 0.138038f, 7.2f },
        { "de-esser at 0", "vocal_deesserAmount", 0.0f, 0.316228f, 0.316228f, 0 },
        { "air full", "vocal_airAmount", 3.0f, 0.5f, 0.701707f, 0 },   // tanh(0.75) / tanh(1.5)
        { "air 0.002: skipped", "vocal_airAmount", 0.002f, 0.5f, 0.5f, 0 },
        { "boost +6 dB far from the band", "vocal_boost1Gain", 6.0f, 0.5f, 0.5f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        auto& vocal = rig.add ("vocal");

        if (c.knob != nullptr)
            rig.knob (c.knob, c.value);

        const auto out = run (vocal, nyquist (c.amplitude), 20);
        EXPECT_NEAR (steadyPeak (out), c.expected, 1e-4);
        EXPECT_NEAR (peak (out, 1, blockSize / 2, blockSize), c.expected, 1e-4);
        EXPECT_NEAR (vocal.deEsser.gainReductionDb.load(), c.deEsserMeter, 0.01f);
    }
}

// The drum bus has no filters at all: DC passes it exactly.
TEST (ChannelStripChain, DrumBusCompressorMeterAndMakeUpOnDc)
{
    struct Case { const char* name; bool report; float threshold; float input; float output; float meter; };
    const Case cases[] = {
        { "no report, knob 0", false, 0.0f, 0.5f, 0.5f, 0.0f },
        // Make-up of the report's -1.6 dB, whatever the compressor did.
        { "report, no compression", true, 0.0f, 0.1f, 0.1202264f, 0.0f },
        // -6.0206 dB against -20 at 1.62:1: 13.9794 x (1 - 1/1.62) = 5.3501 dB.
        { "report, compressing", true, -20.0f, 0.5f, 0.3246856f, 5.3501f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.knob ("drumBus_threshold", c.threshold);
        auto& drums = rig.add ("drumBus", c.report);
        const auto out = run (drums, constant (c.input), 100);
        EXPECT_NEAR (out.getSample (0, blockSize - 1), c.output, 1e-5);
        EXPECT_NEAR (out.getSample (1, blockSize - 1), c.output, 1e-5);
        EXPECT_NEAR (drums.gainReductionDb.load(), c.meter, 1e-3);
    }
}

TEST (ChannelStripChain, ReportMakeUpIsFixed)
{
    // Two bass strips on a quiet signal (no compression): the one whose report
    // carries "gain reduction" -4.2 is 4.2 dB louder, sample by sample.
    Rig rig;
    auto full = report();
    auto& a = rig.add ("bass");
    auto& b = rig.add ("bass");
    auto narrowed = narrowedFor (full, a.def);
    a.applyMixplanData (narrowed);
    narrowed.erase ("gain reduction");
    b.applyMixplanData (narrowed);

    juce::AudioBuffer<float> x (2, blockSize), y (2, blockSize);

    for (long long p = 0; p < 10 * blockSize; p += blockSize)
    {
        fillSine (x, 200.0, rate, 0.01f, p);
        y.makeCopyOf (x);
        a.process (x);
        b.process (y);
    }

    for (int i = 0; i < blockSize; ++i)
    {
        if (std::abs (y.getSample (0, i)) > 1.0e-4f)
        {
            ASSERT_NEAR (x.getSample (0, i) / y.getSample (0, i), 1.6218101f, 1e-4) << i;
        }
    }
}

TEST (ChannelStripChain, BassTubePocketAndPhase)
{
    auto rms = [] (const juce::AudioBuffer<float>& b)
    {
        double sum = 0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (0, i) * b.getSample (0, i);
        return std::sqrt (sum / b.getNumSamples());
    };

    // Tube: a quiet 1 kHz tone gains the curve's small-signal slope.
    double level[3] {};
    const float tube[] = { 0.0f, 3.0f, 1.5f };

    for (int k = 0; k < 3; ++k)
    {
        Rig rig;
        rig.knob ("bass_tubeAmount", tube[k]);
        auto& bass = rig.add ("bass");
        level[k] = rms (run (bass, sine (1000.0, 0.01f), 20));
    }

    EXPECT_NEAR (level[1] / level[0], 1.769, 0.005);
    EXPECT_NEAR (level[2] / level[0], 1.3845, 0.005); // 1 + 0.5 x 0.769

    // Pocket: a static 3 dB cut at 80 Hz.
    double pocket[2] {};

    for (int k = 0; k < 2; ++k)
    {
        Rig rig;
        rig.knob ("bass_pocket", k == 0 ? 0.0f : 3.0f);
        auto& bass = rig.add ("bass");
        pocket[k] = steadyPeak (run (bass, sine (80.0, 0.1f), 200));
    }

    EXPECT_NEAR (pocket[1] / pocket[0], 0.7079458, 2e-3);

    // Phase: with listening off the chain (index 99) the block is just negated.
    Rig rig;
    rig.knob ("bass_phaseInvert", 1.0f);
    auto& bass = rig.add ("bass");
    bass.listenIndex = 99;
    juce::AudioBuffer<float> block (2, blockSize);
    fillSine (block, 440.0, rate, 0.7f);
    const juce::AudioBuffer<float> original (block);
    bass.process (block);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (block.getSample (1, i), -original.getSample (1, i));
}

TEST (ChannelStripChain, KickSubAndSnareSnap)
{
    // Sub: +6 dB at 72 Hz; below 0.05 dB the stage does nothing.
    float sub[3] {};
    const float knobs[] = { 0.0f, 6.0f, 0.04f };

    for (int k = 0; k < 3; ++k)
    {
        Rig rig;
        rig.knob ("kick_subAmount", knobs[k]);
        auto& kick = rig.add ("kick");
        kick.listenIndex = -2;
        // Loud enough to keep retriggering the sustain gate behind the low cut.
        sub[k] = steadyPeak (run (kick, sine (72.0, 0.5f), 300));
    }

    EXPECT_NEAR (sub[1] / sub[0], 1.9952623f, 5e-3);
    EXPECT_EQ (sub[2], sub[0]);

    // Snap lifts a quiet high band by close to the curve's slope at 0,
    // 2.5 / tanh 2.5 = 2.5339 (8 dB); at a peak of 0.1 the curve gives 2.48.
    // The tone must be loud enough to open the snare's sustain gate behind
    // its high cut.
    float snap[2] {};

    for (int k = 0; k < 2; ++k)
    {
        Rig rig;
        rig.knob ("snare_snapAmount", k == 0 ? 0.0f : 3.0f);
        auto& snare = rig.add ("snare");
        snap[k] = steadyPeak (run (snare, sine (20000.0, 0.1f), 100));
    }

    EXPECT_NEAR (snap[1] / snap[0], 2.45f, 0.15f);
}

// A peak at its own centre frequency has a magnitude of exactly its linear
// gain: +6 dB on the sub knob is 10^(6/20) = 1.9952623 at 72 Hz (within the
// float coefficients' precision at Q 5), at whatever rate the strip was last
// prepared, whether or not the knob moved since.
TEST (ChannelStripChain, KickSubSurvivesPreparingAgain)
{
    Rig rig;
    rig.knob ("kick_subAmount", 6.0f);
    auto& kick = rig.add ("kick");
    run (kick, constant (0.0f), 1);
    EXPECT_NEAR (kick.subResonance.peak.state->getMagnitudeForFrequency (72.0, rate), 1.9952623, 1e-3);

    for (const double newRate : { 48000.0, 44100.0 })
    {
        kick.prepare (spec (newRate, blockSize, 2));
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        kick.process (block);
        EXPECT_NEAR (kick.subResonance.peak.state->getMagnitudeForFrequency (72.0, newRate), 1.9952623, 1e-3) << newRate;
    }
}

TEST (ChannelStripChain, RidersLiftAQuietVocal)
{
    // The Comp Rider aims at |gain reduction| + threshold; with the knob at -20
    // and no report that is -20 dB. A 1 kHz tone with a mean magnitude well
    // below it is lifted by up to 12 dB, Stability by up to 3 dB.
    struct Case { const char* rider; float expectedDb; };
    const Case cases[] = { { nullptr, 0.0f }, { "vocal_levelFollowOn", 12.0f }, { "vocal_stabilityOn", 3.0f } };
    float reference = 0.0f;

    for (const auto& c : cases)
    {
        Rig rig;
        rig.knob ("vocal_threshold", -20.0f);

        if (c.rider != nullptr)
            rig.knob (c.rider, 1.0f);

        auto& vocal = rig.add ("vocal");
        const auto level = steadyPeak (run (vocal, sine (1000.0, 0.02f), 400));

        if (c.rider == nullptr)
        {
            reference = level;
        }
        else
        {
            EXPECT_NEAR (20.0f * std::log10 (level / reference), c.expectedDb, 0.1f) << c.rider;
        }
    }
}

TEST (ChannelStripChain, DelaysAndTheirOffValue)
{
    struct Case { const char* strip; float level; bool echo; };
    const Case cases[] = {
        { "vocal", 0.5f, true }, { "vocal", 0.0009f, false }, { "melodyBus", 0.5f, true }, { "melodyBus", 0.0f, false },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.knob (juce::String (c.strip) + "_delayLevel", c.level);
        auto& strip = rig.add (c.strip);
        strip.applyMixplanData ({ { "Delay", "50" }, { "Feedback", "0" } }); // 2400 samples
        juce::AudioBuffer<float> block (2, blockSize);
        float late = 0.0f;

        for (int b = 0; b < 10; ++b)
        {
            // A burst in the first block only, then silence.
            block.clear();

            if (b == 0)
                fillSine (block, 1000.0, rate, 0.5f);

            strip.process (block);

            if (b == 5)
                late = peak (block);
        }

        if (c.echo)
        {
            EXPECT_GT (late, 0.05f) << c.strip;
        }
        else
        {
            EXPECT_LT (late, 1.0e-3f) << c.strip;
        }
    }
}

TEST (ChannelStripChain, SustainGateAndSnareLayer)
{
    // The sustain gate starts closed: material that never peaks above 0.01 is
    // silenced on a tom, and passes a hihat, which has no gate.
    for (const char* id : { "tom2", "hihat" })
    {
        Rig rig;
        auto& strip = rig.add (id);
        const auto out = run (strip, sine (200.0, 0.008f), 20);

        if (juce::String (id) == "tom2")
        {
            EXPECT_EQ (peak (out), 0.0f);
        }
        else
        {
            EXPECT_GT (peak (out), 0.005f);
        }
    }

    // Snare layer, isolated from the chain by listen index 99.
    struct Case { float level; float input; bool noise; };
    const Case cases[] = { { 1.0f, 0.5f, true }, { 0.001f, 0.5f, false }, { 0.0011f, 0.5f, true }, { 1.0f, 0.01f, false } };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.knob ("snare_layerLevel", c.level);
        auto& snare = rig.add ("snare");
        snare.listenIndex = 99;
        const auto out = run (snare, constant (c.input), 20);
        bool changed = false;

        for (int i = 0; i < blockSize; ++i)
        {
            changed = changed || out.getSample (0, i) != c.input;
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
        }

        EXPECT_EQ (changed, c.noise) << c.level << " " << c.input;
    }
}

//==============================================================================
TEST (ChannelStripChain, ListenModes)
{
    struct Case { const char* strip; bool report; int index; double frequency; float expectedGain; };
    const Case cases[] = {
        // No report: four cut bands at 1 kHz, Q 3.5, each with a gain of 1 there.
        { "vocal", false, -1, 1000.0, 4.0f },
        // The four Q 5 band-passes of the report summed (complex sum).
        { "vocal", true, -1, 305.0, 1.0926f },
        { "vocal", true, -1, 1000.0, 0.4832f },
        // One boost band's band-pass: 1 kHz, Q 1 without a report.
        { "vocal", false, 0, 1000.0, 1.0f },
        { "vocal", false, 0, 100.0, 0.10036f },
        { "vocal", true, 1, 100.0, 0.07745f }, // 1292 Hz, Q 1
        // No cut bands: silence. An index past the boost bands: unchanged.
        { "melodyBus", false, -1, 1000.0, 0.0f },
        { "melodyBus", false, 2, 1000.0, 1.0f },
        { "backingVocalBus", false, 0, 1000.0, 1.0f }, // no boost bands at all
        { "vocal", false, 7, 1000.0, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.strip << " index " << c.index << " at " << c.frequency);
        Rig rig;
        auto& strip = rig.add (c.strip, c.report);
        strip.listenIndex = c.index;
        const auto out = run (strip, sine (c.frequency, 0.1f), 100);
        EXPECT_NEAR (steadyPeak (out) / 0.1f, c.expectedGain, 2e-3);
    }
}

TEST (ChannelStripChain, ListeningFreezesTheChainAndTheBus)
{
    for (int index : { -1, 0, 7 })
    {
        Rig rig;
        rig.knob ("vocal_threshold", -30.0f);
        auto& vocal = rig.add ("vocal");
        PluginCommunicationBus::vocalEnvelope.store (0.777f);
        PluginCommunicationBus::vocalThreshold.store (-5.0f);
        vocal.listenIndex = index;
        run (vocal, sine (1000.0, 0.9f), 10);
        EXPECT_EQ (PluginCommunicationBus::vocalEnvelope.load(), 0.777f) << index;
        EXPECT_EQ (PluginCommunicationBus::vocalThreshold.load(), -5.0f) << index;
        EXPECT_EQ (vocal.gainReductionDb.load(), 0.0f) << index;

        vocal.listenIndex = -2;
        run (vocal, sine (1000.0, 0.9f), 10);
        EXPECT_NE (PluginCommunicationBus::vocalEnvelope.load(), 0.777f);
        EXPECT_EQ (PluginCommunicationBus::vocalThreshold.load(), -30.0f);
        EXPECT_GT (vocal.gainReductionDb.load(), 1.0f);
    }
}

//==============================================================================
TEST (ChannelStripChain, PublishingToTheBus)
{
    // The drum bus on DC 0.5: the output is exactly 0.5 and the envelope rises
    // as 0.5 (1 - e^(-n / 96)) with a 2 ms time constant at 48 kHz.
    {
        Rig rig;
        auto& drums = rig.add ("drumBus");
        run (drums, constant (0.5f), 1);
        EXPECT_NEAR (PluginCommunicationBus::drumBusEnvelope.load(), 0.4966310f, 1e-5);
        run (drums, constant (0.5f), 1);
        EXPECT_NEAR (PluginCommunicationBus::drumBusEnvelope.load(), 0.4999773f, 1e-5);
        EXPECT_EQ (PluginCommunicationBus::drumBusThreshold.load(), 0.0f);
        rig.knob ("drumBus_threshold", -12.0f);
        run (drums, constant (0.5f), 1);
        EXPECT_EQ (PluginCommunicationBus::drumBusThreshold.load(), -12.0f);
    }

    // Who writes which members.
    struct Case { const char* strip; std::atomic<float>* envelope; std::atomic<float>* threshold; };
    const Case cases[] = {
        { "vocal", &PluginCommunicationBus::vocalEnvelope, &PluginCommunicationBus::vocalThreshold },
        { "instrumentBus", &PluginCommunicationBus::instBusEnvelope, &PluginCommunicationBus::instBusThreshold },
        { "melodyBus", &PluginCommunicationBus::melodyBusEnvelope, &PluginCommunicationBus::melodyBusThreshold },
        { "drumBus", &PluginCommunicationBus::drumBusEnvelope, &PluginCommunicationBus::drumBusThreshold },
        { "snare", &PluginCommunicationBus::snareEnvelope, &PluginCommunicationBus::snareDuckFreq },
    };
    std::atomic<float>* all[] = {
        &PluginCommunicationBus::vocalEnvelope, &PluginCommunicationBus::snareEnvelope,
        &PluginCommunicationBus::drumBusEnvelope, &PluginCommunicationBus::instBusEnvelope,
        &PluginCommunicationBus::melodyBusEnvelope, &PluginCommunicationBus::vocalThreshold,
        &PluginCommunicationBus::drumBusThreshold, &PluginCommunicationBus::instBusThreshold,
        &PluginCommunicationBus::melodyBusThreshold, &PluginCommunicationBus::snareDuckFreq,
    };

    for (const auto& row : getAllChannelStripTypes())
    {
        Rig rig;
        rig.knob (row.id + "_threshold", -7.0f);
        auto& strip = rig.add (row.id);

        for (auto* member : all)
            member->store (123.0f);

        run (strip, sine (1000.0, 0.5f), 5);
        // Every strip follows its output, publishing or not.
        EXPECT_GT (strip.outputEnvelope, 0.0f) << row.id;
        const Case* writer = nullptr;

        for (const auto& c : cases)
            if (row.id == c.strip)
                writer = &c;

        for (auto* member : all)
        {
            const auto written = writer != nullptr && (member == writer->envelope || member == writer->threshold);
            EXPECT_EQ (member->load() != 123.0f, written) << row.id;
        }

        if (writer != nullptr && writer->threshold != &PluginCommunicationBus::snareDuckFreq)
        {
            EXPECT_EQ (writer->threshold->load(), -7.0f) << row.id;
        }
    }

    // The snare publishes where the overheads should make room: 80 Hz before
    // any report, boost3's 5473 Hz after the generated one.
    Rig rig;
    auto& snare = rig.add ("snare");
    run (snare, constant (0.0f), 1);
    EXPECT_EQ (PluginCommunicationBus::snareDuckFreq.load(), 80.0f);
    auto& applied = rig.add ("snare", true);
    run (applied, constant (0.0f), 1);
    EXPECT_EQ (PluginCommunicationBus::snareDuckFreq.load(), 5473.0f);
}

TEST (ChannelStripChain, MelodyBusDucksUnderTheVocal)
{
    Rig rig;
    auto& ducked = rig.add ("melodyBus");
    auto& plain = rig.add ("melodyBus");
    PluginCommunicationBus::vocalEnvelope.store (0.1f); // -20 dBFS
    juce::AudioBuffer<float> x (2, blockSize), y (2, blockSize);
    long long position = 0;

    auto step = [&]
    {
        fillSine (x, 1000.0, rate, 0.1f, position);
        y.makeCopyOf (x);
        rig.knob ("melodyBus_vocalDuck", 6.0f);
        ducked.process (x);
        rig.knob ("melodyBus_vocalDuck", 0.0f);
        plain.process (y);
        position += blockSize;
        return x.getSample (0, 10) / y.getSample (0, 10);
    };

    // 5 ms attack: e^-2 per block; the dip is linear in dB from -40 to 0 dBFS.
    const float rising[] = { 0.7235571f, 0.7099115f, 0.7082094f };

    for (auto expected : rising)
        EXPECT_NEAR (step(), expected, 1e-4);

    for (int b = 0; b < 10; ++b)
        step();

    EXPECT_NEAR (step(), 0.7079458f, 1e-4); // settles at 3 dB down
    EXPECT_NEAR (ducked.melodyDuckDb, 3.0f, 1e-3);

    // 25 ms release once the vocal stops: e^-0.4 per block.
    PluginCommunicationBus::vocalEnvelope.store (0.0f);
    step();
    EXPECT_NEAR (ducked.melodyDuckDb, 2.4788386f, 1e-3);
    step();
    EXPECT_NEAR (ducked.melodyDuckDb, 1.9576852f, 1e-3);

    // With no vocal at all the melody bus is never ducked.
    Rig quiet;
    quiet.knob ("melodyBus_vocalDuck", 6.0f);
    auto& melody = quiet.add ("melodyBus");
    run (melody, sine (1000.0, 0.1f), 10);
    EXPECT_EQ (melody.melodyDuckDb, 0.0f);
}

TEST (ChannelStripChain, OverheadDucksUnderTheSnare)
{
    Rig rig;
    auto& ducked = rig.add ("overhead");
    auto& plain = rig.add ("overhead");
    PluginCommunicationBus::snareEnvelope.store (0.5f);
    PluginCommunicationBus::snareDuckFreq.store (5000.0f);
    juce::AudioBuffer<float> x (2, blockSize), y (2, blockSize);
    long long position = 0;

    auto step = [&]
    {
        fillSine (x, 5000.0, rate, 0.1f, position);
        y.makeCopyOf (x);
        rig.knob ("overhead_duckAmount", 6.0f);
        ducked.process (x);
        rig.knob ("overhead_duckAmount", 0.0f);
        plain.process (y);
        position += blockSize;
    };

    // 2 ms rise per block (e^-5): depth = knob x the snare's envelope.
    const float depths[] = { 2.9597085f, 2.9995932f, 2.9999963f };

    for (auto expected : depths)
    {
        step();
        EXPECT_NEAR (ducked.duckDb, expected, 1e-4);
    }

    for (int b = 0; b < 100; ++b)
        step();

    EXPECT_NEAR (steadyPeak (x) / steadyPeak (y), 0.7079458f, 2e-3);
    EXPECT_EQ (plain.duckDb, 0.0f); // knob at 0 never filters
    EXPECT_FLOAT_EQ (ducked.duckFreqApplied, 5000.0f);

    // No snare running: the duck decays toward 0 (100 ms per e).
    PluginCommunicationBus::snareEnvelope.store (0.0f);

    for (int b = 0; b < 300; ++b)
        step();

    EXPECT_LT (ducked.duckDb, 0.01f);
}

TEST (ChannelStripChain, RoomSendThreshold)
{
    // A room knob of exactly 0.001 sends nothing; 0.0011 sends.
    std::vector<juce::AudioBuffer<float>> outputs;

    for (float level : { 0.0f, 0.001f, 0.0011f })
    {
        Rig rig;
        rig.knob ("vocal_roomLevel", level);
        auto& vocal = rig.add ("vocal", true);
        outputs.push_back (run (vocal, sine (1000.0, 0.5f), 20));
    }

    EXPECT_TRUE (identical (outputs[1], outputs[0]));
    EXPECT_FALSE (identical (outputs[2], outputs[0]));
}
