#include "dsp/RealFft.h"

#include <mutex>

#if JUCE_DSP_USE_SHARED_FFTW && (JUCE_LINUX || JUCE_BSD || JUCE_MAC)
 #include <dlfcn.h>
 #define BREVANT_REAL_FFT_CAN_LOAD_FFTW 1
#else
 #define BREVANT_REAL_FFT_CAN_LOAD_FFTW 0
#endif

namespace
{
// The few FFTW entry points used, looked up once. The library stays loaded
// for the life of the process (see keepFftLibraryLoaded), so they stay valid.
struct Fftw
{
    using PlanR2c = void* (*) (int, float*, void*, unsigned);
    using Execute = void (*) (void*);
    using Destroy = void (*) (void*);
    using Malloc = void* (*) (size_t);
    using Free = void (*) (void*);

    PlanR2c planR2c = nullptr;
    Execute execute = nullptr;
    Destroy destroy = nullptr;
    Malloc alloc = nullptr;
    Free release = nullptr;

    bool usable() const noexcept { return planR2c && execute && destroy && alloc && release; }

    static const Fftw& get()
    {
        static const Fftw instance = load();
        return instance;
    }

    // FFTW's planner is not thread-safe; every plan made or destroyed here
    // takes this lock (never the audio thread).
    static std::mutex& plannerLock()
    {
        static std::mutex m;
        return m;
    }

private:
    static Fftw load()
    {
        Fftw f;
       #if BREVANT_REAL_FFT_CAN_LOAD_FFTW
        #if JUCE_MAC
         const char* name = "libfftw3f.dylib";
        #else
         const char* name = "libfftw3f.so";
        #endif
        if (void* lib = dlopen (name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
        {
            f.planR2c = reinterpret_cast<PlanR2c> (dlsym (lib, "fftwf_plan_dft_r2c_1d"));
            f.execute = reinterpret_cast<Execute> (dlsym (lib, "fftwf_execute"));
            f.destroy = reinterpret_cast<Destroy> (dlsym (lib, "fftwf_destroy_plan"));
            f.alloc = reinterpret_cast<Malloc> (dlsym (lib, "fftwf_malloc"));
            f.release = reinterpret_cast<Free> (dlsym (lib, "fftwf_free"));
        }
       #endif
        return f;
    }
};

constexpr unsigned fftwEstimate = 1u << 6;   // FFTW_ESTIMATE: plan without trial runs
} // namespace

RealFft::RealFft (int order)
    : size (1 << order)
{
    const auto& fftw = Fftw::get();

    if (fftw.usable())
    {
        in = static_cast<float*> (fftw.alloc (sizeof (float) * (size_t) size));
        out = static_cast<std::complex<float>*> (fftw.alloc (sizeof (std::complex<float>) * (size_t) (size / 2 + 1)));

        if (in != nullptr && out != nullptr)
        {
            const std::lock_guard<std::mutex> lock (Fftw::plannerLock());
            plan = fftw.planR2c (size, in, out, fftwEstimate);
        }

        if (plan == nullptr)
        {
            if (in != nullptr) fftw.release (in);
            if (out != nullptr) fftw.release (out);
            in = nullptr;
            out = nullptr;
        }
    }

    if (plan == nullptr)
    {
        fallback = std::make_unique<juce::dsp::FFT> (order);
        fallbackReal.assign ((size_t) size, 0.0f);
        fallbackIn.assign ((size_t) size, {});
        fallbackOut.assign ((size_t) size, {});
        in = fallbackReal.data();
        out = reinterpret_cast<std::complex<float>*> (fallbackOut.data());
    }
    else
    {
        std::fill (in, in + size, 0.0f);
        std::fill (out, out + size / 2 + 1, std::complex<float> {});
    }
}

RealFft::~RealFft()
{
    if (plan != nullptr)
    {
        const auto& fftw = Fftw::get();
        {
            const std::lock_guard<std::mutex> lock (Fftw::plannerLock());
            fftw.destroy (plan);
        }
        fftw.release (in);
        fftw.release (out);
    }
}

void RealFft::perform() noexcept
{
    if (plan != nullptr)
    {
        Fftw::get().execute (plan);
        return;
    }

    // The framework's real-only transform allocates on some engines; its
    // complex transform of the real signal does not and gives the same bins.
    for (int i = 0; i < size; ++i)
        fallbackIn[(size_t) i] = { in[i], 0.0f };

    fallback->perform (fallbackIn.data(), fallbackOut.data(), false);
}
