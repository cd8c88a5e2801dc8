#include "ui/SongBadge.h"

#include "plugin/PluginProcessor.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    using uitest::pixelIs;

    SongSettings song (double tempo, int tuning, int keyRoot, bool major, bool applied = true)
    {
        SongSettings s;
        s.tempo = tempo;
        s.tuning = tuning;
        s.keyRoot = keyRoot;
        s.keyMajor = major;
        s.applied = applied;
        return s;
    }

    TEST (SongBadgeText, LinesForASong)
    {
        const struct { SongSettings song; const char* tempo; const char* key; const char* tuning; } table[] = {
            { song (120.0, 440, 9, false, false), "Not set", "", "" },
            { song (120.0, 440, 9, false), "120 BPM", "Am", "440 Hz" },
            { song (96.5, 432, 1, true), "96.5 BPM", "C#", "432 Hz" },
            { song (180.0, 440, 0, true), "180 BPM", "C", "440 Hz" },
            { song (99.9, 440, 11, false), "99.9 BPM", "Bm", "440 Hz" },
            { song (50.0, 432, 6, true), "50 BPM", "F#", "432 Hz" },
        };
        for (const auto& row : table)
        {
            const auto lines = SongBadge::linesFor (row.song);
            EXPECT_EQ (lines.tempoText, row.tempo);
            EXPECT_EQ (lines.keyText, row.key);
            EXPECT_EQ (lines.tuningText, row.tuning);
        }
    }

    TEST (SongBadgeText, UpdateReadsTheProcessorsSong)
    {
        BrevantPluginAudioProcessor processor;
        SongBadge badge;
        {
            const juce::ScopedLock lock (processor.stateLock);
            processor.currentSong = SongSettings(); // a new instance with no song for the host process
        }
        updateSongBadge (badge, processor);
        EXPECT_EQ (badge.tempoText, "Not set");
        EXPECT_EQ (badge.keyText, "");
        EXPECT_EQ (badge.tuningText, "");

        processor.applySongSettingsInternal (song (96.5, 432, 1, true));
        updateSongBadge (badge, processor);
        EXPECT_EQ (badge.tempoText, "96.5 BPM");
        EXPECT_EQ (badge.keyText, "C#");
        EXPECT_EQ (badge.tuningText, "432 Hz");
    }

    // Whether a thread of this process sleeps in the kernel (waiting for a
    // lock, say): the state letter of its /proc entry.
    bool threadSleeps (pid_t tid)
    {
        std::ifstream stat ("/proc/self/task/" + std::to_string (tid) + "/stat");
        std::string line;
        if (! std::getline (stat, line))
            return false;
        // The state follows the parenthesised command name.
        const auto close = line.rfind (')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
    }

    // A restore on the host's thread writes the song under stateLock; the
    // badge takes its copy under the same lock, so it waits for the writer.
    TEST (SongBadgeText, SnapshotWaitsForAWriterHoldingTheStateLock)
    {
        BrevantPluginAudioProcessor processor;
        std::atomic<bool> writerHoldsLock { false }, releaseWriter { false };
        std::thread writer ([&] {
            const juce::ScopedLock lock (processor.stateLock);
            writerHoldsLock = true;
            while (! releaseWriter)
                std::this_thread::yield();
            processor.currentSong = song (133.0, 432, 4, true);
        });
        while (! writerHoldsLock)
            std::this_thread::yield();

        std::atomic<bool> snapshotTaken { false };
        std::atomic<pid_t> readerTid { 0 };
        SongSettings snapshot;
        std::thread reader ([&] {
            readerTid = (pid_t) ::syscall (SYS_gettid);
            snapshot = SongBadge::songSnapshotOf (processor);
            snapshotTaken = true;
        });

        // The reader either takes its copy at once (no lock) or comes to
        // sleep on the writer's lock; whatever the machine's load, one of the
        // two happens.
        while (readerTid == 0 || ! (snapshotTaken || threadSleeps (readerTid)))
            std::this_thread::yield();
        EXPECT_FALSE (snapshotTaken);
        releaseWriter = true;
        writer.join();
        reader.join();
        EXPECT_TRUE (snapshot == song (133.0, 432, 4, true));
    }

    TEST (SongBadgeClicks, ClickWithoutDragOnly)
    {
        SongBadge badge;
        badge.setSize (115, 109);
        badge.setVisible (true); // as on the track page
        int clicks = 0;
        badge.onClick = [&clicks] { ++clicks; };

        badge.mouseUp (uitest::mouseAt (badge, { 50.0f, 50.0f }));
        EXPECT_EQ (clicks, 1);
        badge.mouseUp (uitest::mouseAt (badge, { 55.0f, 52.0f }, true, { 50.0f, 50.0f }));
        EXPECT_EQ (clicks, 1);

        // However long the press, a release where it began is a click.
        badge.mouseUp (uitest::releaseAt (badge, { 50.0f, 50.0f }, { 50.0f, 50.0f }, true));
        EXPECT_EQ (clicks, 2);
        // Within the drag distance, but released off the badge.
        badge.mouseUp (uitest::releaseAt (badge, { 116.0f, 50.0f }, { 113.0f, 50.0f }));
        EXPECT_EQ (clicks, 2);
        // Hidden while the button was down.
        badge.setVisible (false);
        badge.mouseUp (uitest::mouseAt (badge, { 50.0f, 50.0f }));
        EXPECT_EQ (clicks, 2);
        badge.setVisible (true);

        badge.onClick = nullptr;
        badge.mouseUp (uitest::mouseAt (badge, { 50.0f, 50.0f }));
        EXPECT_EQ (clicks, 2);
    }

    juce::Image paintBadge (SongBadge& badge, bool hovered)
    {
        return uitest::render (badge.getWidth(), badge.getHeight(), [&] (juce::Graphics& g) { badge.paintWithHover (g, hovered); });
    }

    TEST (SongBadgePaint, BodyShadowOutlineAndHover)
    {
        SongBadge badge;
        badge.setSize (115, 109);
        badge.setLines (SongBadge::linesFor (song (120.0, 440, 9, false)));
        const auto plain = paintBadge (badge, false);
        EXPECT_TRUE (pixelIs (plain, 50, 6, 0xFFFFC925));
        EXPECT_TRUE (pixelIs (plain, 113, 50, 0xFF000000)); // shadow right of the 112-wide body
        EXPECT_TRUE (pixelIs (plain, 1, 50, 0xFF000000));   // outline
        EXPECT_TRUE (uitest::isTransparent (plain, 114, 1));
        EXPECT_TRUE (uitest::isTransparent (plain, 0, 108));
        EXPECT_TRUE (pixelIs (paintBadge (badge, true), 50, 6, 0xFFFFD041));

        // Outside a window the mouse is never over it: paint shows the plain body.
        EXPECT_TRUE (uitest::imagesEqual (uitest::renderComponent (badge), plain));
    }

    TEST (SongBadgePaint, HeadingAndThreeLinesInTheirRows)
    {
        // 115 × 109: text area (4, 9, 104, 88); "SONG" in rows 9 .. 31, the
        // lines in 31 .. 53, 53 .. 75 and 75 .. 97.
        SongBadge badge;
        badge.setSize (115, 109);
        const auto headingOnly = paintBadge (badge, false);
        const auto heading = uitest::differenceBounds (headingOnly, [&] {
            SongBadge empty;
            empty.setSize (115, 109);
            return uitest::render (115, 109, [&] (juce::Graphics& g) {
                // The same card without any text: the badge's own shapes.
                g.setColour (juce::Colours::black);
                g.fillRoundedRectangle (3.0f, 3.0f, 112.0f, 106.0f, 14.0f);
                g.setColour (juce::Colour (0xffffc925));
                g.fillRoundedRectangle (0.0f, 0.0f, 112.0f, 106.0f, 14.0f);
                g.setColour (juce::Colours::black);
                g.drawRoundedRectangle (1.5f, 1.5f, 109.0f, 103.0f, 12.5f, 3.0f);
            });
        }());
        ASSERT_FALSE (heading.isEmpty());
        EXPECT_TRUE (juce::Rectangle<int> (4, 9, 104, 22).contains (heading)) << heading.toString();

        const struct { const char* tempo; const char* key; const char* tuning; juce::Rectangle<int> row; } lines[] = {
            { "Not set", "", "", { 4, 31, 104, 22 } },
            { "", "Am", "", { 4, 53, 104, 22 } },
            { "", "", "440 Hz", { 4, 75, 104, 22 } },
        };
        for (const auto& line : lines)
        {
            badge.setLines ({ line.tempo, line.key, line.tuning });
            const auto ink = uitest::differenceBounds (paintBadge (badge, false), headingOnly);
            ASSERT_FALSE (ink.isEmpty());
            EXPECT_TRUE (line.row.contains (ink)) << ink.toString();
            EXPECT_NEAR (ink.getCentreX(), 4 + 52, 2);
        }
    }

    TEST (SongBadgePaint, TinyAndEmptyBadges)
    {
        for (const int size : { 0, 1, 3, 10, 20 })
        {
            SongBadge badge;
            badge.setSize (size, size);
            badge.setLines (SongBadge::linesFor (song (120.0, 440, 9, false)));
            const auto image = uitest::render (24, 24, [&] (juce::Graphics& g) { badge.paintWithHover (g, false); });
            if (size == 0)
            {
                EXPECT_TRUE (uitest::isEmpty (image));
            }
        }
    }
}
