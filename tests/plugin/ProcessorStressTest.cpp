// Audio threads process blocks without pause while another thread does what
// the editor and the host do at the same time: choose tracks, run the
// generator, save and restore states. Built once more under ThreadSanitizer
// (see scripts/test.sh), where any unsynchronised access fails the run.

#include "ProcessorTestSupport.h"

#include "engine/MixplanData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{
    struct AudioThread
    {
        AudioThread (BrevantPluginAudioProcessor& p, std::atomic<bool>& stop, int blockSize)
            : processor (p), stopFlag (stop), size (blockSize)
        {
            thread = std::thread ([this] { run(); });
        }

        void join() { thread.join(); }

        void run()
        {
            juce::AudioBuffer<float> buffer (2, size);
            juce::MidiBuffer midi;
            int offset = 0;
            while (! stopFlag.load())
            {
                fillTestSignal (buffer, offset);
                offset += size;
                processor.processBlock (buffer, midi);
                ++blocks;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < size; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            ++nonFinite;
            }
        }

        // Waits (with a deadline that only stops a broken build from hanging
        // the run) until the thread has done at least this many blocks.
        bool waitForBlocks (long count) const
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (5);
            while (blocks.load() < count)
            {
                if (std::chrono::steady_clock::now() > giveUp)
                    return false;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            return true;
        }

        BrevantPluginAudioProcessor& processor;
        std::atomic<bool>& stopFlag;
        const int size;
        std::atomic<long> blocks { 0 };
        long nonFinite = 0;
        std::thread thread;
    };

    // What the editor's track choice does, in its order: configure the
    // module, then publish it as the active one, then store report and type.
    void chooseTrack (BrevantPluginAudioProcessor& p, const TrackTypeDef& type, int row)
    {
        const juce::ScopedLock sl (p.stateLock);
        const auto whole = MixplanDataParser::parse (p.mixplanRawText);
        const auto narrowed = MixplanDataParser::filterForTrackType (whole, type);

        if (row < 14)
        {
            const int previous = p.activeStripIndex;
            if (previous >= 0)
                p.channelStrips[(size_t) previous]->listenIndex = -2;
            p.channelStrips[(size_t) row]->applyMixplanData (narrowed);
            p.channelStrips[(size_t) row]->applyRoomMixplanData (whole);
            p.setActiveModule (1, row, -1);
        }
        else if (row < 21)
        {
            p.rooms[(size_t) (row - 14)]->applyMixplanData (narrowed);
            p.setActiveModule (2, -1, row - 14);
        }
        else
        {
            p.master->applyMixplanData (narrowed);
            p.setActiveModule (3, -1, -1);
        }
        p.setLastMixplanData (p.mixplanRawText, type.name);
    }

    // What the editor's generator road does.
    void runGenerator (BrevantPluginAudioProcessor& p, std::mt19937& random)
    {
        std::uniform_real_distribution<double> tempo (40.0, 200.0);
        SongSettings song { tempo (random), random() % 2 == 0 ? 432 : 440, (int) (random() % 30) - 10, random() % 2 == 0, false };

        const juce::ScopedLock sl (p.stateLock);
        p.applySongSettingsInternal (song);
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        SongSettingsStore::sessionValue() = p.currentSong;
    }
}

TEST (ProcessorStress, AudioThreadsRunWhileTracksSongsAndStatesChange)
{
    SessionSongGuard guard;
    const auto types = getAllTrackTypes();

    BrevantPluginAudioProcessor a, b;
    a.applySongSettingsInternal ({ 120.0, 440, 9, false, true });
    b.applySongSettingsInternal ({ 120.0, 440, 9, false, true });
    a.prepareToPlay (48000.0, 128);
    b.prepareToPlay (48000.0, 128);

    // b plays the vocal, which publishes to the level bus that a's melody
    // bus and rooms read.
    chooseTrack (b, types[0], 0);

    std::atomic<bool> stop { false };
    AudioThread audioA (a, stop, 128), audioB (b, stop, 96);

    std::mt19937 random (1234);
    std::vector<juce::MemoryBlock> saved;

    for (int step = 0; step < 400; ++step)
    {
        switch (random() % 6)
        {
            case 0:
            case 1:
            {
                const int row = (int) (random() % types.size());
                chooseTrack (a, types[(size_t) row], row);
                break;
            }
            case 2:
                runGenerator (a, random);
                break;
            case 3:
            {
                juce::MemoryBlock block;
                a.getStateInformation (block);
                saved.push_back (block);
                break;
            }
            case 4:
                if (! saved.empty())
                {
                    const auto& block = saved[random() % saved.size()];
                    a.setStateInformation (block.getData(), (int) block.getSize());
                }
                break;
            default:
            {
                // Knobs, listen buttons, the master's equaliser, solo; and
                // the other instance switches between vocal and a room.
                auto& params = a.getParameters();
                params[(int) (random() % (unsigned) params.size())]->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
                a.channelStrips[random() % a.channelStrips.size()]->listenIndex = (int) (random() % 5) - 2;
                a.master->setUserEqPoint ((int) (random() % 3), 20.0f + (float) (random() % 19980), (float) (random() % 600) / 100.0f - 3.0f);
                a.master->soloBand = (int) (random() % 6) - 1;
                if (random() % 2 == 0)
                    chooseTrack (b, types[0], 0);
                else
                    chooseTrack (b, types[14], 14);
                break;
            }
        }

        // Keep the control side from finishing before the audio side got going.
        if (step % 4 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // Both sides do a fixed amount of work however fast the machine runs
    // them: the control side its steps, each audio side at least this many
    // blocks.
    EXPECT_TRUE (audioA.waitForBlocks (200)) << audioA.blocks.load();
    EXPECT_TRUE (audioB.waitForBlocks (200)) << audioB.blocks.load();
    stop = true;
    audioA.join();
    audioB.join();

    EXPECT_EQ (audioA.nonFinite, 0);
    EXPECT_EQ (audioB.nonFinite, 0);
}
