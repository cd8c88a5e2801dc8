// Bad audio from upstream: whatever a host hands over (NaN, infinities, absurd
// magnitudes, denormals), every track type keeps producing finite audio, and
// once the bad sample has passed it sounds as it does without it. The key
// finder keeps counting blocks that held such samples.

#include "ProcessorTestSupport.h"
#include "support/BusReset.h"
#include "support/GeneratedReport.h"

#include "dsp/PluginCommunicationBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The bad sample arrives after one second; the level is compared over a
// quarter of a second starting two seconds after it.
constexpr int badAt = 48000;
constexpr int windowStart = badAt + 2 * 48000;
constexpr int windowLength = 12000;
constexpr int totalLength = windowStart + windowLength;
constexpr int denormalBurstLength = 256;

enum class Bad { none, plusInfinity, minusInfinity, notANumber, huge, large, denormalBurst };

struct BadCase
{
    Bad bad;
    const char* name;
    float value;
};

const BadCase badCases[] = {
    { Bad::plusInfinity, "+inf", std::numeric_limits<float>::infinity() },
    { Bad::minusInfinity, "-inf", -std::numeric_limits<float>::infinity() },
    { Bad::notANumber, "NaN", std::numeric_limits<float>::quiet_NaN() },
    { Bad::huge, "3e38", 3.0e38f },
    { Bad::large, "1e20", 1.0e20f },
    { Bad::denormalBurst, "denormal burst", 1.0e-40f },
};

// Reproducible noise in -1..1 from the sample index and channel.
float noise (int n, int channel)
{
    auto h = (std::uint32_t) n * 2654435761u ^ ((std::uint32_t) channel + 1u) * 0x9e3779b9u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return (float) ((double) h / 2147483648.0 - 1.0);
}

// An ordinary busy signal: an A minor chord, a bass note and a sharp noise hit
// every quarter second, so that every kind of track (drum gates included) has
// something to work on.
float busySignal (int n, int channel)
{
    const double t = (double) n / rate;
    double s = 0.08 * (std::sin (2.0 * pi * 220.0 * t) + std::sin (2.0 * pi * 261.63 * t + channel)
                       + std::sin (2.0 * pi * 329.63 * t));
    s += 0.15 * std::sin (2.0 * pi * 55.0 * t);

    const int sinceHit = n % 12000;
    s += 0.5 * std::exp (-(double) sinceHit / (0.03 * rate)) * noise (n, channel);
    return (float) s;
}

// Worked out once: the test plays it many times over.
float cleanSample (int n, int channel)
{
    static const auto signal = []
    {
        std::vector<float> v ((size_t) (2 * totalLength));
        for (int i = 0; i < totalLength; ++i)
            for (int c = 0; c < 2; ++c)
                v[(size_t) (2 * i + c)] = busySignal (i, c);
        return v;
    }();

    return signal[(size_t) (2 * n + channel)];
}

float inputSample (int n, int channel, const BadCase* bad)
{
    if (bad != nullptr)
    {
        if (bad->bad == Bad::denormalBurst)
        {
            if (n >= badAt && n < badAt + denormalBurstLength)
                return (n % 2 == 0 ? 1.0f : -1.0f) * bad->value * (float) (1 + n % 7);
        }
        else if (n == badAt && channel == 0)
        {
            return bad->value;
        }
    }

    return cleanSample (n, channel);
}

juce::String restoredState (const juce::String& trackType)
{
    return "<PARAMETERS songTempo=\"120.0\" songTuning=\"440\" songKeyRoot=\"9\" songKeyMajor=\"0\" activeTrackType=\""
           + trackType + "\"/>";
}

bool finite (float v) { return std::isfinite (v); }

// Every meter a panel reads and every envelope the processor's modules expose;
// returns the names of those that are not finite.
std::string nonFiniteMeters (const BrevantPluginAudioProcessor& p)
{
    std::ostringstream bad;
    const auto check = [&bad] (const std::string& name, float v) { if (! finite (v)) bad << name << "=" << v << " "; };

    for (size_t i = 0; i < p.channelStrips.size(); ++i)
    {
        const auto& s = *p.channelStrips[i];
        const auto name = "strip " + std::to_string (i) + " ";
        check (name + "gain reduction", s.gainReductionDb.load());
        check (name + "de-esser reduction", s.deEsser.gainReductionDb.load());
        check (name + "compressor envelope", s.mainCompressor.envelopeDb);
        check (name + "pre-compressor envelope", s.preCompressor.envelopeDb);
        check (name + "output envelope", s.outputEnvelope);
    }

    for (size_t i = 0; i < p.rooms.size(); ++i)
        check ("room " + std::to_string (i) + " duck", p.rooms[i]->duckEnvelope);

    for (int b = 0; b < 4; ++b)
        check ("master band " + std::to_string (b) + " reduction", p.master->bandGainReductionDb[b].load());
    check ("master loudness", p.master->shortTermLufs.load());
    check ("master limiter", p.master->limiter.envelope);

    for (const float c : p.keyFinder.getChroma())
        check ("key finder chroma", c);

    check ("bus vocal", PluginCommunicationBus::vocalEnvelope.load());
    check ("bus snare", PluginCommunicationBus::snareEnvelope.load());
    check ("bus drums", PluginCommunicationBus::drumBusEnvelope.load());
    check ("bus instruments", PluginCommunicationBus::instBusEnvelope.load());
    check ("bus melody", PluginCommunicationBus::melodyBusEnvelope.load());
    return bad.str();
}

struct Run
{
    long firstNonFinite = -1;   // sample frame of the first non-finite output, -1 for none
    std::string badMeters;      // the first non-finite meters seen, with the frame
    double windowDb = -200.0;   // RMS of both channels over the window, dBFS
};

Run play (const juce::String& trackType, const BadCase* bad)
{
    resetPluginCommunicationBus();

    BrevantPluginAudioProcessor p;
    const auto blob = makeBlob (restoredState (trackType).toStdString());
    restoreState (p, blob);
    EXPECT_EQ (p.mixplanRawText, generatedReport (120.0, 440, 9, false));
    EXPECT_NE (p.activeKind.load(), (int) ActiveModuleKind::none);
    p.prepareToPlay (rate, blockSize);

    Run run;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double sumOfSquares = 0.0;

    for (int start = 0; start < totalLength; start += blockSize)
    {
        const int n = std::min (blockSize, totalLength - start);
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, inputSample (start + i, c, bad));

        p.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float v = buffer.getSample (c, i);

                if (! finite (v) && run.firstNonFinite < 0)
                    run.firstNonFinite = start + i;

                if (start + i >= windowStart)
                    sumOfSquares += (double) v * v;
            }
        }

        if (run.badMeters.empty())
        {
            const auto meters = nonFiniteMeters (p);
            if (! meters.empty())
                run.badMeters = "at frame " + std::to_string (start) + ": " + meters;
        }
    }

    const double rms = std::sqrt (sumOfSquares / (2.0 * windowLength));
    run.windowDb = rms > 0.0 ? 20.0 * std::log10 (rms) : -200.0;
    return run;
}

class BadInputEveryTrackType : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (BadInputEveryTrackType, OutputStaysFiniteAndRecoversWithinItsOwnTimeConstants)
{
    SessionSongGuard guard;
    const auto type = getAllTrackTypes()[(size_t) GetParam()].name;
    SCOPED_TRACE (type.toStdString());

    const auto reference = play (type, nullptr);
    ASSERT_EQ (reference.firstNonFinite, -1);
    ASSERT_EQ (reference.badMeters, "");
    // Without a bad sample the track is clearly audible in the window, or the
    // comparison below would prove nothing.
    ASSERT_GT (reference.windowDb, -50.0);

    for (const auto& bad : badCases)
    {
        SCOPED_TRACE (bad.name);
        const auto run = play (type, &bad);

        EXPECT_EQ (run.firstNonFinite, -1);
        EXPECT_EQ (run.badMeters, "");
        EXPECT_GT (run.windowDb, -50.0) << "silent";
        EXPECT_NEAR (run.windowDb, reference.windowDb, 6.0);
    }
}

INSTANTIATE_TEST_SUITE_P (AllTrackTypes, BadInputEveryTrackType, ::testing::Range (0, 22),
                          [] (const ::testing::TestParamInfo<int>& info)
                          {
                              auto name = getAllTrackTypes()[(size_t) info.param].name.removeCharacters (" ");
                              return name.toStdString();
                          });

//==============================================================================
namespace
{
double noteFrequency (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

// I - IV - V - I in D major, half a second per chord, over and over: D F# A,
// G B D, A C# E, D F# A, each over its root an octave down.
float cadence (int n)
{
    static const int chords[4][4] = { { 50, 62, 66, 69 }, { 55, 67, 71, 74 }, { 57, 69, 73, 76 }, { 50, 62, 66, 69 } };
    const double t = (double) n / rate;
    const auto& chord = chords[(n / 24000) % 4];
    double s = 0.0;
    for (const int note : chord)
        s += 0.1 * std::sin (2.0 * pi * noteFrequency (note) * t);
    return (float) s;
}
} // namespace

TEST (BadInputKeyFinder, BlocksWithANaNStillCountAndNameTheKeyOfACadence)
{
    // Sixty analysis blocks: past the first estimate (block 54) and its vote.
    constexpr int analysisBlocks = 60;
    constexpr int total = analysisBlocks * KeyFinder::fftSize;

    for (const bool withNaN : { false, true })
    {
        SCOPED_TRACE (withNaN ? "one NaN per block" : "clean");
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0, block = 0; start < total; start += blockSize, ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, cadence (start + i));

            // One NaN in every host block, somewhere else each time.
            if (withNaN)
                buffer.setSample (block % 2, (block * 37) % blockSize, std::numeric_limits<float>::quiet_NaN());

            p.processBlock (buffer, midi);
        }

        EXPECT_EQ (p.keyFinder.blockCount.load(), analysisBlocks);
        EXPECT_EQ (p.keyFinder.getDetectedKeyName(), "D Major");
    }
}

//==============================================================================
// Inside the bound nothing may overflow either: a whole second of noise at the
// largest magnitude the entry pass lets through, with every knob at its top
// (delays at full level, room send up, riders on), then ordinary audio.
TEST (BadInputAtTheBound, ASecondOfNoiseAtTheBoundWithEveryKnobUpLeavesEveryTrackPlaying)
{
    SessionSongGuard guard;
    const auto types = getAllTrackTypes();

    for (const auto& type : types)
    {
        SCOPED_TRACE (type.name.toStdString());
        resetPluginCommunicationBus();

        BrevantPluginAudioProcessor p;
        restoreState (p, makeBlob (restoredState (type.name).toStdString()));
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (1.0f);
        p.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        constexpr int loudBlocks = 94;      // about a second
        constexpr int blocks = 3 * loudBlocks;
        long firstNonFinite = -1;
        float latePeak = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const int n = b * blockSize + i;
                    buffer.setSample (c, i, b < loudBlocks ? (noise (n, c) >= 0.0f ? 1.0e30f : -1.0e30f)
                                                           : cleanSample (n % totalLength, c));
                }

            p.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    if (! finite (v) && firstNonFinite < 0)
                        firstNonFinite = b * blockSize + i;
                    if (b >= blocks - loudBlocks / 2)
                        latePeak = std::max (latePeak, std::abs (v));
                }
        }

        EXPECT_EQ (firstNonFinite, -1);
        EXPECT_EQ (nonFiniteMeters (p), "");
        EXPECT_GT (latePeak, 0.01f) << "silent";
    }
}
