#include "dsp/FftLibrary.h"
#include "dsp/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#if JUCE_DSP_USE_SHARED_FFTW && (JUCE_LINUX || JUCE_BSD)
 #include <dlfcn.h>

TEST (FftLibrary, StaysLoadedAfterEveryTransformObjectIsGone)
{
    // Only meaningful where the library exists at all.
    void* probe = dlopen ("libfftw3f.so", RTLD_NOW | RTLD_LOCAL);
    if (probe == nullptr)
        GTEST_SKIP() << "FFTW is not installed; the framework's own engine is used";
    dlclose (probe);

    {
        SpectrumAnalyzer a;
        a.prepare (48000.0);
    }
    for (int i = 0; i < 3; ++i)
        juce::dsp::FFT transient (10);

    // Still mapped: the planner's memory lives on instead of leaking with an unload.
    void* stillThere = dlopen ("libfftw3f.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE (stillThere, nullptr);
    if (stillThere != nullptr)
        dlclose (stillThere);
}
#endif

TEST (FftLibrary, KeepingItLoadedIsHarmlessToRepeat)
{
    keepFftLibraryLoaded();
    keepFftLibraryLoaded();
    juce::dsp::FFT fft (4);
    std::vector<juce::dsp::Complex<float>> in (16), out (16);
    in[0] = { 1.0f, 0.0f };
    fft.perform (in.data(), out.data(), false);
    for (const auto& v : out)
        EXPECT_NEAR (v.real(), 1.0f, 1e-6f); // an impulse has a flat spectrum
}
