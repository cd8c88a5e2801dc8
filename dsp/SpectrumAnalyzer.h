#pragma once

#include "dsp/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

// Smoothed magnitude spectrum of a mono feed: 4096-point Hann windows with a
// hop of 2048, 2048 bins in dB (bin k sits at k * sampleRate / 4096 Hz), each
// bin smoothed as 0.8 * old + 0.2 * new.
//
// The transform runs inline on the feeding (audio) thread. The display reads on
// another thread and must always get one whole spectrum, so the published
// spectra live in three slots: the writer fills its own back slot and swaps it
// with the shared middle slot; the reader swaps the middle slot with its own
// front slot when something new is there. Neither side ever waits, and
// neither ever touches the slot the other is using. There is one writer (the
// audio thread) and one reader (the display's timer).
class SpectrumAnalyzer
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder; // 4096
    static constexpr int hopSize = fftSize / 2;   // 2048
    static constexpr int numBins = fftSize / 2;   // 2048
    static constexpr float silenceDb = -100.0f;   // before the first transform
    static constexpr float floorDb = -120.0f;     // a bin with no energy

    // Sizes every buffer once, so preparing and feeding never allocate.
    SpectrumAnalyzer();

    // Restarts the window and resets the spectrum to silence (also towards the
    // reader). Not concurrent with pushSample.
    void prepare (double newSampleRate);

    // Appends one sample; runs the transform when the window is full. Audio thread.
    void pushSample (float x) noexcept
    {
        const int index = fifoIndex;
        fifo[static_cast<size_t> (index)] = x;
        fifoIndex = index + 1;

        if (index >= fftSize - 1)
        {
            runFFT();
            std::copy (fifo.begin() + hopSize, fifo.end(), fifo.begin());
            fifoIndex = hopSize;
        }
    }

    // Transforms the current window and publishes the smoothed spectrum. Audio thread.
    void runFFT() noexcept;

    // Reader side: copies the newest whole published spectrum (numBins values).
    // Call from one thread only. Typical use:
    //     if (analyzer.newDataReady.exchange (false)) analyzer.copySpectrum (dest);
    void copySpectrum (float* dest) noexcept;

    // Takes the windowed frame and leaves bin k at fft.output()[k].
    RealFft fft { fftOrder };
    std::vector<float> window;
    std::vector<float> fifo;
    std::vector<float> smoothedDb;
    // Three published slots of numBins values each, see the class comment.
    std::vector<float> spectrumDb;
    int fifoIndex = 0;
    // Written by prepare, read by the display while it draws (any thread).
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> newDataReady { false };

private:
    static constexpr int freshBit = 4;

    float* slot (int index) noexcept { return spectrumDb.data() + static_cast<size_t> (index & 3) * numBins; }
    void publishBackSlot() noexcept;

    int backSlot = 0;                  // writer's own
    std::atomic<int> middleSlot { 1 }; // shared; freshBit set when the writer left something new
    int frontSlot = 2;                 // reader's own
};
