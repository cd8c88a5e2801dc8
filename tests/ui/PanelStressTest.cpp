// An audio thread processes blocks without pause while the panels do what the
// user and their timers do: tick meters and the spectrum copy, click listen
// and solo buttons, turn knobs, drag and click equaliser points. Built once
// more under ThreadSanitizer (see scripts/test.sh), where any unsynchronised
// access between a panel and the audio side fails the run.

#include "plugin/PluginProcessor.h"
#include "ui/ChannelStripControlsComponent.h"
#include "ui/GainReductionMeter.h"
#include "ui/MasterControlsComponent.h"
#include "PanelTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
struct AudioThread
{
    explicit AudioThread (BrevantPluginAudioProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (5);
        while (! stop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    }

    BrevantPluginAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::thread thread;
};

template <typename Step>
void repeatFor (std::chrono::milliseconds duration, Step step)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
        step (i);
}
} // namespace

TEST (PanelStress, MasterPanelAgainstTheAudioThread)
{
    BrevantPluginAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setActiveModule (static_cast<int> (ActiveModuleKind::master), -1, -1);

    MasterControlsComponent panel (processor);
    panel.setBounds (0, 0, 640, 508);
    AudioThread audio (processor);

    repeatFor (std::chrono::milliseconds (600), [&] (int i)
    {
        panel.timerCallback();
        for (auto& band : panel.bands)
            band.meter.timerCallback();
        panel.bands[static_cast<size_t> (i % 4)].soloButton.onClick();
        panel.bands[static_cast<size_t> (i % 4)].compSlider.setValue (-(i % 40), juce::sendNotificationSync);
        const auto centre = juce::Point<float> (501.0f, 455.0f);
        PanelTest::drag (panel, centre, { 400.0f + static_cast<float> (i % 200), 440.0f });
        PanelTest::drag (panel, { 400.0f + static_cast<float> (i % 200), 440.0f }, centre);
        PanelTest::click (panel, { 369.0f, 455.0f });
        PanelTest::render (panel);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    EXPECT_GT (audio.blocks.load(), 10);
    EXPECT_FALSE (panel.spectrum.empty());
    for (float dB : panel.spectrum)
        ASSERT_TRUE (std::isfinite (dB));
}

TEST (PanelStress, StripPanelAgainstTheAudioThread)
{
    BrevantPluginAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setActiveModule (static_cast<int> (ActiveModuleKind::channelStrip), 0, -1);

    ChannelStripControlsComponent panel (processor, processor.channelStripDefs[0], 0);
    panel.setBounds (0, 0, 1090, 178);
    AudioThread audio (processor);

    repeatFor (std::chrono::milliseconds (600), [&] (int i)
    {
        panel.compMeter->timerCallback();
        panel.deesserMeter->timerCallback();
        panel.onListenClicked ((i % 5) - 1);
        panel.compKnob->slider.setValue (-(i % 40), juce::sendNotificationSync);
        panel.stabilityButton->setToggleState ((i & 1) != 0, juce::sendNotificationSync);
        PanelTest::render (panel);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    EXPECT_GT (audio.blocks.load(), 10);
}
