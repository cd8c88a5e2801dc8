/*
 * Exercises a set of static atomics that the whole process shares: their start values, the helper
 * that restores them, and access from several threads. Two parallel tables pair each member's
 * address with its start value, so one loop can check or overwrite the set. The values outlive a
 * single test, so tests that change them also call the reset helper, and the true start-up state
 * is checked in a separate process.
 */
#include "dsp/PluginCommunicationBus.h"

#include "support/BusReset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Entry i belongs to startValues[i]. A new member needs an entry at the same position in both
// tables, because the check loops over this table's size and indexes the other with it.
std::atomic<float>* allMembers[] = {
    &PluginCommunicationBus::vocalEnvelope,     &PluginCommunicationBus::snareEnvelope,
    &PluginCommunicationBus::drumBusEnvelope,   &PluginCommunicationBus::instBusEnvelope,
    &PluginCommunicationBus::melodyBusEnvelope, &PluginCommunicationBus::vocalThreshold,
    &PluginCommunicationBus::drumBusThreshold,  &PluginCommunicationBus::instBusThreshold,
    &PluginCommunicationBus::melodyBusThreshold, &PluginCommunicationBus::snareDuckFreq,
};
const float startValues[] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -20.0f, -20.0f, -20.0f, -20.0f, 5000.0f };

bool busHoldsStartValues()
{
    for (size_t i = 0; i < std::size (allMembers); ++i)
        if (allMembers[i]->load() != startValues[i])
            return false;
    return true;
}
} // namespace

TEST (PluginCommunicationBusDeathTest, AFreshProcessStartsWithTheDocumentedValues)
{
    // Run in a freshly started copy of this test binary, so no other test in
    // this process can have touched the bus yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The child process reports its result through its exit code, 0 for a match, because an
    // expectation failing there would not reach this process.
    EXPECT_EXIT (std::exit (busHoldsStartValues() ? 0 : 1), testing::ExitedWithCode (0), "");
}

TEST (PluginCommunicationBus, ResetRestoresTheStartValues)
{
    // 123 differs from every start value, so a member that the reset misses is caught.
    for (auto* m : allMembers)
        m->store (123.0f);
    resetPluginCommunicationBus();
    EXPECT_TRUE (busHoldsStartValues());
}

TEST (PluginCommunicationBus, ValuesAreSharedByEveryoneInTheProcess)
{
    resetPluginCommunicationBus();

    // A writer on one thread, a reader on another: both see the one set.
    std::thread writer ([] {
        PluginCommunicationBus::vocalEnvelope.exchange (0.75f);
        PluginCommunicationBus::vocalThreshold.exchange (-12.5f);
        PluginCommunicationBus::snareDuckFreq.exchange (5473.0f);
    });
    // Joining before the reader starts orders the writes ahead of the reads, so the reader must
    // see the new values.
    writer.join();

    float seen[3] {};
    std::thread reader ([&seen] {
        seen[0] = PluginCommunicationBus::vocalEnvelope.load();
        seen[1] = PluginCommunicationBus::vocalThreshold.load();
        seen[2] = PluginCommunicationBus::snareDuckFreq.load();
    });
    reader.join();

    EXPECT_EQ (seen[0], 0.75f);
    EXPECT_EQ (seen[1], -12.5f);
    EXPECT_EQ (seen[2], 5473.0f);
    // Members are independent of each other.
    EXPECT_EQ (PluginCommunicationBus::melodyBusEnvelope.load(), 0.0f);
    EXPECT_EQ (PluginCommunicationBus::drumBusThreshold.load(), -20.0f);
}

TEST (PluginCommunicationBus, ConcurrentReadersOnlyEverSeeWholePublishedValues)
{
    resetPluginCommunicationBus();
    std::atomic<bool> done { false };
    std::atomic<int> strangeReads { 0 };

    std::thread writerA ([&done] {
        while (! done.load())
            PluginCommunicationBus::instBusEnvelope.exchange (0.25f);
    });
    std::thread writerB ([&done] {
        while (! done.load())
            PluginCommunicationBus::instBusEnvelope.exchange (0.5f);
    });
    // The reader sets the length of the run: after 200000 loads it raises done, which ends both
    // writer loops. 0 is accepted as well, since it may read before the first write.
    std::thread reader ([&] {
        for (int i = 0; i < 200000; ++i)
        {
            const float v = PluginCommunicationBus::instBusEnvelope.load();
            if (v != 0.0f && v != 0.25f && v != 0.5f)
                ++strangeReads;
        }
        done.store (true);
    });

    reader.join();
    writerA.join();
    writerB.join();
    EXPECT_EQ (strangeReads.load(), 0);
    // The writers leave 0.25 or 0.5 behind, which a later test would otherwise inherit.
    resetPluginCommunicationBus();
}
