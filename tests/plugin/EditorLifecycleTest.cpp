// What a host does to an editor over a session, compressed: open it, let it
// run its timers and meters for a moment, close it, and again, on a processor
// whose audio thread never stops, with the processor on every kind of start
// page in turn. Built under AddressSanitizer and ThreadSanitizer too (see
// scripts/test.sh): a leak, a use after free of a queued call or an
// unsynchronised read of what the audio thread writes fails the run there.

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace juce
{
    // The framework's dispatcher for one queued message; tests run no message
    // loop of their own.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    void pumpMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    // Runs the message queue for a while of wall time, so timers fire.
    void runMessagesFor (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end)
        {
            pumpMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        pumpMessages();
    }

    class BlocksOnAnotherThread
    {
    public:
        explicit BlocksOnAnotherThread (BrevantPluginAudioProcessor& p) : processor (p)
        {
            thread = std::thread ([this]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                int offset = 0;
                while (! stop.load())
                {
                    fillTestSignal (buffer, offset);
                    offset += buffer.getNumSamples();
                    processor.processBlock (buffer, midi);
                    blocks.fetch_add (1);
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                }
            });
        }

        ~BlocksOnAnotherThread()
        {
            stop.store (true);
            thread.join();
        }

        std::atomic<long> blocks { 0 };

    private:
        BrevantPluginAudioProcessor& processor;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    // Where an editor opened on the processor starts: nothing set, a song
    // without a track, or a song with a strip, the master or a room.
    struct StartPoint
    {
        const char* name;
        bool withSong;
        const char* trackType;
    };

    const StartPoint startPoints[] = {
        { "fresh", false, "" },
        { "song without a track", true, "" },
        { "Kick", true, "Kick" },
        { "Master", true, "Master" },
        { "Vocal Room", true, "Vocal Room" },
        { "Vocal", true, "Vocal" },
    };

    void setUp (BrevantPluginAudioProcessor& p, const StartPoint& start)
    {
        if (! start.withSong)
            return;
        SongSettings song;
        song.tempo = 97.5;
        song.tuning = 432;
        song.keyRoot = 10;
        p.applySongSettingsInternal (song);
        juce::String report;
        {
            const juce::ScopedLock sl (p.stateLock);
            report = p.mixplanRawText;
        }
        p.setLastMixplanData (report, start.trackType);
    }
}

TEST (EditorLifecycle, OpeningAndClosingOnALiveProcessorLeavesItAsItWas)
{
    SessionSongGuard sessionGuard;
    for (const auto& start : startPoints)
    {
        SCOPED_TRACE (start.name);
        BrevantPluginAudioProcessor p;
        p.setPlayConfigDetails (2, 2, 48000.0, 256);
        p.prepareToPlay (48000.0, 256);
        setUp (p, start);

        BlocksOnAnotherThread audio (p);

        for (int round = 0; round < 4; ++round)
        {
            const auto before = saveState (p);

            auto* editor = p.createEditorIfNeeded();
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr);
            EXPECT_EQ (p.getActiveEditor(), editor);
            EXPECT_GT (editor->getWidth(), 0);
            EXPECT_GT (editor->getHeight(), 0);

            // No window: the real-window test covers the editor on screen,
            // this one what outlives or races with it.
            editor->setVisible (true);

            // Long enough for the meters (33 ms) and the master's spectrum
            // (100 ms) to poll what the audio thread publishes; once closed at
            // once, with what the editor posted at construction still queued.
            if (round != 1)
                runMessagesFor (std::chrono::milliseconds (round == 0 ? 150 : 40));

            delete editor;
            // Whatever the editor queued before it went runs against nothing.
            pumpMessages();

            EXPECT_EQ (p.getActiveEditor(), nullptr);
            EXPECT_EQ (saveState (p), before) << "round " << round;
        }

        EXPECT_GT (audio.blocks.load(), 0);
    }
}
