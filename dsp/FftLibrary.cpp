#include "dsp/FftLibrary.h"

#include <juce_dsp/juce_dsp.h>

#if JUCE_DSP_USE_SHARED_FFTW && (JUCE_LINUX || JUCE_BSD)
 #include <dlfcn.h>
#endif

void keepFftLibraryLoaded() noexcept
{
#if JUCE_DSP_USE_SHARED_FFTW && (JUCE_LINUX || JUCE_BSD)
    // The same name JUCE opens; RTLD_NODELETE also pins it when JUCE already has it open.
    [[maybe_unused]] static void* const handle = dlopen ("libfftw3f.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#endif
}
