#pragma once

#include "dsp/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

// Suggests the song's key from the instance's mono input.
//
// The input is cut into consecutive, non-overlapping blocks of 8192 samples.
// Each block with enough energy is windowed and transformed; its spectrum
// between 40 Hz and 2 kHz is folded into twelve leaky pitch-class sums, which
// are correlated with the major and minor key profiles in all transpositions.
// The reported key is the one that won most often among the recent estimates.
//
// Threads: pushSample (and the analysis it triggers) runs on the audio thread
// and never allocates, locks or waits. The message thread reads hasSignal,
// blockCount and detectedKey and may call reset at any time; the audio thread
// honours the reset before its next analysis, so an analysis never sees a
// half-cleared state, while the displayed members are cleared at once.
class KeyFinder
{
public:
    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder;     // 8192
    static constexpr int historySize = 7;
    static constexpr int estimatesStartAtBlock = 54;  // first estimate on this block with signal
    static constexpr float signalThreshold = 1.0e-6f; // mean square at or below: no signal

    // The most recent key estimates, oldest first. A fixed ring, so that adding
    // an estimate on the audio thread never allocates.
    class History
    {
    public:
        void clear() noexcept { count = 0; start = 0; }

        // Appends an estimate; once full, the oldest one is dropped.
        void push (int key) noexcept
        {
            if (count < historySize)
            {
                entries[(size_t) ((start + count) % historySize)] = key;
                ++count;
            }
            else
            {
                entries[(size_t) start] = key;
                start = (start + 1) % historySize;
            }
        }

        int size() const noexcept { return count; }
        int operator[] (int index) const noexcept { return entries[(size_t) ((start + index) % historySize)]; }

        // The key (0..23) that occurs most often; equal counts go to the lowest
        // key number. Entries of -1 do not vote; -1 when no entry is a key.
        int vote() const noexcept
        {
            std::array<int, 24> votes {};

            for (int i = 0; i < count; ++i)
            {
                const int key = (*this)[i];
                if (key >= 0 && key < 24)
                    ++votes[(size_t) key];
            }

            int best = -1;
            int bestVotes = 0;

            for (int key = 0; key < 24; ++key)
            {
                if (votes[(size_t) key] > bestVotes)
                {
                    best = key;
                    bestVotes = votes[(size_t) key];
                }
            }

            return best;
        }

    private:
        std::array<int, historySize> entries {};
        int start = 0;
        int count = 0;
    };

    KeyFinder();
    ~KeyFinder();

    KeyFinder (const KeyFinder&) = delete;
    KeyFinder& operator= (const KeyFinder&) = delete;

    // Not while audio is being processed.
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        std::fill (fifo.begin(), fifo.end(), 0.0f);
        fifoIndex = 0;
        sumOfSquares = 0.0f;
        updateBinTables();
    }

    // Any thread. The displayed state is cleared here at once; the analysis
    // state is cleared by the audio thread before its next analysis. A block
    // being collected is kept.
    void reset() noexcept
    {
        resetRequested.store (true);
        hasSignal.exchange (false);
        detectedKey.exchange (-1);
        blockCount.store (0);
    }

    // Audio thread.
    void pushSample (float x) noexcept
    {
        fifo[(size_t) fifoIndex] = x;
        sumOfSquares += x * x;

        if (++fifoIndex >= fftSize)
        {
            processFFTBlock();
            fifoIndex = 0;
            sumOfSquares = 0.0f;
        }
    }

    // Audio thread: the channel mean of every sample of a block, pushed in
    // order (the sum of the channels divided by their number; a single channel
    // as it is; silence without channels). The same as one pushSample per
    // sample, without the call per sample.
    void pushBlock (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Audio thread; called by pushSample when a block is complete.
    void processFFTBlock() noexcept;

    // "C Major" .. "B Minor", or an en dash while there is no result yet.
    juce::String getDetectedKeyName() const;

    // The leaky pitch-class sums, index 0 = C. Owned by the audio thread: read
    // them only while no audio is being processed.
    const std::array<float, 12>& getChroma() const noexcept { return chroma; }

    // The best-matching key for a chroma vector: 0..11 major, 12..23 minor
    // (root = key - 12), -1 when the vector is (nearly) empty. Equal
    // correlations go to the earlier candidate in the order C major, C minor,
    // C# major, C# minor, ...
    static int estimateKey (const std::array<float, 12>& chroma) noexcept;

    // Pearson correlation of a chroma vector with the profile of one key.
    static float keyCorrelation (const std::array<float, 12>& chroma, int key) noexcept;

    // Read by the editor.
    std::atomic<int> detectedKey { -1 };  // -1 none, 0..11 major, 12..23 minor
    std::atomic<bool> hasSignal { false };
    std::atomic<int> blockCount { 0 };    // blocks with signal analysed since the last reset

private:
    void analyseBlock() noexcept;
    void clearAnalysis() noexcept;
    void updateBinTables() noexcept;
    void transform() noexcept;

    RealFft fft { fftOrder };   // takes the windowed block, leaves bin j at fft.output()[j]
    std::vector<float> fifo;
    std::vector<float> window;
    int fifoIndex = 0;
    // The energy gate's sum of squares over the block being collected, added
    // up in index order as the samples arrive (the same sum the gate defines).
    float sumOfSquares = 0.0f;
    int analysedBlocks = 0;  // the audio thread's own count, mirrored into blockCount
    double sampleRate = 44100.0;
    std::array<float, 12> chroma {};
    History keyHistory;
    std::atomic<bool> resetRequested { false };

    // Per bin below the mirror frequency: its pitch class (-1 when outside
    // 40 Hz .. 2 kHz) and its weight. They depend only on the sample rate, so
    // they are worked out when preparing rather than in every analysis.
    std::vector<int> binPitchClass;
    std::vector<float> binWeight;

    // Multiplies the transform's magnitudes so that they read as an unscaled
    // forward transform whichever engine the framework uses.
    float magnitudeScale = 1.0f;
};
