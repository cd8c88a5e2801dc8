#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Keeps the compiler from proving an allocation unused and removing it.
void* volatile sink = nullptr;
} // namespace

TEST (AllocationCounter, CountsNewAndMallocOnThisThread)
{
    const AllocationCounter::Scope scope;
    EXPECT_EQ (scope.count(), 0);

    auto* p = new int (5);
    sink = p;
    EXPECT_EQ (scope.count(), 1);
    delete p;
    EXPECT_EQ (scope.frees(), 1);

    void* m = std::malloc (100);
    sink = m;
    m = std::realloc (m, 100000);
    sink = m;
    std::free (m);
    void* c = std::calloc (4, 8);
    sink = c;
    std::free (c);
    EXPECT_EQ (scope.count(), 4);
    // A growing realloc may also count the block it gives back as freed.
    EXPECT_GE (scope.frees(), 3);
    EXPECT_LE (scope.frees(), 4);
}

TEST (AllocationCounter, CountsContainersAndJuceHeapBlocks)
{
    const AllocationCounter::Scope scope;
    {
        std::vector<float> v;
        v.reserve (1024);
        sink = v.data();
    }
    EXPECT_EQ (scope.count(), 1);

    {
        juce::HeapBlock<float> block;
        block.malloc (64);   // HeapBlock goes straight to std::malloc
        sink = block.get();
    }
    EXPECT_EQ (scope.count(), 2);

    {
        auto aligned = std::make_unique<std::aligned_storage_t<64, 64>[]> (4);
        struct alignas (128) Wide { float x[32]; };
        auto wide = std::make_unique<Wide>();
        sink = wide.get();
    }
    EXPECT_GE (scope.count(), 4);
    EXPECT_EQ (scope.frees(), scope.count());
}

TEST (AllocationCounter, IgnoresOtherThreads)
{
    const AllocationCounter::Scope scope;
    std::int64_t countedThere = 0;

    // The thread object itself allocates on this thread; measure only the body.
    auto worker = std::make_unique<std::thread> ([&countedThere] {
        const AllocationCounter::Scope inner;
        for (int i = 0; i < 10; ++i)
        {
            auto* p = new double[16];
            sink = p;
            delete[] p;
        }
        countedThere = inner.count();
    });
    const auto beforeJoin = scope.count();
    worker->join();

    EXPECT_EQ (countedThere, 10);
    EXPECT_EQ (scope.count(), beforeJoin);
}

TEST (AllocationCounter, CatchesAFilterWhoseOrderChangesOnItsFirstBlock)
{
    // A default coefficient set is second order; writing a first-order design
    // into it after prepare makes JUCE's filter reallocate its state on the
    // next block. The counter must see that, since it would be the audio thread.
    juce::dsp::IIR::Filter<float> filter;
    filter.coefficients = new juce::dsp::IIR::Coefficients<float>();
    filter.prepare ({ 48000.0, 64, 1 });
    *filter.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (48000.0, 1000.0f);

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);

    const AllocationCounter::Scope scope;
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_GE (scope.count(), 1);
}
