// Every strip kind, every stage switched on, at the rates and block sizes a
// host may use, with signals that break careless DSP: the output stays finite
// and processing never touches the heap.

#include "dsp/ChannelStripDsp.h"
#include "support/AllocationCounter.h"
#include "support/BusReset.h"
#include "support/StripTestSetup.h"
#include "support/StripTestSignals.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace StripTestSetup;
using namespace StripTestSignals;

namespace
{
// A new kind needs a case in both switches below and an entry in the inputs array of the first
// test, or no strip is ever run with it.
enum class Input { silence, noise, dc, denormal };

const char* nameOf (Input input)
{
    switch (input)
    {
        case Input::silence:  return "silence";
        case Input::noise:    return "full-scale noise";
        case Input::dc:       return "DC";
        case Input::denormal: return "denormal";
    }

    return "";
}

void fill (juce::AudioBuffer<float>& block, Input input, juce::Random& random)
{
    switch (input)
    {
        case Input::silence:  block.clear(); break;
        case Input::noise:    fillNoise (block, random, 1.0f); break;
        case Input::dc:       fillConstant (block, 0.9f); break;
        case Input::denormal:
            // Seven times the smallest subnormal float is still far below the normal range, so
            // sample 0 is +7 steps, sample 1 is -7 and so on. On a thread that flushes denormals,
            // the product would already be zero here.
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * 7.0f);
            break;
    }
}
} // namespace

TEST (ChannelStripRobustness, EveryStripRateBlockSizeAndInput)
{
    constexpr int preparedBlock = 4096;
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    // The last size is larger than the strip was prepared for.
    const int blockSizes[] = { 1, 7, 64, 512, 4096, 5000 };
    const Input inputs[] = { Input::silence, Input::noise, Input::dc, Input::denormal };

    TestProcessor processor;
    const auto whole = report();
    // One seeded generator serves all combinations, so the noise a strip gets depends on what ran
    // before it; the run as a whole repeats exactly.
    juce::Random random (99);

    for (const auto& row : getAllChannelStripTypes())
    {
        ChannelStripDsp strip (row, processor.parameters);
        // Settings go in once, before the first prepare, and must carry through the prepare at
        // each later rate. The strip gets only its narrowed part of the report, the room send the
        // whole.
        strip.applyMixplanData (narrowedFor (whole, row));
        strip.applyRoomMixplanData (whole);
        // The processor is shared by all rows, so the knobs set for the previous strip are cleared
        // before this one's stages are switched on.
        resetKnobs (processor.parameters);
        turnEverythingOn (processor.parameters, row);

        for (auto rate : rates)
        {
            // The bus is static and outlives each strip. Reset it first, as a reset after the two
            // stores would wipe them.
            resetPluginCommunicationBus();
            // Other strips' values on the bus, so ducking runs too.
            PluginCommunicationBus::vocalEnvelope.store (0.5f);
            PluginCommunicationBus::snareEnvelope.store (0.8f);
            strip.prepare (spec (rate, preparedBlock, 2));

            for (auto input : inputs)
            {
                for (auto size : blockSizes)
                {
                    SCOPED_TRACE (testing::Message() << row.id << " at " << rate << " Hz, blocks of " << size
                                                     << ", " << nameOf (input));
                    juce::AudioBuffer<float> block (2, size);
                    // Small blocks run for about 2400 samples, larger ones at least three times:
                    // size 7 gives 342 blocks, 512 gives 4, and 4096 divides to 0 and is raised to
                    // 3.
                    const auto blocks = std::max (3, 2400 / size);
                    std::int64_t allocations = 0, frees = 0;
                    bool finite = true;
                    float largest = 0.0f;

                    for (int b = 0; b < blocks; ++b)
                    {
                        // The strip processes in place, so without a refill the next pass would be
                        // fed its own output.
                        fill (block, input, random);
                        {
                            // Opened after the fill and closed before the checks, so only process
                            // is counted.
                            AllocationCounter::Scope scope;
                            strip.process (block);
                            allocations += scope.count();
                            frees += scope.frees();
                        }
                        finite = finite && allFinite (block);
                        // A NaN peak compares false and leaves the old maximum standing, so this
                        // limit can't replace the finite check.
                        largest = std::max (largest, peak (block));
                    }

                    // Checked once per combination, since a check in the loop could report the
                    // same failure up to 2400 times.
                    EXPECT_TRUE (finite);
                    EXPECT_EQ (allocations, 0);
                    EXPECT_EQ (frees, 0);
                    // 100 is 40 dB above full scale, which catches a runaway that is still finite.
                    EXPECT_LT (largest, 100.0f);
                }
            }

            // Every listen mode, with a smaller last block.
            for (int index : { -1, 0, 1, 2, 5, -2 })
            {
                strip.listenIndex = index;
                juce::AudioBuffer<float> block (2, 333);
                fill (block, Input::noise, random);
                AllocationCounter::Scope scope;
                strip.process (block);
                EXPECT_EQ (scope.count(), 0) << row.id << " listening " << index;
                EXPECT_TRUE (allFinite (block)) << row.id << " listening " << index;
            }
        }
    }
}

// Settings handed over while playing: the next block takes them whole, and
// taking them allocates nothing on the audio thread.
TEST (ChannelStripRobustness, ApplyingWhilePlayingNeverAllocatesOnTheAudioSide)
{
    TestProcessor processor;
    const MixplanData songs[] = { report (120.0, 440, 9, false), report (174.0, 440, 1, false), report (90.0, 432, 7, true) };

    for (const auto& row : getAllChannelStripTypes())
    {
        ChannelStripDsp strip (row, processor.parameters);
        resetKnobs (processor.parameters);
        turnEverythingOn (processor.parameters, row);
        strip.prepare (spec (48000.0, 512, 2));
        juce::Random random (5);

        for (const auto& song : songs)
        {
            // Applying may allocate, so it stays outside the scope; the counted block is the first
            // one after the handover.
            strip.applyMixplanData (narrowedFor (song, row));
            strip.applyRoomMixplanData (song);
            juce::AudioBuffer<float> block (2, 512);
            fillNoise (block, random, 0.5f);
            AllocationCounter::Scope scope;
            strip.process (block);
            EXPECT_EQ (scope.count(), 0) << row.id;
            // Releasing the replaced settings inside process would show up here, even with no
            // allocation.
            EXPECT_EQ (scope.frees(), 0) << row.id;
            EXPECT_TRUE (allFinite (block)) << row.id;
        }
    }
}

// A crafted report (numbers no generator writes) must not make a strip unstable.
TEST (ChannelStripRobustness, HostileReportValues)
{
    TestProcessor processor;
    // 1e30 fits in a float and arrives as a real number, while 1e999 overflows even a double.
    // 30000 lies above the 22050 Hz Nyquist limit of the 44100 Hz rate used below.
    const char* values[] = { "0", "-1", "1e30", "-1e30", "nan", "inf", "1e999", "abc", "30000", "0.0001" };

    for (const auto& row : getAllChannelStripTypes())
    {
        for (const auto* value : values)
        {
            MixplanData data;

            // Gives every key of the matching track type the same value. If no name matches, the
            // report stays empty and the strip runs on its defaults.
            for (const auto& type : getAllTrackTypes())
                if (type.name == row.name)
                    for (const auto& key : type.keys)
                        data[key] = value;

            // A new strip for each value keeps one value's filter and delay state out of the next
            // run.
            ChannelStripDsp strip (row, processor.parameters);
            resetKnobs (processor.parameters);
            turnEverythingOn (processor.parameters, row);
            strip.applyMixplanData (data);
            strip.prepare (spec (44100.0, 256, 2));
            juce::Random random (3);
            juce::AudioBuffer<float> block (2, 256);
            bool finite = true;

            // 40 blocks of 256 are 10240 samples, about 232 ms, which gives an unstable feedback
            // path time to grow.
            for (int b = 0; b < 40; ++b)
            {
                fillNoise (block, random, 1.0f);
                strip.process (block);
                finite = finite && allFinite (block);
            }

            EXPECT_TRUE (finite) << row.id << " with every value " << value;
        }
    }
}

// Reports applied on two other threads (an editor and a host restoring state)
// while blocks run: every block sees one whole settings set, so the output
// stays finite and bounded throughout.
TEST (ChannelStripRobustness, ApplyingFromAnotherThreadWhileProcessing)
{
    TestProcessor processor;
    const MixplanData songs[] = { report (120.0, 440, 9, false), report (180.0, 440, 1, false), report (50.0, 432, 7, true) };

    for (const auto* id : { "vocal", "snare", "melodyBus" })
    {
        const auto row = stripRow (id);
        ChannelStripDsp strip (row, processor.parameters);
        resetKnobs (processor.parameters);
        turnEverythingOn (processor.parameters, row);
        // Prepared before the threads start, so only applying overlaps with process.
        strip.prepare (spec (48000.0, 128, 2));
        std::atomic<bool> done { false };

        // Captures the strip, row and flag by reference, so both threads must end before this loop
        // pass does.
        auto writing = [&] (int first)
        {
            for (int i = first; ! done.load(); ++i)
            {
                const auto& song = songs[i % 3];
                strip.applyMixplanData (narrowedFor (song, row));
                strip.applyRoomMixplanData (song);
            }
        };
        // The different starting songs keep the two writers from simply handing over the same
        // sequence in step.
        std::thread editor (writing, 0), restore (writing, 1);

        juce::Random random (8);
        juce::AudioBuffer<float> block (2, 128);
        bool finite = true;
        float largest = 0.0f;

        // 3000 blocks of 128 are 8 seconds of audio at 48 kHz, run as fast as the machine allows.
        for (int b = 0; b < 3000; ++b)
        {
            fillNoise (block, random, 0.5f);
            strip.process (block);
            finite = finite && allFinite (block);
            largest = std::max (largest, peak (block));
        }

        // Must come before the joins, as the writers loop until they see it.
        done.store (true);
        editor.join();
        restore.join();
        EXPECT_TRUE (finite) << id;
        EXPECT_LT (largest, 50.0f) << id;
    }
}
