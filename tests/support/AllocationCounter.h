#pragma once

#include <cstdint>

/** Counts heap allocations and frees made on the calling thread.

    Every malloc-family call (malloc, calloc, realloc, aligned allocations) is
    counted, and with it every operator new, which allocates through them; JUCE's
    HeapBlock and Array use malloc directly, so they are caught too. Other
    threads' allocations are never counted.

    Usage:
        AllocationCounter::Scope scope;
        module.process (buffer);
        EXPECT_EQ (scope.count(), 0);
        EXPECT_EQ (scope.frees(), 0);

    Works in every test binary that uses it, and under AddressSanitizer or
    ThreadSanitizer (through the sanitizer's allocation hooks). */
class AllocationCounter
{
public:
    /** Allocations made on this thread since the program started. */
    static std::int64_t allocationsOnThisThread() noexcept;

    /** Frees of non-null pointers made on this thread since the program started. */
    static std::int64_t freesOnThisThread() noexcept;

    class Scope
    {
    public:
        Scope() noexcept;

        /** Allocations on this thread since the scope was created. */
        std::int64_t count() const noexcept;

        /** Frees on this thread since the scope was created. */
        std::int64_t frees() const noexcept;

    private:
        std::int64_t startAllocations;
        std::int64_t startFrees;
    };
};
