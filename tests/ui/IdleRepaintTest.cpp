// What an open editor repaints while nothing on it changes, and what a moving
// meter repaints. No message loop runs: every component timer of the page is
// ticked by hand on a simulated clock, as often as it would fire, while the
// instance is fed 512-sample blocks at 48 kHz, so nothing here depends on
// how busy the machine is.

#include "EditorTestSupport.h"
#include "RepaintRecorder.h"

#include "ui/GainReductionMeter.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Every running component timer inside root: the editor's own, the
    // panels', the meters', any child's.
    void collectTimers (juce::Component& c, std::vector<juce::Timer*>& timers)
    {
        if (auto* timer = dynamic_cast<juce::Timer*> (&c))
            if (timer->isTimerRunning())
                timers.push_back (timer);
        for (auto* child : c.getChildren())
            collectTimers (*child, timers);
    }

    // A simulated clock in whole milliseconds: each timer fires at every
    // multiple of its interval, and the instance gets each block when its
    // audio is due.
    struct Clock
    {
        BrevantPluginAudioProcessor& processor;
        juce::Component& root;
        std::function<float()> signal; // one sample; silence when empty
        long long now = 0;
        long long samplesFed = 0;

        void run (int milliseconds)
        {
            std::vector<juce::Timer*> timers;
            collectTimers (root, timers);
            ASSERT_FALSE (timers.empty());

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int step = 0; step < milliseconds; ++step)
            {
                ++now;
                while ((double) samplesFed < (double) now * sampleRate / 1000.0)
                {
                    buffer.clear();
                    if (signal)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (0, i, signal()), buffer.setSample (1, i, buffer.getSample (0, i));
                    processor.processBlock (buffer, midi);
                    samplesFed += blockSize;
                }
                for (auto* timer : timers)
                    if (now % timer->getTimerInterval() == 0)
                        timer->timerCallback();
            }
        }
    };

    enum class Page { song, track, strip, room, master };

    struct PageCase
    {
        const char* name;
        Page page;
        const char* track; // the processor's track type, "" for none
    };

    const PageCase pageCases[] = {
        { "song", Page::song, nullptr },
        { "track", Page::track, "" },
        { "Vocal strip", Page::strip, "Vocal" },
        { "Vocal Room", Page::room, "Vocal Room" },
        { "Master", Page::master, "Master" },
    };

    void prepare (BrevantPluginAudioProcessor& p, const PageCase& c)
    {
        p.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
        if (c.track == nullptr)
            return;
        p.applySongSettingsInternal ({ 97.5, 432, 10, false, true });
        p.setLastMixplanData (p.mixplanRawText, c.track);
    }

    UiState expectedState (Page page)
    {
        switch (page)
        {
            case Page::song:  return UiState::songPage;
            case Page::track: return UiState::trackPage;
            default:          return UiState::modulePage;
        }
    }

    // The meter that moves in the meter test: the compressor's on a strip, the
    // second band's on the master.
    GainReductionMeter* meterOf (BrevantPluginAudioProcessorEditor& e)
    {
        if (auto* strip = Access::stripPanel (e))
            return strip->compMeter.get();
        if (auto* master = Access::masterPanel (e))
            return &master->bands[1].meter;
        return nullptr;
    }
}

TEST_F (EditorTest, ASilentUntouchedPagePaintsNothingOnceSettled)
{
    for (const auto& c : pageCases)
    {
        SCOPED_TRACE (c.name);
        BrevantPluginAudioProcessor p;
        prepare (p, c);
        BrevantPluginAudioProcessorEditor e (p);
        e.setVisible (true);
        ASSERT_EQ (e.getUiState(), expectedState (c.page));

        RepaintRecorder recorder (e);
        Clock clock { p, e, {} };

        // Settles: the page flash fades (at most 11 ticks of 750 ms) and the
        // master's spectrum of silence comes to rest.
        clock.run (15000);

        recorder.clear();
        clock.run (2000);
        EXPECT_TRUE (recorder.areas().empty()) << recorder.areas().size() << " repaints, the first "
                                               << recorder.areas().front().toString();
    }
}

TEST_F (EditorTest, AMovingMeterRepaintsOnlyItsOwnBounds)
{
    for (const auto& c : pageCases)
    {
        if (c.page != Page::strip && c.page != Page::master)
            continue;
        SCOPED_TRACE (c.name);
        BrevantPluginAudioProcessor p;
        prepare (p, c);
        BrevantPluginAudioProcessorEditor e (p);
        e.setVisible (true);

        RepaintRecorder recorder (e);
        Clock clock { p, e, {} };
        clock.run (15000);

        auto* meter = meterOf (e);
        ASSERT_NE (meter, nullptr);
        const auto bounds = e.getLocalArea (meter->getParentComponent(), meter->getBounds());

        // A reduction that swings between 0 and 10 dB once a second, while
        // the instance itself hears silence.
        double t = 0.0;
        meter->valueSource = [&t]
        {
            t += 0.033;
            return (float) (5.0 + 5.0 * std::sin (juce::MathConstants<double>::twoPi * t));
        };

        recorder.clear();
        clock.run (2000);

        // Many ticks move the bar by a pixel or more: it swings over most of
        // its full scale, tens of pixels long, once a second.
        EXPECT_GE (recorder.areas().size(), 20u);
        for (const auto& area : recorder.areas())
            EXPECT_EQ (area.toString(), bounds.toString());
    }
}

// The editor's own tick repaints the flash's panel (the page inset by 10) on
// each tick while the flash is on, the last one included so that the page is
// left without it, and the key-finder box when its text changes.
TEST_F (EditorTest, TheEditorsTickRepaintsTheFlashAndTheKeyBoxOnly)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor e (p);
    e.setVisible (true);
    ASSERT_EQ (e.getUiState(), UiState::songPage);
    const auto keyBox = Access::areas (e).keyFinder;
    const auto flashPanel = juce::Rectangle<int> (10, 10, e.getWidth() - 20, e.getHeight() - 20);

    RepaintRecorder recorder (e);
    e.timerCallback(); // "–" already shown
    EXPECT_TRUE (recorder.areas().empty());

    // 0.2 fades in four ticks: 0.14, 0.08, 0.02, 0.
    Access::setFlashLevel (e, 0.2f);
    for (int tick = 0; tick < 6; ++tick)
        e.timerCallback();
    EXPECT_EQ (recorder.areas(), std::vector<juce::Rectangle<int>> (4, flashPanel));

    recorder.clear();
    p.keyFinder.hasSignal = true;
    p.keyFinder.blockCount = 1;
    e.timerCallback(); // "Analyzing..."
    e.timerCallback(); // the same text
    EXPECT_EQ (recorder.areas(), std::vector<juce::Rectangle<int>> { keyBox });
}
