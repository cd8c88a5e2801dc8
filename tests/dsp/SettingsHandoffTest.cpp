/*
 * Exercises two ways of changing settings while audio runs: a handoff that carries the newest
 * published set to a reader, and writeCoefficients, which refills a filter's existing coefficient
 * storage. Each generation number determines a whole Settings value, so the reader can tell a
 * complete set from a mixture of two. Allocation scopes opened after setup check that the pulling,
 * writing and filtering steps leave the heap alone.
 */
#include "dsp/SettingsHandoff.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
struct Settings
{
    int generation = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    double e = 0.0;
};

// Generation 3, for example, gives 3, 6, 9, -3 and 1.5.
Settings settingsFor (int generation)
{
    const float g = (float) generation;
    return { generation, g, g * 2.0f, g * 3.0f, -g, g * 0.5 };
}

// Exact comparison works because the same float arithmetic is repeated here, so a large generation
// rounds the same way on both sides.
bool isWhole (const Settings& s)
{
    const float g = (float) s.generation;
    return s.a == g && s.b == g * 2.0f && s.c == g * 3.0f && s.d == -g && s.e == g * 0.5;
}
} // namespace

TEST (SettingsHandoff, NothingToPullUntilSomethingIsPublished)
{
    SettingsHandoff<Settings> handoff (settingsFor (0));
    // 99 is a marker: it survives only if a pull with nothing pending leaves its argument alone.
    // The set given to the constructor does not count as pending.
    Settings live = settingsFor (99);
    EXPECT_FALSE (handoff.hasPending());
    EXPECT_FALSE (handoff.pull (live));
    EXPECT_EQ (live.generation, 99);
}

TEST (SettingsHandoff, PullDeliversTheNewestSetOnce)
{
    SettingsHandoff<Settings> handoff;
    handoff.publish (settingsFor (1));
    handoff.publish (settingsFor (2));
    handoff.publish (settingsFor (3));
    EXPECT_TRUE (handoff.hasPending());

    Settings live;
    ASSERT_TRUE (handoff.pull (live));
    EXPECT_EQ (live.generation, 3);
    EXPECT_TRUE (isWhole (live));
    EXPECT_FALSE (handoff.hasPending());
    EXPECT_FALSE (handoff.pull (live));

    handoff.publish (settingsFor (4));
    ASSERT_TRUE (handoff.pull (live));
    EXPECT_EQ (live.generation, 4);

    // Alternating many times cycles through every slot.
    for (int g = 5; g < 50; ++g)
    {
        handoff.publish (settingsFor (g));
        ASSERT_TRUE (handoff.pull (live));
        ASSERT_EQ (live.generation, g);
        ASSERT_TRUE (isWhole (live));
    }
}

TEST (SettingsHandoff, PullingAllocatesAndFreesNothing)
{
    SettingsHandoff<Settings> handoff;
    // Published before the scope opens, so only the pulls are counted, one that delivers and one
    // that finds nothing.
    handoff.publish (settingsFor (1));
    Settings live;

    const AllocationCounter::Scope scope;
    EXPECT_TRUE (handoff.pull (live));
    EXPECT_FALSE (handoff.pull (live));
    EXPECT_EQ (scope.count(), 0);
    EXPECT_EQ (scope.frees(), 0);
}

TEST (SettingsHandoff, ReaderNeverSeesAHalfWrittenSetWhileTwoWritersPublish)
{
    SettingsHandoff<Settings> handoff;
    std::atomic<bool> done { false };
    std::atomic<int> nextGeneration { 1 };

    // fetch_add gives every set its own generation, but two writers may publish out of numerical
    // order, so the reader checks wholeness and not rising numbers.
    auto writer = [&] {
        while (! done.load())
            handoff.publish (settingsFor (nextGeneration.fetch_add (1)));
    };
    std::thread messageThread (writer);
    std::thread restoringThread (writer);

    // Torn sets are counted and judged after the joins. A failed ASSERT in the loop would return
    // while the threads are still joinable, and destroying them then ends the process.
    int torn = 0, pulled = 0;
    Settings live;
    // The time limit keeps a slow machine from hanging here, which is why the later check asks for
    // more than zero pulls and not 20000.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (pulled < 20000 && std::chrono::steady_clock::now() < giveUp)
    {
        if (handoff.pull (live))
        {
            ++pulled;
            if (! isWhole (live))
                ++torn;
        }
    }
    // Must come before the joins, since the writers loop until they see it.
    done.store (true);
    messageThread.join();
    restoringThread.join();

    EXPECT_EQ (torn, 0);
    EXPECT_GT (pulled, 0);

    // After the writers stop, the last published set is the one that arrives.
    handoff.publish (settingsFor (123456));
    ASSERT_TRUE (handoff.pull (live));
    EXPECT_EQ (live.generation, 123456);
}

TEST (WriteCoefficients, CopiesNormalisedValuesIntoTheExistingSet)
{
    // The default set already holds five values and the four-argument one three, so each has the
    // size its later write needs.
    juce::dsp::IIR::Coefficients<float>::Ptr second (new juce::dsp::IIR::Coefficients<float>());
    juce::dsp::IIR::Coefficients<float>::Ptr first (new juce::dsp::IIR::Coefficients<float> (0.0f, 0.0f, 0.0f, 0.0f));
    const float* secondStorage = second->getRawCoefficients();
    const float* firstStorage = first->getRawCoefficients();

    const AllocationCounter::Scope scope;
    // The fourth value is the divisor for the others and is not stored: 2, 4, 6, 1 and 0.5 over 2
    // give 1, 2, 3, 0.5 and 0.25. In the four-value form the third plays that part, so 1, 3 and -2
    // over 4 give 0.25, 0.75 and -0.5.
    writeCoefficients (*second, std::array<float, 6> { 2.0f, 4.0f, 6.0f, 2.0f, 1.0f, 0.5f });
    writeCoefficients (*first, std::array<float, 4> { 1.0f, 3.0f, 4.0f, -2.0f });
    EXPECT_EQ (scope.count(), 0);
    EXPECT_EQ (scope.frees(), 0);

    EXPECT_EQ (second->getRawCoefficients(), secondStorage);
    EXPECT_EQ (first->getRawCoefficients(), firstStorage);
    EXPECT_EQ (second->getFilterOrder(), 2u);
    EXPECT_EQ (first->getFilterOrder(), 1u);

    const float expectedSecond[] = { 1.0f, 2.0f, 3.0f, 0.5f, 0.25f };
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (second->coefficients[i], expectedSecond[i]);
    const float expectedFirst[] = { 0.25f, 0.75f, -0.5f };
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (first->coefficients[i], expectedFirst[i]);
}

TEST (WriteCoefficients, LiveFilterKeepsItsStateAndNeverReallocates)
{
    // A prepared filter whose coefficients are rewritten between blocks must
    // neither allocate nor reset, from the first block on.
    juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>> filter;
    // The order must be right before prepare. A filter whose coefficients change order resets and
    // resizes its state on the next process call, which would allocate in the first block.
    filter.state = new juce::dsp::IIR::Coefficients<float> (0.0f, 0.0f, 0.0f, 0.0f);
    filter.prepare ({ 48000.0, 64, 2 });

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    const AllocationCounter::Scope scope;
    for (int block = 0; block < 4; ++block)
    {
        writeCoefficients (*filter.state, std::array<float, 4> { 0.1f, 0.1f, 1.1f, -0.9f });
        juce::dsp::AudioBlock<float> audio (buffer);
        filter.process (juce::dsp::ProcessContextReplacing<float> (audio));
    }
    EXPECT_EQ (scope.count(), 0);
    EXPECT_EQ (scope.frees(), 0);
}
