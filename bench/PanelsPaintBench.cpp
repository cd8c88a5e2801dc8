// Cost of the module panels on the message thread, drawn by the software
// renderer into an image as a display-less host would:
// - BM_VocalStripPanel_Paint/<scale>: one whole frame of the vocal strip panel
//   (1090 x 178) with its two meters moving, at 1x and 2x.
// - BM_MasterPanel_Paint/<scale>: one whole frame of the master panel
//   (640 x 508) with a full spectrum and its four meters moving.
// - BM_MasterPanel_TimersPerSecond/<scale>: one second of an open master
//   panel's timers: 10 spectrum ticks (a fresh spectrum copied each time, the
//   spectrum box and the loudness reading repainted) and 4 meters x 30 ticks
//   (each repainting its own area). The time per iteration is the cost of one
//   second of wall time; the counter core_percent says it as a share of one
//   core.

#include "plugin/PluginProcessor.h"
#include "ui/ChannelStripControlsComponent.h"
#include "ui/GainReductionMeter.h"
#include "ui/MasterControlsComponent.h"
#include "ui/UiLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
void initialiseJuceOnce()
{
    static const juce::ScopedJuceInitialiser_GUI initialiser;
}

// The editor's look over one panel, as the module page shows it.
struct PanelFrame
{
    PanelFrame() : processor (std::make_unique<BrevantPluginAudioProcessor>()) {}

    ~PanelFrame()
    {
        if (panel != nullptr)
            panel->setLookAndFeel (nullptr);
        panel.reset();
    }

    void show (std::unique_ptr<juce::Component> p, int width, int height, int scale)
    {
        panel = std::move (p);
        panel->setLookAndFeel (&look);
        panel->setBounds (0, 0, width, height);
        image = juce::Image (juce::Image::ARGB, width * scale, height * scale, true);
        this->scale = scale;
    }

    // Paints the panel's area, as the host's repaint of that area would.
    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        g.reduceClipRegion (area);
        panel->paintEntireComponent (g, true);
    }

    std::unique_ptr<BrevantPluginAudioProcessor> processor;
    UiLookAndFeel look;
    std::unique_ptr<juce::Component> panel;
    juce::Image image;
    int scale = 1;
};

// A falling noise spectrum, published once per call of runFFT after the first
// full window.
void feedWindow (SpectrumAnalyzer& analyzer, juce::Random& random, float& brown)
{
    for (int i = 0; i < SpectrumAnalyzer::hopSize; ++i)
    {
        const float white = random.nextFloat() * 2.0f - 1.0f;
        brown = 0.995f * brown + 0.05f * white;
        analyzer.pushSample (0.6f * brown + 0.02f * white);
    }
}

float movingReduction (int tick, int band)
{
    return 6.0f + 5.0f * std::sin (0.37f * static_cast<float> (tick) + static_cast<float> (band));
}

// The master panel (640 x 508) over a full spectrum, shown in the frame; the
// benchmark drives its ticks.
MasterControlsComponent& showMasterWithSpectrum (PanelFrame& frame, int scale)
{
    auto& p = *frame.processor;
    auto& m = *p.master;
    m.analyzer.prepare (48000.0);
    juce::Random random (7);
    float brown = 0.0f;
    for (int w = 0; w < 12; ++w)
        feedWindow (m.analyzer, random, brown);
    m.shortTermLufs.store (-14.0f);
    auto panel = std::make_unique<MasterControlsComponent> (p);
    panel->stopTimer();
    panel->timerCallback();
    for (auto& band : panel->bands)
        band.meter.stopTimer();
    auto& master = *panel;
    frame.show (std::move (panel), 640, 508, scale);
    return master;
}

void BM_VocalStripPanel_Paint (benchmark::State& state)
{
    initialiseJuceOnce();
    const int scale = static_cast<int> (state.range (0));
    PanelFrame frame;
    auto& p = *frame.processor;
    p.setActiveModule (static_cast<int> (ActiveModuleKind::channelStrip), 0, -1);
    auto panel = std::make_unique<ChannelStripControlsComponent> (p, p.channelStripDefs[0], 0);
    auto* strip = panel.get();
    strip->compMeter->stopTimer();
    strip->deesserMeter->stopTimer();
    frame.show (std::move (panel), 1090, 178, scale);

    int tick = 0;
    for (auto _ : state)
    {
        p.channelStrips[0]->gainReductionDb.store (movingReduction (tick, 0));
        p.channelStrips[0]->deEsser.gainReductionDb.store (movingReduction (tick, 1));
        strip->compMeter->timerCallback();
        strip->deesserMeter->timerCallback();
        frame.paint (strip->getLocalBounds());
        ++tick;
    }
}
BENCHMARK (BM_VocalStripPanel_Paint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

void BM_MasterPanel_Paint (benchmark::State& state)
{
    initialiseJuceOnce();
    const int scale = static_cast<int> (state.range (0));
    PanelFrame frame;
    auto& p = *frame.processor;
    auto* master = &showMasterWithSpectrum (frame, scale);

    int tick = 0;
    for (auto _ : state)
    {
        for (int b = 0; b < 4; ++b)
        {
            p.master->bandGainReductionDb[b].store (movingReduction (tick, b));
            master->bands[static_cast<size_t> (b)].meter.timerCallback();
        }
        frame.paint (master->getLocalBounds());
        ++tick;
    }
}
BENCHMARK (BM_MasterPanel_Paint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

void BM_MasterPanel_TimersPerSecond (benchmark::State& state)
{
    initialiseJuceOnce();
    const int scale = static_cast<int> (state.range (0));
    PanelFrame frame;
    auto& p = *frame.processor;
    auto* master = &showMasterWithSpectrum (frame, scale);

    constexpr int spectrumTicksPerSecond = 10;
    constexpr int meterTicksPerSecond = 30;
    juce::Random random (11);
    float brown = 0.0f;
    int tick = 0;
    double seconds = 0.0;

    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        for (int t = 0; t < meterTicksPerSecond; ++t)
        {
            if (t % 3 == 0)
            {
                // The audio thread publishes a new spectrum between ticks; its
                // cost belongs to the audio thread, not to the panel.
                state.PauseTiming();
                feedWindow (p.master->analyzer, random, brown);
                state.ResumeTiming();

                const auto start = Clock::now();
                master->timerCallback();
                frame.paint (master->spectrumArea);
                frame.paint (master->lufsValueLabel.getBounds());
                seconds += std::chrono::duration<double> (Clock::now() - start).count();
            }
            const auto start = Clock::now();
            for (int b = 0; b < 4; ++b)
            {
                auto& meter = master->bands[static_cast<size_t> (b)].meter;
                p.master->bandGainReductionDb[b].store (movingReduction (tick, b));
                meter.timerCallback();
                frame.paint (meter.getBounds());
            }
            seconds += std::chrono::duration<double> (Clock::now() - start).count();
            ++tick;
        }
        static_assert (meterTicksPerSecond == 3 * spectrumTicksPerSecond, "one spectrum tick every third meter tick");
    }

    // Wall time of the measured parts only, per simulated second.
    state.counters["core_percent"] = benchmark::Counter (100.0 * seconds / static_cast<double> (state.iterations()));
}
BENCHMARK (BM_MasterPanel_TimersPerSecond)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
} // namespace
