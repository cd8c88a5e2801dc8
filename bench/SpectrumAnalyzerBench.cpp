// Cost of the spectrum analyser's transform step (window, 4096-point real
// transform, 2048 magnitudes in dB, smoothing, publication), which runs inline
// on the audio thread every 2048 samples; and of the bare transform, to compare
// JUCE's FFT engines (built-in fallback vs FFTW, chosen at configure time).
// The framework's real-only transform is measured for comparison only: on
// FFTW it allocates at every call. The analysers run RealFft (FFTW's own
// real-input plan, or the framework's complex transform where FFTW is absent).

#include "dsp/RealFft.h"
#include "dsp/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void fillNoise (SpectrumAnalyzer& a)
{
    juce::Random random (1234);
    for (int i = 0; i < SpectrumAnalyzer::fftSize - 1; ++i)
        a.pushSample (random.nextFloat() * 2.0f - 1.0f);
}

void BM_SpectrumAnalyzer_RunFFT (benchmark::State& state)
{
    SpectrumAnalyzer a;
    a.prepare (48000.0);
    fillNoise (a);
    for (auto _ : state)
    {
        a.runFFT();
        benchmark::DoNotOptimize (a.smoothedDb.data());
    }
    state.SetLabel (a.fft.usesFftw() ? "FFTW real-input plan" : "framework complex transform");
}
BENCHMARK (BM_SpectrumAnalyzer_RunFFT)->Unit (benchmark::kMicrosecond);

void BM_Fft_RealForward (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    juce::dsp::FFT fft (order);
    std::vector<float> data (static_cast<size_t> (2 << order));
    juce::Random random (99);
    std::vector<float> input (static_cast<size_t> (1 << order));
    for (auto& v : input)
        v = random.nextFloat() * 2.0f - 1.0f;

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), data.begin());
        fft.performRealOnlyForwardTransform (data.data());
        benchmark::DoNotOptimize (data.data());
    }
}
BENCHMARK (BM_Fft_RealForward)->ArgName ("order")->Arg (12)->Arg (13)->Unit (benchmark::kMicrosecond);

// The out-of-place complex transform the analyser uses (allocation-free on every engine).
void BM_Fft_ComplexForward (benchmark::State& state)
{
    const int order = static_cast<int> (state.range (0));
    juce::dsp::FFT fft (order);
    std::vector<juce::dsp::Complex<float>> input (static_cast<size_t> (1 << order)), output (input.size());
    juce::Random random (99);
    for (auto& v : input)
        v = { random.nextFloat() * 2.0f - 1.0f, 0.0f };

    for (auto _ : state)
    {
        fft.perform (input.data(), output.data(), false);
        benchmark::DoNotOptimize (output.data());
    }
}
BENCHMARK (BM_Fft_ComplexForward)->ArgName ("order")->Arg (12)->Arg (13)->Unit (benchmark::kMicrosecond);
// The real-input transform the analysers use.
void BM_RealFft_Perform (benchmark::State& state)
{
    RealFft fft (static_cast<int> (state.range (0)));
    juce::Random random (99);
    for (int i = 0; i < fft.getSize(); ++i)
        fft.input()[i] = random.nextFloat() * 2.0f - 1.0f;

    for (auto _ : state)
    {
        fft.perform();
        benchmark::DoNotOptimize (fft.output());
    }
    state.SetLabel (fft.usesFftw() ? "FFTW real-input plan" : "framework complex transform");
}
BENCHMARK (BM_RealFft_Perform)->ArgName ("order")->Arg (12)->Arg (13)->Unit (benchmark::kMicrosecond);
} // namespace
