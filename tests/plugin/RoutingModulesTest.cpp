#include "ProcessorTestSupport.h"

#include "dsp/PluginCommunicationBus.h"
#include "engine/MixplanData.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // A 440 Hz sine on the left and what the test wants on the right.
    void fillStereo (juce::AudioBuffer<float>& buffer, int offset, float leftGain, float rightGain)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = (float) (0.5 * std::sin (2.0 * pi * 440.0 * (double) (offset + i) / 48000.0));
            buffer.setSample (0, i, leftGain * s);
            buffer.setSample (1, i, rightGain * s);
        }
    }

    void feed (BrevantPluginAudioProcessor& p, int blockSize, int blocks, float leftGain, float rightGain, int& offset)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            fillStereo (buffer, offset, leftGain, rightGain);
            offset += blockSize;
            p.processBlock (buffer, midi);
        }
    }
}

TEST (RoutingKeyFinder, AnalysisRunsOnTheSampleThatCompletesEach8192SampleBlock)
{
    for (const int kind : { 0, 1, 2, 3 })
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 1000);
        p.setActiveModule (kind, kind == 1 ? 0 : -1, kind == 2 ? 0 : -1);

        int offset = 0;
        feed (p, 1000, 8, 1.0f, 1.0f, offset);
        EXPECT_EQ (p.keyFinder.blockCount.load(), 0) << kind;
        EXPECT_FALSE (p.keyFinder.hasSignal.load()) << kind;

        // The 9th block holds sample 8192: the analysis runs inside it.
        feed (p, 1000, 1, 1.0f, 1.0f, offset);
        EXPECT_EQ (p.keyFinder.blockCount.load(), 1) << kind;
        EXPECT_TRUE (p.keyFinder.hasSignal.load()) << kind;

        // The next analysis needs 8192 samples more: after sample 16384.
        feed (p, 1000, 7, 1.0f, 1.0f, offset);  // 16000
        EXPECT_EQ (p.keyFinder.blockCount.load(), 1) << kind;
        feed (p, 1000, 1, 1.0f, 1.0f, offset);  // 17000
        EXPECT_EQ (p.keyFinder.blockCount.load(), 2) << kind;
    }
}

TEST (RoutingKeyFinder, HearsTheChannelMeanOfTheInputBeforeAnyModule)
{
    // Anti-phase channels average to silence: no analysis counts as signal.
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 1024);
        int offset = 0;
        feed (p, 1024, 8, 1.0f, -1.0f, offset);
        EXPECT_EQ (p.keyFinder.blockCount.load(), 0);
        EXPECT_FALSE (p.keyFinder.hasSignal.load());
    }

    // (s, s), (2s, 0) and (0, 2s) all average to s: the same chroma as a key
    // finder fed s directly, bit for bit. The master runs in one of them to
    // show that the key finder hears the input, not the processed block.
    KeyFinder direct;
    direct.prepare (48000.0);
    direct.reset();
    for (int i = 0; i < 8192; ++i)
        direct.pushSample ((float) (0.5 * std::sin (2.0 * pi * 440.0 * (double) i / 48000.0)));
    ASSERT_EQ (direct.blockCount.load(), 1);

    struct Row { float left, right; int kind; };
    for (const Row r : { Row { 1.0f, 1.0f, 0 }, Row { 2.0f, 0.0f, 0 }, Row { 0.0f, 2.0f, 3 } })
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 1024);
        p.setActiveModule (r.kind, -1, -1);
        int offset = 0;
        feed (p, 1024, 8, r.left, r.right, offset);
        ASSERT_EQ (p.keyFinder.blockCount.load(), 1);
        EXPECT_EQ (p.keyFinder.getChroma(), direct.getChroma()) << r.left << "," << r.right;
    }
}

TEST (RoutingModules, ActiveModuleProcessesTheBlock)
{
    struct Row { int kind, strip, room; const char* what; };
    const Row rows[] = {
        { 1, 0, -1, "vocal strip" },
        { 1, 7, -1, "snare strip" },
        { 2, -1, 0, "vocal room" },
        { 3, -1, -1, "master" },
    };

    for (const auto& r : rows)
    {
        BrevantPluginAudioProcessor p;
        p.applySongSettingsInternal ({ 120.0, 440, 9, false, true });
        p.prepareToPlay (48000.0, 512);

        // Configure the module the way the track choice does, then publish.
        const auto types = getAllTrackTypes();
        const auto whole = MixplanDataParser::parse (p.mixplanRawText);
        if (r.kind == 1)
        {
            p.channelStrips[(size_t) r.strip]->applyMixplanData (MixplanDataParser::filterForTrackType (whole, types[(size_t) r.strip]));
            p.channelStrips[(size_t) r.strip]->applyRoomMixplanData (whole);
        }
        else if (r.kind == 2)
            p.rooms[(size_t) r.room]->applyMixplanData (MixplanDataParser::filterForTrackType (whole, types[(size_t) (14 + r.room)]));
        else
            p.master->applyMixplanData (MixplanDataParser::filterForTrackType (whole, types[21]));
        p.setActiveModule (r.kind, r.strip, r.room);

        bool changed = false, finite = true;
        juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 20; ++b)
        {
            fillTestSignal (buffer, b * 512);
            input.makeCopyOf (buffer);
            p.processBlock (buffer, midi);
            changed = changed || ! buffersBitIdentical (buffer, input);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    finite = finite && std::isfinite (buffer.getSample (c, i));
        }
        EXPECT_TRUE (changed) << r.what;
        EXPECT_TRUE (finite) << r.what;
    }
}

TEST (RoutingModules, EmptyBlockStillReachesTheActiveModule)
{
    // Every master band threshold is at its default of 0 dB, above -1 dB, so
    // every band compressor is idle and each block, empty or not, publishes a
    // reduction of exactly 0 for it. A stale reading therefore tells whether
    // the master was called at all. With no module active it must not be.
    struct Row { int kind; float expectedMeter; };
    for (const Row r : { Row { 3, 0.0f }, Row { 0, 5.0f }, Row { 1, 5.0f } })
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        p.setActiveModule (r.kind, r.kind == 1 ? 0 : -1, -1);

        for (auto& meter : p.master->bandGainReductionDb)
            meter.store (5.0f);

        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        p.processBlock (empty, midi);

        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (p.master->bandGainReductionDb[b].load(), r.expectedMeter) << "kind " << r.kind << " band " << b;
    }
}

TEST (RoutingModules, PreparingAgainReachesEveryModuleAndRestartsKeyDetection)
{
    BrevantPluginAudioProcessor p;
    p.prepareToPlay (44100.0, 512);

    // Some analysis so that there is something to restart.
    int offset = 0;
    feed (p, 512, 17, 1.0f, 1.0f, offset);
    ASSERT_EQ (p.keyFinder.blockCount.load(), 1);

    p.prepareToPlay (96000.0, 256);
    for (size_t i = 0; i < p.channelStrips.size(); ++i)
    {
        EXPECT_EQ (p.channelStrips[i]->sampleRate, 96000.0) << p.channelStripDefs[i].id;
        if (p.channelStrips[i]->room != nullptr)
        {
            EXPECT_EQ (p.channelStrips[i]->room->sampleRate, 96000.0) << p.channelStripDefs[i].id << " room send";
        }
    }
    for (size_t i = 0; i < p.rooms.size(); ++i)
        EXPECT_EQ (p.rooms[i]->sampleRate, 96000.0) << p.roomDefs[i].id;
    EXPECT_EQ (p.master->sampleRate, 96000.0);

    EXPECT_EQ (p.keyFinder.blockCount.load(), 0);
    EXPECT_EQ (p.keyFinder.detectedKey.load(), -1);
    EXPECT_FALSE (p.keyFinder.hasSignal.load());
    EXPECT_EQ (p.getLatencySamples(), 0);

    // A fresh collection: the next analysis needs 8192 new samples.
    feed (p, 256, 31, 1.0f, 1.0f, offset);  // 7936
    EXPECT_EQ (p.keyFinder.blockCount.load(), 0);
    feed (p, 256, 1, 1.0f, 1.0f, offset);   // 8192
    EXPECT_EQ (p.keyFinder.blockCount.load(), 1);
}

namespace
{
    // Runs the vocal strip loud for a while so that it publishes a level.
    void playLoudVocal (BrevantPluginAudioProcessor& p)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; b < 20; ++b)
        {
            fillStereo (buffer, b * 256, 1.5f, 1.5f);
            p.processBlock (buffer, midi);
        }
    }
}

TEST (RoutingLevelBus, LeavingOrRemovingAPublishingStripClearsItsLevel)
{
    PluginCommunicationBus::vocalEnvelope.store (0.0f);

    // Switched to another track.
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        p.setActiveModule (1, 0, -1);
        playLoudVocal (p);
        ASSERT_GT (PluginCommunicationBus::vocalEnvelope.load(), 0.1f);

        p.setActiveModule (1, 6, -1); // kick: publishes nothing itself
        EXPECT_EQ (PluginCommunicationBus::vocalEnvelope.load(), 0.0f);
    }

    // Removed.
    {
        auto p = std::make_unique<BrevantPluginAudioProcessor>();
        p->prepareToPlay (48000.0, 256);
        p->setActiveModule (1, 0, -1);
        playLoudVocal (*p);
        ASSERT_GT (PluginCommunicationBus::vocalEnvelope.load(), 0.1f);
        p.reset();
        EXPECT_EQ (PluginCommunicationBus::vocalEnvelope.load(), 0.0f);
    }

    // Listening freezes the bus; leaving the strip still clears it.
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        p.setActiveModule (1, 0, -1);
        playLoudVocal (p);
        const auto published = PluginCommunicationBus::vocalEnvelope.load();
        p.channelStrips[0]->listenIndex = 0;
        juce::AudioBuffer<float> quiet (2, 256);
        quiet.clear();
        juce::MidiBuffer midi;
        for (int b = 0; b < 10; ++b)
            p.processBlock (quiet, midi);
        EXPECT_EQ (PluginCommunicationBus::vocalEnvelope.load(), published);

        p.setActiveModule (3, -1, -1);
        EXPECT_EQ (PluginCommunicationBus::vocalEnvelope.load(), 0.0f);
    }
}

TEST (RoutingLevelBus, InstanceThatNeverPlayedAPublishingStripLeavesTheBusAlone)
{
    PluginCommunicationBus::snareEnvelope.store (0.7f);
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        p.setActiveModule (1, 6, -1); // kick
        playLoudVocal (p);
        p.setActiveModule (3, -1, -1);
    }
    EXPECT_EQ (PluginCommunicationBus::snareEnvelope.load(), 0.7f);
    PluginCommunicationBus::snareEnvelope.store (0.0f);
}
