// What an open editor that nobody touches costs the host's message thread.
// As a plain host does, the benchmark opens a window of its own (a display is
// needed, for instance Xvfb) and puts the outer editor into it, while a fake
// audio thread feeds the instance 512-sample blocks at 48 kHz in real time,
// either silence or a busy music-like signal.
//
// BM_Editor_Idle/<page>/<music> measures the message thread's own CPU time
// (CLOCK_THREAD_CPUTIME_ID) per second of wall time, in % of one core, three
// ways in the same run: the bare loop with no window (baseline_percent), the
// host's window open and empty, above the bare loop (window_percent: the
// framework's own per-window cost, its vertical-blank timer above all, which
// no editor can change), and the editor in that window, above the empty
// window (cpu_percent: what the editor itself costs).

#include "bench/EditorBenchPages.h"
#include "ui/ScalableEditor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <dlfcn.h>
#include <memory>
#include <thread>

namespace
{
    using namespace EditorBench;
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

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

    double threadCpuSeconds()
    {
        timespec ts {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
    }

    // Runs the message loop for a stretch of wall time the way a host's loop
    // does: asleep until something arrives. A helper thread posts one empty
    // message at the end so that the last wait cannot outlast it.
    void runMessageLoopFor (std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;
        std::thread waker ([end]
        {
            std::this_thread::sleep_until (end);
            juce::MessageManager::callAsync ([] {});
        });
        while (Clock::now() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
        waker.join();
    }

    // The message thread's CPU time per second of wall time over a stretch
    // of the loop, as a fraction of one core.
    double loopCost (std::chrono::milliseconds duration)
    {
        const auto wallBefore = Clock::now();
        const double before = threadCpuSeconds();
        runMessageLoopFor (duration);
        const double cpu = threadCpuSeconds() - before;
        const std::chrono::duration<double> wall = Clock::now() - wallBefore;
        return cpu / wall.count();
    }

    // Calls processBlock from its own thread, paced to real time. The music
    // is a drum groove (kick, a noisy snare, hi-hats), a bass, a pulsing
    // A minor chord and a vibrato melody with breathy bursts: levels that
    // move every block, sibilance for a de-esser and a full spectrum.
    class FakeAudioThread
    {
    public:
        FakeAudioThread (BrevantPluginAudioProcessor& p, bool musicToPlay)
            : processor (p), music (musicToPlay)
        {
            thread = std::thread ([this] { run(); });
        }

        ~FakeAudioThread()
        {
            stop.store (true);
            thread.join();
        }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::duration_cast<Clock::duration> (
                std::chrono::duration<double> (blockSize / sampleRate));
            auto next = Clock::now();

            while (! stop.load())
            {
                if (music)
                    fill (buffer);
                else
                    buffer.clear();
                processor.processBlock (buffer, midi);

                next += period;
                const auto now = Clock::now();
                if (next > now)
                    std::this_thread::sleep_until (next);
                else
                    next = now; // fell behind on a busy machine: do not catch up
            }
        }

        float noise() noexcept
        {
            seed = seed * 1664525u + 1013904223u;
            return (float) (seed >> 8) / 8388608.0f - 1.0f;
        }

        void fill (juce::AudioBuffer<float>& buffer)
        {
            static constexpr double melody[] = { 440.0, 523.25, 493.88, 392.0, 440.0, 587.33, 523.25, 329.63 };
            const double twoPi = juce::MathConstants<double>::twoPi;
            const long beat = (long) (sampleRate * 60.0 / 120.0); // 120 bpm
            const long eighth = beat / 2;

            for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
            {
                const double t = (double) n / sampleRate;
                const double sinceBeat = (double) (n % beat) / sampleRate;
                const double sinceEighth = (double) (n % eighth) / sampleRate;
                const bool snareBeat = (n / beat) % 2 == 1;

                kickPhase += (50.0 + 90.0 * std::exp (-sinceBeat * 30.0)) / sampleRate;
                const double kick = snareBeat ? 0.0 : 0.5 * std::exp (-sinceBeat * 9.0) * std::sin (twoPi * kickPhase);
                const double snare = snareBeat ? 0.25 * std::exp (-sinceBeat * 14.0) * noise() : 0.0;
                hat = 0.6 * hat + 0.4 * noise();
                const double hats = 0.08 * std::exp (-sinceEighth * 40.0) * (noise() - hat);

                bassPhase += (n / (4 * beat) % 2 == 0 ? 55.0 : 43.65) / sampleRate;
                const double bass = 0.18 * std::sin (twoPi * bassPhase) * (0.6 + 0.4 * std::exp (-sinceEighth * 6.0));

                const double pulse = 0.55 + 0.45 * std::pow (0.5 + 0.5 * std::cos (twoPi * 2.0 * t), 4.0);
                rootPhase += 220.0 / sampleRate;
                thirdPhase += 261.63 / sampleRate;
                fifthPhase += 329.63 / sampleRate;
                const double chord = pulse * (0.06 * std::sin (twoPi * rootPhase) + 0.05 * std::sin (twoPi * thirdPhase)
                                              + 0.05 * std::sin (twoPi * fifthPhase));

                const double note = melody[(n / beat) % 8];
                melodyPhase += note * (1.0 + 0.006 * std::sin (twoPi * 5.5 * t)) / sampleRate;
                const double phrase = 0.5 + 0.5 * std::sin (twoPi * 0.37 * t);
                const double sibilance = sinceBeat < 0.06 && (n / beat) % 3 == 0 ? 0.12 * (noise() - hat) : 0.0;
                const double voice = phrase * 0.25 * (std::sin (twoPi * melodyPhase) + 0.3 * std::sin (2.0 * twoPi * melodyPhase))
                                   + sibilance;

                const float s = (float) (kick + snare + hats + bass + chord + voice);
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, s);
            }

            for (auto* phase : { &kickPhase, &bassPhase, &rootPhase, &thirdPhase, &fifthPhase, &melodyPhase })
                *phase -= std::floor (*phase);
        }

        BrevantPluginAudioProcessor& processor;
        const bool music;
        long n = 0;
        juce::uint32 seed = 12345u;
        double hat = 0.0;
        double kickPhase = 0, bassPhase = 0, rootPhase = 0, thirdPhase = 0, fifthPhase = 0, melodyPhase = 0;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    // The host's own window: a plain, opaque component on the desktop that
    // takes the size of whatever it shows.
    class HostWindow : public juce::Component, private juce::ComponentListener
    {
    public:
        HostWindow()
        {
            setOpaque (true);
            setSize (760, 612);
            setTopLeftPosition (0, 0);
            addToDesktop (0);
            setVisible (true);
        }

        ~HostWindow() override { clear(); }

        void show (juce::Component& c)
        {
            shown = &c;
            c.addComponentListener (this);
            addAndMakeVisible (c);
            c.setTopLeftPosition (0, 0);
            setSize (c.getWidth(), c.getHeight());
        }

        void clear()
        {
            if (shown != nullptr)
            {
                shown->removeComponentListener (this);
                removeChildComponent (shown);
                shown = nullptr;
            }
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    private:
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                setSize (c.getWidth(), c.getHeight());
        }

        juce::Component* shown = nullptr;
    };

    void BM_Editor_Idle (benchmark::State& state)
    {
        startGui();
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (display == nullptr)
        {
            state.SkipWithError ("needs a display (run under xvfb-run)");
            return;
        }
        ignoreXErrorsAsAHostWould();

        const auto page = (Page) state.range (0);
        const bool music = state.range (1) != 0;

        BrevantPluginAudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        setUpProcessor (processor, page);
        FakeAudioThread audio (processor, music);

        runMessageLoopFor (std::chrono::milliseconds (200));
        const double bareLoop = loopCost (std::chrono::milliseconds (1500));

        HostWindow window;
        runMessageLoopFor (std::chrono::milliseconds (500)); // mapped and painted once
        const double emptyWindow = loopCost (std::chrono::milliseconds (1500));

        auto editor = std::make_unique<BrevantScalableEditor> (processor);
        window.show (*editor);
        runMessageLoopFor (std::chrono::milliseconds (1500)); // laid out and painted
        settle (editor->getContent());
        // The meters and the spectrum come to rest (silence) or into their
        // running state (music); the last flash repaint is painted.
        runMessageLoopFor (std::chrono::milliseconds (3000));

        double total = 0.0;
        int seconds = 0;
        for (auto _ : state)
        {
            total += loopCost (std::chrono::milliseconds (1000));
            ++seconds;
        }

        window.clear();
        editor.reset();
        runMessageLoopFor (std::chrono::milliseconds (100));

        state.counters["cpu_percent"] = 100.0 * (total / seconds - emptyWindow);
        state.counters["window_percent"] = 100.0 * (emptyWindow - bareLoop);
        state.counters["baseline_percent"] = 100.0 * bareLoop;
        state.counters["refresh_hz"] = display->verticalFrequencyHz.value_or (0.0);
        state.SetLabel (juce::String (pageName (page)).toStdString() + (music ? ", music" : ", silence"));
    }

    void idleArguments (benchmark::internal::Benchmark* b)
    {
        for (auto page : { Page::song, Page::track, Page::vocal, Page::room, Page::master })
            for (int music : { 0, 1 })
                b->Args ({ (int) page, music });
    }
}

BENCHMARK (BM_Editor_Idle)->Apply (idleArguments)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
