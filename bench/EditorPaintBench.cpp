// What the editor costs the host's message thread: one painted frame of each
// page at the window scales a user picks (the first frame of a page, which
// draws its decoration, and every later one, which copies it), and, in a real
// window, the CPU time an open editor takes per second of wall time while
// nobody touches it.

#include "plugin/PluginProcessor.h"
#include "ui/PluginEditor.h"
#include "ui/ScalableEditor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <dlfcn.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace juce
{
    // The framework's own dispatcher for one queued message.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // The editor reads (and a resize writes) small files in the user's
    // application-data folder: give the benchmark a private home first.
    void startGui()
    {
        static const bool homeSet = []
        {
            std::string tmpl = (std::filesystem::temp_directory_path() / "brevant-bench-home-XXXXXX").string();
            if (char* dir = ::mkdtemp (tmpl.data()))
                ::setenv ("HOME", dir, 1);
            return true;
        }();
        juce::ignoreUnused (homeSet);
        // Never shut down: the framework's own shutdown lists are function
        // statics that exit may already have destroyed by then.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (gui);
    }

    enum class Page { song, track, kick, vocal, master };

    const char* pageName (Page page)
    {
        switch (page)
        {
            case Page::song:   return "song";
            case Page::track:  return "track";
            case Page::kick:   return "module/kick";
            case Page::vocal:  return "module/vocal";
            case Page::master: return "module/master";
        }
        return "";
    }

    void setUpProcessor (BrevantPluginAudioProcessor& p, Page page)
    {
        if (page == Page::song)
            return;
        p.applySongSettingsInternal ({ 97.5, 432, 10, false, true });
        const char* track = page == Page::kick ? "Kick" : page == Page::vocal ? "Vocal" : page == Page::master ? "Master" : "";
        p.setLastMixplanData (p.mixplanRawText, track);
    }

    // Brings the main editor to its page's own size, with the flash faded.
    void settle (BrevantPluginAudioProcessorEditor& editor)
    {
        for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
        for (int tick = 0; tick < 12; ++tick)
            editor.timerCallback();
    }

    void BM_Editor_PaintFrame (benchmark::State& state)
    {
        startGui();
        const auto page = (Page) state.range (0);
        const float scale = (float) state.range (1) / 100.0f;
        const bool cold = state.range (2) != 0;

        BrevantPluginAudioProcessor processor;
        setUpProcessor (processor, page);
        BrevantPluginAudioProcessorEditor editor (processor);
        settle (editor);

        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                           juce::roundToInt ((float) editor.getHeight() * scale), true);

        for (auto _ : state)
        {
            if (cold)
                editor.releaseCachedBackground();
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (5, 5));
        }

        state.SetLabel ((juce::String (pageName (page)) + " " + juce::String (editor.getWidth()) + "x"
                        + juce::String (editor.getHeight()) + " at " + juce::String (scale, 1) + "x"
                        + (cold ? ", decoration drawn anew" : ", decoration kept")).toStdString());
    }

    void paintArguments (benchmark::internal::Benchmark* b)
    {
        for (auto page : { Page::song, Page::track, Page::kick, Page::vocal, Page::master })
            for (int scale : { 100, 150, 200 })
                for (int cold : { 1, 0 })
                    b->Args ({ (int) page, scale, cold });
    }

    // A host installs an X error handler of its own; without one Xlib ends
    // the process at the first harmless error (the framework asks for window
    // manager properties that a bare X server does not have). Ours ignores
    // them, as the framework's own handler does in its applications.
    void ignoreXErrorsAsAHostWould()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
            if (auto set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }

    double processCpuSeconds()
    {
        timespec ts {};
        ::clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
        return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
    }

    // Runs the message loop for a stretch of wall time.
    void runMessageLoopFor (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The outer editor in a real window (a display is needed, for instance
    // Xvfb), left alone: its timers, the panels' meters and the repaints they
    // cause. Reported as CPU milliseconds per second of wall time; the loop's
    // own polling is measured with no editor and subtracted.
    void BM_Editor_Idle (benchmark::State& state)
    {
        startGui();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            state.SkipWithError ("needs a display (run under xvfb-run)");
            return;
        }
        ignoreXErrorsAsAHostWould();

        const auto page = (Page) state.range (0);
        const auto wall = std::chrono::milliseconds (1000);

        double baseline = 0.0;
        {
            const double before = processCpuSeconds();
            runMessageLoopFor (wall);
            baseline = processCpuSeconds() - before;
        }

        BrevantPluginAudioProcessor processor;
        setUpProcessor (processor, page);
        auto editor = std::make_unique<BrevantScalableEditor> (processor);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoopFor (std::chrono::milliseconds (1500)); // open, lay out, let the flash fade
        settle (editor->getContent());
        runMessageLoopFor (std::chrono::milliseconds (300));

        double cpu = 0.0;
        int seconds = 0;
        for (auto _ : state)
        {
            const double before = processCpuSeconds();
            runMessageLoopFor (wall);
            cpu += processCpuSeconds() - before;
            ++seconds;
        }

        editor->removeFromDesktop();
        editor.reset();

        state.counters["cpu_ms_per_s"] = 1000.0 * (cpu / seconds - baseline);
        state.SetLabel (pageName (page));
    }
}

BENCHMARK (BM_Editor_PaintFrame)->Apply (paintArguments)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Editor_Idle)->Arg ((int) Page::song)->Arg ((int) Page::master)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
