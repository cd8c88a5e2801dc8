/*
 * Turns the samples in the fifo into a smoothed decibel spectrum and hands it to a reader without
 * locks. runFFT windows and transforms one frame, blends each bin into its running level and
 * publishes the whole curve; copySpectrum fetches the newest one. Three slots change hands by
 * index through middleSlot, so a curve is never read while it is being written.
 */
#include "dsp/SpectrumAnalyzer.h"

#include "dsp/FastMath.h"
#include "dsp/FftLibrary.h"

#include <algorithm>
#include <cmath>

// spectrumDb holds the three slots end to end. The window is all zero until prepare fills it, so a
// frame run earlier would come out as floorDb.
SpectrumAnalyzer::SpectrumAnalyzer()
    : window (static_cast<size_t> (fftSize), 0.0f),
      fifo (static_cast<size_t> (fftSize), 0.0f),
      smoothedDb (static_cast<size_t> (numBins), silenceDb),
      spectrumDb (static_cast<size_t> (3 * numBins), silenceDb)
{
    keepFftLibraryLoaded();
}

void SpectrumAnalyzer::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate);

    // Hann window with a period of fftSize, not fftSize - 1: it starts at 0 and reaches 1 at i =
    // fftSize / 2.
    const float step = juce::MathConstants<float>::twoPi * (1.0f / static_cast<float> (fftSize));
    for (int i = 0; i < fftSize; ++i)
        window[static_cast<size_t> (i)] = 0.5f * (1.0f - std::cos (step * static_cast<float> (i)));

    std::fill (fifo.begin(), fifo.end(), 0.0f);
    std::fill (smoothedDb.begin(), smoothedDb.end(), silenceDb);
    fifoIndex = 0;

    // The reader may still be copying its front slot, so silence reaches it
    // through the normal hand-over rather than by overwriting that slot.
    std::fill (slot (backSlot), slot (backSlot) + numBins, silenceDb);
    publishBackSlot();
    // No new data is announced, yet copySpectrum still picks up the silence, because it looks at
    // freshBit and not at this flag.
    newDataReady.exchange (false);
}

void SpectrumAnalyzer::runFFT() noexcept
{
    float* frame = fft.input();
    for (size_t i = 0; i < static_cast<size_t> (fftSize); ++i)
        frame[i] = fifo[i] * window[i];

    fft.perform();
    const auto* bins = fft.output();

    // Each frame closes a fifth of the gap: a bin at -100 dB fed a steady 0 dB goes to -80, then
    // -64.
    constexpr float keep = 0.8f;
    constexpr float take = 1.0f - keep;
    constexpr float scale = 1.0f / static_cast<float> (numBins);

    int k = 0;

   #if BREVANT_FAST_MATH_SSE2
    // Four bins at a time, every lane doing the scalar steps below exactly.
    {
        const float* interleaved = reinterpret_cast<const float*> (bins);
        const __m128 keepV = _mm_set1_ps (keep), takeV = _mm_set1_ps (take), scaleV = _mm_set1_ps (scale);
        const __m128 smallest = _mm_set1_ps (1e-10f), floorV = _mm_set1_ps (floorDb);

        for (; k + 4 <= numBins; k += 4)
        {
            const __m128 a = _mm_loadu_ps (interleaved + 2 * k);       // re0 im0 re1 im1
            const __m128 b = _mm_loadu_ps (interleaved + 2 * k + 4);   // re2 im2 re3 im3
            const __m128 re = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 im = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            const __m128 m = _mm_mul_ps (_mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im))), scaleV);
            const __m128 audible = _mm_cmpgt_ps (m, smallest);
            // Lanes at or below 1e-10, and NaN lanes, fail the compare and take floorDb, as in the
            // scalar branch.
            const __m128 d = _mm_or_ps (_mm_and_ps (audible, FastMath::decibelsFromGain4 (m)), _mm_andnot_ps (audible, floorV));
            float* smoothed = smoothedDb.data() + k;
            _mm_storeu_ps (smoothed, _mm_add_ps (_mm_mul_ps (keepV, _mm_loadu_ps (smoothed)), _mm_mul_ps (takeV, d)));
        }
    }
   #endif

    // Finishes the bins left over from the groups of four, or does them all when the vector path
    // is not built.
    for (; k < numBins; ++k)
    {
        const float re = bins[k].real();
        const float im = bins[k].imag();
        const float m = std::sqrt (re * re + im * im) * scale;
        // Within 0.001 dB of 20 log10(m) (FastMath): far below what a display shows.
        const float d = m > 1e-10f ? FastMath::decibelsFromGain (m) : floorDb;
        smoothedDb[static_cast<size_t> (k)] = keep * smoothedDb[static_cast<size_t> (k)] + take * d;
    }

    std::copy (smoothedDb.begin(), smoothedDb.end(), slot (backSlot));
    publishBackSlot();
    newDataReady.exchange (true);
}

void SpectrumAnalyzer::publishBackSlot() noexcept
{
    // Release makes the finished curve visible to the reader; acquire covers the slot taken back.
    // If the reader never fetched the previous curve, that slot returns here and is overwritten.
    backSlot = middleSlot.exchange (backSlot | freshBit, std::memory_order_acq_rel) & 3;
}

void SpectrumAnalyzer::copySpectrum (float* dest) noexcept
{
    // The relaxed load only peeks; the exchange does the synchronising. Handing back frontSlot
    // without freshBit marks the curve as taken, so a call with nothing new copies the same front
    // slot again.
    if ((middleSlot.load (std::memory_order_relaxed) & freshBit) != 0)
        frontSlot = middleSlot.exchange (frontSlot, std::memory_order_acq_rel) & 3;

    const float* src = slot (frontSlot);
    std::copy (src, src + numBins, dest);
}
