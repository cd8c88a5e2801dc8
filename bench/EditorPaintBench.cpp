// What one painted frame of each page costs the host's message thread, at the
// window scales a user picks: the first frame of a page, which draws its
// decoration, and every later one, which copies it. (What an open, untouched
// window costs per second is in EditorIdleBench.cpp.)

#include "bench/EditorBenchPages.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    using namespace EditorBench;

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
}

BENCHMARK (BM_Editor_PaintFrame)->Apply (paintArguments)->Unit (benchmark::kMillisecond);
