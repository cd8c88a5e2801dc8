#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <type_traits>

/*  SettingsHandoff: how settings reach the audio thread.

    Who writes what
    - Settings are written outside the audio thread: by an apply on the message
      thread, and by a state restore on whatever thread the host picks. Both may
      happen while the audio thread is inside a block.
    - The audio thread only reads settings, once, at the start of a block.

    The rules every module follows
    1. A module keeps its settings in one trivially copyable struct (plain
       numbers, no strings, no pointers to things a writer may free). A writer
       fills a complete struct and publishes it with publish(); a half-written
       struct is never visible, because publish() fills a slot the audio thread
       cannot be reading and then swaps it in with one atomic exchange.
    2. At the start of a block the audio thread calls pull(). When a newer set
       was published it receives the whole newest set (older ones are skipped)
       and only then changes its live state from it. A block therefore runs
       entirely on the old set or entirely on the new one.
    3. The audio thread never allocates, frees, locks or waits. Live filters keep
       the coefficient objects they were given when the module was built or
       prepared; new values are copied into that existing storage
       (writeCoefficients below), with the same number of values, so the filter
       order never changes and JUCE never reallocates its state. No
       IIR::Coefficients object is created, and no last reference to one is
       dropped, on the audio thread. Buffers and delay lines are sized in
       prepare() to the largest length a setting can ask for; a setting only
       chooses how much of them is used.
    4. prepare() runs while no block is processed, so it may pull and apply the
       newest set itself, at the new sample rate, without waiting for a block.
    5. Single values shared across threads that are not part of a set (meters,
       listen switches, the level bus) are std::atomic.

    How it works
    A triple buffer. Three slots: one the writer fills, one the audio thread
    reads, and one in the middle that holds the newest published set. publish()
    writes its own slot and exchanges it with the middle one, marking it new;
    pull() exchanges its own slot with the middle one only when that is marked
    new. Neither side ever touches the slot the other side owns, and neither
    side waits. Writers (message thread and a restoring host thread) are
    serialised among themselves by a mutex that the audio thread never takes.
*/
template <typename Settings>
class SettingsHandoff
{
    static_assert (std::is_trivially_copyable_v<Settings>,
                   "settings handed to the audio thread must be plain values");

public:
    explicit SettingsHandoff (const Settings& initial = Settings {})
    {
        for (auto& s : slots)
            s = initial;
    }

    SettingsHandoff (const SettingsHandoff&) = delete;
    SettingsHandoff& operator= (const SettingsHandoff&) = delete;

    /** Writer side (never the audio thread): makes a whole set the newest one. */
    void publish (const Settings& settings)
    {
        const std::lock_guard<std::mutex> lock (writerMutex);
        slots[(size_t) writerSlot] = settings;
        const int previous = middle.exchange (writerSlot | newFlag, std::memory_order_acq_rel);
        writerSlot = previous & indexMask;
    }

    /** Audio side: when a set newer than the last one pulled was published,
        copies the newest whole set into destination and returns true;
        otherwise leaves destination alone and returns false. Wait-free. */
    bool pull (Settings& destination) noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & newFlag) == 0)
            return false;

        const int previous = middle.exchange (readerSlot, std::memory_order_acq_rel);
        readerSlot = previous & indexMask;
        destination = slots[(size_t) readerSlot];
        return true;
    }

    /** True while a published set waits for the audio thread. */
    bool hasPending() const noexcept
    {
        return (middle.load (std::memory_order_relaxed) & newFlag) != 0;
    }

private:
    static constexpr int newFlag = 4;
    static constexpr int indexMask = 3;

    std::array<Settings, 3> slots {};
    std::atomic<int> middle { 1 };
    int writerSlot = 0;   // owned by writers, under writerMutex
    int readerSlot = 2;   // owned by the audio thread
    std::mutex writerMutex;
};

/** Copies coefficient values into a live coefficient set without allocating.
    values are in JUCE's order (b0..bN, a0..aN) and are normalised by a0 here.
    The set must already hold the same number of values (same filter order), so
    JUCE neither reallocates the array nor resets the filters' state. */
template <size_t Num>
void writeCoefficients (juce::dsp::IIR::Coefficients<float>& destination,
                        const std::array<float, Num>& values) noexcept
{
    static_assert (Num % 2 == 0, "coefficients come as b and a halves");
    constexpr size_t a0Index = Num / 2;
    jassert ((size_t) destination.coefficients.size() == Num - 1);

    if ((size_t) destination.coefficients.size() != Num - 1)
        return;

    const float a0 = values[a0Index];
    const float a0Inv = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    float* raw = destination.getRawCoefficients();

    for (size_t i = 0, j = 0; i < Num; ++i)
        if (i != a0Index)
            raw[j++] = values[i] * a0Inv;
}
