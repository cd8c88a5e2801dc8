#pragma once

// Reading a FIFO without hanging the test when the reader under test blocks.
// A blocking open of a FIFO waits for a writer; should the code under test
// ever do that again, the test would freeze the way a host did. The read runs
// on its own thread; when it has not finished by a generous deadline the
// helper becomes the missing writer for a moment (opens the FIFO's write end
// and closes it again), which lets the read go on to end-of-file and finish.
// The outcome records that the read blocked, so the test fails with a clear
// expectation instead of hanging. A read that does not block never waits for
// the deadline.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

template <typename Value>
struct FifoReadOutcome
{
    bool blocked;
    Value value;
};

// Makes a FIFO of that name in the folder; the test fails when it cannot.
inline juce::File makeFifo (const juce::File& folder, const char* name)
{
    const auto fifo = folder.getChildFile (name);
    EXPECT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0) << "mkfifo " << name;
    return fifo;
}

template <typename Read>
auto readBesideFifo (const juce::File& fifo, Read read) -> FifoReadOutcome<decltype (read())>
{
    using namespace std::chrono_literals;

    auto future = std::async (std::launch::async, std::move (read));
    const bool blocked = future.wait_for (30s) != std::future_status::ready;

    // Set a blocked read free: while our write end is open, its open returns;
    // once we close it, its reads see end-of-file.
    for (int attempt = 0; blocked && future.wait_for (100ms) != std::future_status::ready; ++attempt)
    {
        if (attempt == 600)
        {
            ADD_FAILURE() << "the read of the FIFO blocks and cannot be set free";
            std::abort(); // better than a test that never ends
        }

        const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close (fd);
    }

    return { blocked, future.get() };
}
