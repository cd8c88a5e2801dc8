#pragma once

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <memory>
#include <vector>

// Forward transform of a real signal: size 2^order in, the bins 0 .. size/2
// out (unscaled, bin k = sum of x[n] e^(-2 pi i k n / size)).
//
// Where FFTW's single-precision library can be loaded, the transform is its
// own real-to-complex plan over buffers this object owns, made at
// construction: executing it neither allocates nor locks, and it costs less
// than half of a complex transform of the same size. Elsewhere it falls back
// to the framework's complex transform of the real signal, which gives the
// same bins.
//
// Threads: construction and destruction may run on any thread (planning is
// serialised process-wide); perform runs on the audio thread.
class RealFft
{
public:
    explicit RealFft (int order);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }
    bool usesFftw() const noexcept { return plan != nullptr; }

    // The size real samples to transform; perform may overwrite them.
    float* input() noexcept { return in; }

    // Transforms input() into output(). Allocation-free and lock-free.
    void perform() noexcept;

    // size / 2 + 1 bins after perform.
    const std::complex<float>* output() const noexcept { return out; }

private:
    int size;
    void* plan = nullptr;          // FFTW's plan, or null for the fallback
    float* in = nullptr;
    std::complex<float>* out = nullptr;

    // The fallback's transform and buffers (empty while FFTW is used).
    std::unique_ptr<juce::dsp::FFT> fallback;
    std::vector<juce::dsp::Complex<float>> fallbackIn, fallbackOut;
    std::vector<float> fallbackReal;
};
