// An audio thread processes blocks without pause while the panels do what the
// user and their timers do: tick meters and the spectrum copy, click listen
// and solo buttons, turn knobs, drag and click equaliser points. Built once
// more under ThreadSanitizer (see scripts/test.sh), where any unsynchronised
// access between a panel and the audio side fails the run.
//
// Each side does a fixed amount of work, however fast the machine runs it:
// the panel side a number of rounds, the audio side (at least) a number of
// blocks, waited for before anything is asserted about what they produced.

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

constexpr int panelRounds = 40;

// Enough blocks of 256 samples for many spectrum transforms (one every 2048
// samples) and meter updates, while the panels work.
constexpr long audioBlocks = 200;

// Waits for the audio thread to reach a number of blocks. The deadline only
// keeps a broken build from hanging the run; a slow machine is not one.
bool waitForBlocks (const AudioThread& audio, long count)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (5);
    while (audio.blocks.load() < count)
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// Runs the panel's steps, letting the audio thread go on between them, and
// waits until the audio thread has done its share too.
template <typename Step>
void runBoth (const AudioThread& audio, Step step)
{
    for (int i = 0; i < panelRounds; ++i)
    {
        step (i);
        std::this_thread::yield();
    }
    ASSERT_TRUE (waitForBlocks (audio, audioBlocks)) << "the audio thread did " << audio.blocks.load() << " blocks";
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

    runBoth (audio, [&] (int i)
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
    });

    // The audio thread has published spectra by now; the panel's next tick
    // copies the latest.
    panel.timerCallback();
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

    runBoth (audio, [&] (int i)
    {
        panel.compMeter->timerCallback();
        panel.deesserMeter->timerCallback();
        panel.onListenClicked ((i % 5) - 1);
        panel.compKnob->slider.setValue (-(i % 40), juce::sendNotificationSync);
        panel.stabilityButton->setToggleState ((i & 1) != 0, juce::sendNotificationSync);
        PanelTest::render (panel);
    });
}
