/*
 * Checks how a master chain turns report text into settings and when those settings reach the
 * running compressors and limiter. The text is either a whole report generated from tempo, tuning
 * and key, or single key and value pairs. applyMixplanData stores what it reads, getSettings
 * returns the stored set, and the live members are read directly to see whether they have taken
 * it. Storing and going live are separate steps: a later process or prepare call carries the
 * values across, so the order of those calls is part of what is tested.
 */
#include "dsp/MasterDsp.h"
#include "engine/Definitions.h"
#include "engine/MixplanData.h"
#include "engine/MixplanEngine.h"
#include "support/TestProcessor.h"
#include "support/GeneratedReport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Returns a copy of the table row. If the row is missing, the failure is recorded without stopping
// the test, because a fatal assertion cannot be used in a function that returns a value.
TrackTypeDef masterTrackType()
{
    for (const auto& t : getAllTrackTypes())
        if (t.name == "Master")
            return t;
    ADD_FAILURE() << "no Master track type";
    return {};
}

// Takes the whole text route, generate, parse, then filter for the master track, so the song tests
// cover the parser and the key names as well as the DSP class.
MixplanData masterMapFor (double tempo, int tuning, int keyRoot, bool major)
{
    const auto text = generatedReport (tempo, tuning, keyRoot, major);
    return MixplanDataParser::filterForTrackType (MixplanDataParser::parse (text), masterTrackType());
}

void prepare (MasterDsp& m, double fs = 48000.0, int block = 512)
{
    m.prepare ({ fs, static_cast<juce::uint32> (block), 2 });
}

// The block is silent because its only job is to make process pick up waiting settings. Its 64
// samples stay within the 512 that the prepare helper announces.
void runOneBlock (MasterDsp& m, int n = 64)
{
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    m.process (b);
}

TEST (MasterDspSettings, ConstructionDefaults)
{
    TestProcessor proc;
    // Built from the processor's parameters, so proc has to be declared first: locals are
    // destroyed in reverse order and proc then outlives m.
    MasterDsp m (proc.parameters);
    const auto s = m.getSettings();

    EXPECT_EQ (m.sampleRate, 44100.0);
    // Bands are indexed 0 to 3, so -1 selects none of them.
    EXPECT_EQ (m.soloBand.load(), -1);
    EXPECT_EQ (s.lowCutFreq, 30.0f);
    EXPECT_EQ (s.crossoverFreq[0], 100.0f);
    EXPECT_EQ (s.crossoverFreq[1], 500.0f);
    EXPECT_EQ (s.crossoverFreq[2], 5000.0f);
    // Three crossover frequencies split the signal into four bands, hence the different loop
    // bounds here and in the song test.
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (s.bandAttackMs[b], 10.0f);
        EXPECT_EQ (s.bandReleaseMs[b], 100.0f);
        EXPECT_EQ (s.bandRatio[b], 2.0f);
        EXPECT_EQ (s.bandKneeDb[b], 0.0f);
        EXPECT_EQ (m.bandGainReductionDb[b].load(), 0.0f);
    }
    EXPECT_EQ (s.limiterReleaseMs, 50.0f);
    EXPECT_EQ (s.mcutFreq[0], 3000.0f);
    EXPECT_EQ (s.mcutFreq[1], 5000.0f);
    EXPECT_EQ (s.mcutFreq[2], 8000.0f);
    const auto eq = m.getUserEq();
    EXPECT_EQ (eq.freq[0], 200.0f);
    EXPECT_EQ (eq.freq[1], 2000.0f);
    EXPECT_EQ (eq.freq[2], 8000.0f);
    for (float g : eq.gainDb)
        EXPECT_EQ (g, 0.0f);
    EXPECT_EQ (m.shortTermLufs.load(), -70.0f);
    EXPECT_EQ (m.limiter.releaseMs, 50.0f);
}

// Values worked by hand from the report's formulas: F is the tuned base pitch,
// B = 60000 / tempo, A = 100 / R0(F x 4.236).
struct SongCase
{
    const char* name;
    double tempo;
    int tuning;
    // Semitones above C: 9 is A, 7 is G and 1 is C sharp.
    int keyRoot;
    bool major;
    // F rounded to whole hertz, so 27.5 gives 28 and 34.65 gives 35.
    float lowCut;
    // The first is F x 4.236 to one decimal, 116.5 for F = 27.5. Each later one is about 6.854
    // times the one before.
    float crossover[3];
    float attack[4];
    // B times 0.236, 0.618, 0.382 and 0.618, in whole milliseconds. At 120 BPM B is 500, which
    // gives 118, 309, 191 and 309.
    float release[4];
    float limRelease;
    // Each frequency is about 1.618 times the one before it.
    float mcut[3];
};

class MasterDspSongs : public ::testing::TestWithParam<SongCase> {};

TEST_P (MasterDspSongs, ReportSettingsAreStoredAndGoLive)
{
    const auto& c = GetParam();
    TestProcessor proc;
    MasterDsp m (proc.parameters);
    prepare (m, 48000.0);

    // Applied after prepare on purpose: a prepare that came later would load the settings itself,
    // and the block below would prove nothing.
    m.applyMixplanData (masterMapFor (c.tempo, c.tuning, c.keyRoot, c.major));
    const auto s = m.getSettings();

    EXPECT_FLOAT_EQ (s.lowCutFreq, c.lowCut);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (s.crossoverFreq[i], c.crossover[i]) << i;
        EXPECT_FLOAT_EQ (s.mcutFreq[i], c.mcut[i]) << i;
    }
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_FLOAT_EQ (s.bandAttackMs[b], c.attack[b]) << b;
        EXPECT_FLOAT_EQ (s.bandReleaseMs[b], c.release[b]) << b;
        EXPECT_FLOAT_EQ (s.bandRatio[b], 1.6f) << b;  // "1.6:1"
        EXPECT_FLOAT_EQ (s.bandKneeDb[b], 6.0f) << b; // "soft"
    }
    EXPECT_FLOAT_EQ (s.limiterReleaseMs, c.limRelease);

    // The audio thread takes them at its next block.
    runOneBlock (m);
    for (int b = 0; b < 4; ++b)
    {
        const auto& comp = m.bandCompressors[static_cast<size_t> (b)];
        EXPECT_FLOAT_EQ (comp.attackMs, c.attack[b]);
        EXPECT_FLOAT_EQ (comp.releaseMs, c.release[b]);
        EXPECT_FLOAT_EQ (comp.ratio, 1.6f);
        EXPECT_FLOAT_EQ (comp.kneeDb, 6.0f);
    }
    EXPECT_FLOAT_EQ (m.limiter.releaseMs, c.limRelease);
    // The coefficient is the decay per sample at the prepared rate. For 37 ms at 48 kHz the time
    // constant is 1776 samples, so it is exp(-1/1776), about 0.99944.
    EXPECT_NEAR (m.limiter.releaseCoeff, std::exp (-1.0 / (48000.0 * c.limRelease / 1000.0)), 1e-7);
}

// Tests are named by index because the case names hold spaces, commas and a sharp sign, which
// GoogleTest does not accept in test names.
INSTANTIATE_TEST_SUITE_P (
    Songs, MasterDspSongs,
    ::testing::Values (
        // F = 27.5, B = 500, A = 100/116
        SongCase { "120 BPM, 440 Hz, A minor", 120.0, 440, 9, false, 28.0f, { 116.5f, 798.4f, 5472.6f },
                   { 65.5f, 15.5f, 40.6f, 9.5f }, { 118.0f, 309.0f, 191.0f, 309.0f }, 37.0f,
                   { 2128.4f, 3443.8f, 5572.1f } },
        // F = 432/440 x 30.87 = 30.3088..., B = 666.67, A = 100/128
        SongCase { "90 BPM, 432 Hz, G major", 90.0, 432, 7, true, 30.0f, { 128.4f, 880.0f, 6031.6f },
                   { 59.4f, 14.1f, 36.7f, 8.7f }, { 157.0f, 412.0f, 255.0f, 412.0f }, 34.0f,
                   { 2280.4f, 3689.8f, 5970.2f } },
        // F = 34.65, B = 344.83, A = 100/147
        SongCase { "174 BPM, 440 Hz, C# minor", 174.0, 440, 1, false, 35.0f, { 146.8f, 1006.0f, 6895.5f },
                   { 51.8f, 12.1f, 31.9f, 7.6f }, { 81.0f, 213.0f, 132.0f, 213.0f }, 30.0f,
                   { 2660.5f, 4304.7f, 6965.2f } }),
    [] (const auto& info) { return "Song" + std::to_string (info.index); });

// One key at a time on top of the defaults.
float readField (const MasterSettings& s, const std::string& key, int index)
{
    if (key == "lowcut") return s.lowCutFreq;
    // Matches on the prefix only. The digit in the key is not parsed, so the case must supply the
    // index: "crossover3" goes with 2.
    if (key.rfind ("crossover", 0) == 0) return s.crossoverFreq[index];
    if (key.rfind ("mcut", 0) == 0) return s.mcutFreq[index];
    // Has to come before the search for "release" below, which this key would also match; that
    // branch would then read the band array at index -1.
    if (key == "lim release") return s.limiterReleaseMs;
    if (key.find ("attack") != std::string::npos) return s.bandAttackMs[index];
    if (key.find ("release") != std::string::npos) return s.bandReleaseMs[index];
    if (key.find ("ratio") != std::string::npos) return s.bandRatio[index];
    if (key.find ("knee") != std::string::npos) return s.bandKneeDb[index];
    ADD_FAILURE() << key;
    return 0.0f;
}

struct KeyCase
{
    std::string key;
    std::string value;
    // Zero-based, one less than the number in the key. It is -1 for the settings that are not
    // arrays, where readField does not use it.
    int index;
    float expected;
};

class MasterDspReportText : public ::testing::TestWithParam<KeyCase> {};

TEST_P (MasterDspReportText, ValueIsReadAndFloored)
{
    const auto& c = GetParam();
    TestProcessor proc;
    MasterDsp m (proc.parameters);
    // Needs neither prepare nor a block, since getSettings shows the stored values. A new object
    // for each case means an unchanged setting shows its default.
    m.applyMixplanData ({ { juce::String (c.key), juce::String (c.value) } });
    EXPECT_FLOAT_EQ (readField (m.getSettings(), c.key, c.index), c.expected) << c.key << " = '" << c.value << "'";
}

// Empty text leaves a setting alone, while unreadable text counts as 0 and is then raised to the
// floor: 1.01 for ratios, 0.1 ms for attacks, 1 ms for releases, 10 Hz for the low cut and
// crossovers, 100 Hz for mcut. A ratio is the number before the colon, so ":1" reads as 0 and
// becomes 1.01.
INSTANTIATE_TEST_SUITE_P (
    Keys, MasterDspReportText,
    ::testing::Values (
        KeyCase { "band1 ratio", "1.6:1", 0, 1.6f },
        KeyCase { "band1 ratio", "1", 0, 1.01f },
        KeyCase { "band1 ratio", ":1", 0, 1.01f },
        KeyCase { "band3 ratio", "4", 2, 4.0f },
        KeyCase { "band1 ratio", "", 0, 2.0f },     // empty: unchanged
        KeyCase { "band2 knee", "Soft", 1, 6.0f },
        KeyCase { "band2 knee", "SOFT", 1, 6.0f },
        KeyCase { "band2 knee", "hard", 1, 0.0f },
        KeyCase { "band2 knee", "", 1, 0.0f },      // empty: unchanged (default 0)
        KeyCase { "band4 attack", "0.01", 3, 0.1f },
        KeyCase { "band4 attack", "abc", 3, 0.1f },
        KeyCase { "band2 release", "0", 1, 1.0f },
        KeyCase { "band2 release", "250.5 ms", 1, 250.5f },
        KeyCase { "lowcut", "abc", -1, 10.0f },
        KeyCase { "lowcut", " 42 ", -1, 42.0f },
        KeyCase { "crossover1", "-5", 0, 10.0f },
        KeyCase { "crossover3", "30000", 2, 30000.0f }, // stored as given, held back only when designed
        KeyCase { "mcut2", "50", 1, 100.0f },
        KeyCase { "mcut3", "12000", 2, 12000.0f },
        KeyCase { "lim release", "0.5", -1, 1.0f },
        KeyCase { "lim release", "80", -1, 80.0f },
        // A number too large for a float reads as unreadable (0) before its floor.
        KeyCase { "lim release", "1e999", -1, 1.0f },
        KeyCase { "lowcut", "1e999", -1, 10.0f },
        KeyCase { "crossover2", "1e999", 1, 10.0f },
        KeyCase { "band3 attack", "1e999", 2, 0.1f },
        KeyCase { "band3 release", "1e999", 2, 1.0f },
        KeyCase { "band4 ratio", "1e999:1", 3, 1.01f },
        KeyCase { "mcut1", "1e999", 0, 100.0f }));

TEST (MasterDspSettings, AbsentOrEmptyKeysLeaveSettingsAsTheyWere)
{
    TestProcessor proc;
    MasterDsp m (proc.parameters);
    m.applyMixplanData ({ { "band2 ratio", "3:1" }, { "band2 knee", "soft" }, { "crossover2", "700" } });
    // "lowcut Q" must not be taken for "lowcut": if it were, the 12 in its text would replace the
    // default of 30 Hz checked below.
    m.applyMixplanData ({ { "band2 ratio", "" }, { "band2 knee", "" }, { "crossover2", "" }, { "lowcut Q", "12dB/octave" } });
    m.applyMixplanData ({});
    const auto s = m.getSettings();
    EXPECT_FLOAT_EQ (s.bandRatio[1], 3.0f);
    EXPECT_FLOAT_EQ (s.bandKneeDb[1], 6.0f);
    EXPECT_FLOAT_EQ (s.crossoverFreq[1], 700.0f);
    EXPECT_FLOAT_EQ (s.lowCutFreq, 30.0f);
}

TEST (MasterDspSettings, SettingsWaitForTheAudioThreadAndPrepare)
{
    TestProcessor proc;
    MasterDsp m (proc.parameters);
    prepare (m, 44100.0);
    m.applyMixplanData ({ { "band1 attack", "33" }, { "lim release", "20" } });

    // Nothing live changes on the writing thread...
    EXPECT_FLOAT_EQ (m.bandCompressors[0].attackMs, 10.0f);
    EXPECT_FLOAT_EQ (m.limiter.releaseMs, 50.0f);

    // ...a preparation takes the newest set at once...
    prepare (m, 48000.0);
    EXPECT_FLOAT_EQ (m.bandCompressors[0].attackMs, 33.0f);
    // Both the new time and the new rate must be used: 20 ms at 48 kHz is 960 samples. At the
    // earlier 44.1 kHz it would be 882.
    EXPECT_NEAR (m.limiter.releaseCoeff, std::exp (-1.0 / (48000.0 * 0.020)), 1e-7);

    // ...and otherwise the next block does.
    m.applyMixplanData ({ { "band1 attack", "12" } });
    EXPECT_FLOAT_EQ (m.bandCompressors[0].attackMs, 33.0f);
    runOneBlock (m);
    EXPECT_FLOAT_EQ (m.bandCompressors[0].attackMs, 12.0f);
}

TEST (MasterDspSettings, LimiterReleaseCoefficient)
{
    // seconds is the time expected after the floor, so "0.5" and the unreadable "1e999" both pair
    // with 0.001.
    struct Case { double fs; const char* ms; double seconds; };
    for (const Case c : { Case { 48000.0, "50", 0.05 }, Case { 44100.0, "50", 0.05 }, Case { 48000.0, "37", 0.037 },
                          Case { 48000.0, "0.5", 0.001 }, Case { 48000.0, "1", 0.001 },
                          Case { 48000.0, "1e999", 0.001 } })
    {
        TestProcessor proc;
        MasterDsp m (proc.parameters);
        m.applyMixplanData ({ { "lim release", c.ms } });
        prepare (m, c.fs);
        EXPECT_NEAR (m.limiter.releaseCoeff, std::exp (-1.0 / (c.fs * c.seconds)), 1e-7) << c.ms << " at " << c.fs;
        // The ceiling is -1 dB as a linear gain, about 0.891, whatever the release time or rate.
        EXPECT_FLOAT_EQ (m.limiter.ceiling, std::pow (10.0f, -1.0f / 20.0f));
    }
}

TEST (MasterDspSettings, UserEqPointsKeepTheirValuesAsGiven)
{
    TestProcessor proc;
    MasterDsp m (proc.parameters);
    // An infinite gain is stored as it came, so whoever reads getUserEq cannot assume finite or
    // in-range values.
    m.setUserEqPoint (0, 20000.0f, std::numeric_limits<float>::infinity());
    m.setUserEqPoint (2, 5.0f, 3.0f);
    m.setUserEqPoint (3, 100.0f, 1.0f);  // no such point: ignored
    m.setUserEqPoint (-1, 100.0f, 1.0f);
    const auto eq = m.getUserEq();
    EXPECT_EQ (eq.freq[0], 20000.0f);
    EXPECT_TRUE (std::isinf (eq.gainDb[0]));
    EXPECT_EQ (eq.freq[1], 2000.0f);
    EXPECT_EQ (eq.freq[2], 5.0f);
    EXPECT_EQ (eq.gainDb[2], 3.0f);
}

TEST (MasterDspSettings, UpdateFiltersWorksBeforeAnyPreparation)
{
    TestProcessor proc;
    MasterDsp m (proc.parameters);
    EXPECT_EQ (m.sampleRate, 44100.0);
    // Low cut at 30 Hz, designed at 44.1 kHz before any prepare.
    const float* c = m.lowCut.state->getRawCoefficients();
    // Second-order Butterworth high-pass by the bilinear transform: n is the prewarped cut-off, b0
    // = 1 / (1 + sqrt(2) n + n^2) and b1 = -2 b0. Here n is about 0.00214, so b0 is about 0.99698.
    const double n = std::tan (juce::MathConstants<double>::pi * 30.0 / 44100.0);
    const double k = 1.0 / (1.0 + std::sqrt (2.0) * n + n * n);
    EXPECT_NEAR (c[0], k, 1e-6);
    EXPECT_NEAR (c[1], -2.0 * k, 1e-6);
}
} // namespace
