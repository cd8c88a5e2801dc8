// The master panel: layout, loudness reading, solo buttons, the spectrum box's
// scales and looks, and the equaliser points' picking, clicking and dragging.
//
// On the master page the panel is 640 x 508; its spectrum box is then
// (238, 414, 394, 82): L 238, T 414, W 394, H 82.

#include "plugin/PluginProcessor.h"
#include "ui/MasterControlsComponent.h"
#include "ui/MasterPanelScale.h"
#include "PanelTestHelpers.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using R = juce::Rectangle<int>;
using P = juce::Point<float>;

const R box { 238, 414, 394, 82 };

struct MasterPanel
{
    // soloed: the master's solo band before the panel is built.
    explicit MasterPanel (int soloed = -1, bool withMaster = true)
    {
        if (! withMaster)
            processor.master.reset();
        else
            processor.master->soloBand.store (soloed);
    }

    void build()
    {
        panel = std::make_unique<MasterControlsComponent> (processor);
        panel->setBounds (0, 0, 640, 508);
    }

    MasterUserEq eq() const { return processor.master->getUserEq(); }

    BrevantPluginAudioProcessor processor;
    std::unique_ptr<MasterControlsComponent> panel;
};

void tick (MasterControlsComponent& panel)
{
    static_cast<juce::Timer&> (panel).timerCallback();
}

int litBand (MasterControlsComponent& panel)
{
    int lit = -1, count = 0;
    for (int b = 0; b < 4; ++b)
        if (panel.bands[static_cast<size_t> (b)].soloButton.getToggleState())
        {
            lit = b;
            ++count;
        }
    return count > 1 ? -9 : lit;
}

// Every bin at one level, as the panel's last copy.
void flatSpectrum (MasterControlsComponent& panel, float dB)
{
    panel.spectrum.assign (2048, dB);
}
} // namespace

TEST (MasterPanel, BottomStripAndBandColumns)
{
    MasterPanel m;
    m.build();
    auto& p = *m.panel;

    // Area (8, 8, 624, 492); bottom strip (8, 410, 624, 90).
    EXPECT_EQ (p.gainLabel.getBounds(), R (8, 410, 90, 18));
    EXPECT_EQ (p.gainSlider.getBounds(), R (8, 428, 90, 72));
    EXPECT_EQ (p.lufsTitleLabel.getBounds(), R (110, 410, 120, 18));
    EXPECT_EQ (p.lufsValueLabel.getBounds(), R (110, 428, 120, 46));
    EXPECT_EQ (p.lufsUnitLabel.getBounds(), R (110, 474, 120, 16));
    EXPECT_EQ (p.spectrumArea, box);

    // Band area (8, 8, 624, 394): columns 156 wide, inset 4 at each side.
    const int left[] = { 12, 168, 324, 480 };
    for (size_t b = 0; b < 4; ++b)
    {
        SCOPED_TRACE ("band " + std::to_string (b + 1));
        const int x = left[b];
        auto& band = p.bands[b];
        EXPECT_EQ (band.title.getBounds(), R (x, 8, 148, 18));
        EXPECT_EQ (band.compLabel.getBounds(), R (x, 30, 148, 18));
        EXPECT_EQ (band.compSlider.getBounds(), R (x, 48, 148, 72));
        EXPECT_EQ (band.meter.getBounds(), R (x + 2, 122, 144, 42));
        EXPECT_EQ (band.levelLabel.getBounds(), R (x, 168, 148, 18));
        EXPECT_EQ (band.levelSlider.getBounds(), R (x, 186, 148, 72));
        EXPECT_EQ (band.satLabel.getBounds(), R (x, 262, 148, 18));
        EXPECT_EQ (band.satSlider.getBounds(), R (x, 280, 148, 72));
        EXPECT_EQ (band.soloButton.getBounds(), R (x, 358, 148, 26));
    }

    // A tiny panel: every slice is cut to what is left, never negative.
    p.setBounds (0, 0, 30, 20);
    EXPECT_GE (p.spectrumArea.getWidth(), 0);
    EXPECT_GE (p.spectrumArea.getHeight(), 0);
    EXPECT_TRUE (p.spectrumArea.isEmpty());
    for (auto* child : p.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}

TEST (MasterPanel, TextsKnobsAndBindings)
{
    MasterPanel m;
    m.build();
    auto& p = *m.panel;

    struct Knob { juce::Slider* slider; std::string id, parameter; };
    std::vector<Knob> knobs { { &p.gainSlider, "gain", "master_outputGain" } };
    for (size_t b = 0; b < 4; ++b)
    {
        const auto n = std::to_string (b + 1);
        EXPECT_EQ (p.bands[b].title.getText(), juce::String ("Band " + n));
        EXPECT_EQ (p.bands[b].compLabel.getText(), "Comp");
        EXPECT_EQ (p.bands[b].levelLabel.getText(), "Level");
        EXPECT_EQ (p.bands[b].satLabel.getText(), "Sat");
        EXPECT_EQ (p.bands[b].soloButton.getButtonText(), "SOLO");
        EXPECT_TRUE (p.bands[b].meter.horizontal);
        knobs.push_back ({ &p.bands[b].compSlider, "comp", "master_band" + n + "_threshold" });
        knobs.push_back ({ &p.bands[b].levelSlider, "level", "master_band" + n + "_level" });
        knobs.push_back ({ &p.bands[b].satSlider, "sat", "master_band" + n + "_sat" });
    }
    EXPECT_EQ (p.gainLabel.getText(), "Gain");
    EXPECT_EQ (p.lufsTitleLabel.getText(), "S-LUFS");
    EXPECT_EQ (p.lufsUnitLabel.getText(), "LUFS");
    EXPECT_EQ (p.lufsValueLabel.getText(), "-");
    EXPECT_EQ (p.lufsValueLabel.findColour (juce::Label::textColourId).getARGB(), 0xFF000000u);

    for (auto& k : knobs)
    {
        SCOPED_TRACE (k.parameter);
        EXPECT_EQ (k.slider->getComponentID(), juce::String (k.id));
        EXPECT_EQ (k.slider->getTextBoxWidth(), 60);
        EXPECT_EQ (k.slider->getTextBoxHeight(), 18);
        EXPECT_EQ (k.slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        auto* parameter = m.processor.parameters.getParameter (k.parameter);
        ASSERT_NE (parameter, nullptr);
        k.slider->setValue (k.slider->proportionOfLengthToValue (0.25), juce::sendNotificationSync);
        EXPECT_NEAR (parameter->getValue(), 0.25f, 0.02f);
        parameter->setValueNotifyingHost (0.75f);
        EXPECT_NEAR (k.slider->valueToProportionOfLength (k.slider->getValue()), 0.75, 0.02);
    }

    // Only the gain knob carries a look of its own.
    EXPECT_EQ (&p.gainSlider.getLookAndFeel(), static_cast<juce::LookAndFeel*> (&p.gainLookAndFeel));
    EXPECT_NE (&p.bands[0].compSlider.getLookAndFeel(), static_cast<juce::LookAndFeel*> (&p.gainLookAndFeel));
}

TEST (MasterPanel, LoudnessReading)
{
    struct Case { float lufs; const char* text; };
    const std::vector<Case> cases {
        { -70.0f, "-inf" }, { -69.0f, "-inf" }, { -68.96f, "-69.0" }, { -14.04f, "-14.0" },
        { -9.96f, "-10.0" }, { -23.0f, "-23.0" }, { 2.0f, "2.0" },
    };
    MasterPanel m;
    m.build();
    for (const auto& c : cases)
    {
        m.processor.master->shortTermLufs.store (c.lufs);
        tick (*m.panel);
        EXPECT_EQ (m.panel->lufsValueLabel.getText(), c.text) << c.lufs;
    }

    // No master: the reading stays "-".
    MasterPanel none (-1, false);
    none.build();
    tick (*none.panel);
    EXPECT_EQ (none.panel->lufsValueLabel.getText(), "-");
}

TEST (MasterPanel, SoloClicks)
{
    struct Case
    {
        const char* name;
        int soloedBefore;           // the master's solo as the panel is built
        int litAtStart;
        std::vector<int> clicks;    // band indexes
        int masterAfter, litAfter;
    };
    const std::vector<Case> cases {
        { "second band", -1, -1, { 1 }, 1, 1 },
        { "second band twice", -1, -1, { 1, 1 }, -1, -1 },
        { "second then third", -1, -1, { 1, 2 }, 2, 2 },
        { "fourth", -1, -1, { 3 }, 3, 3 },
        { "built while the second solos", 1, 1, {}, 1, 1 },
        { "built while the second solos, then its button", 1, 1, { 1 }, -1, -1 },
        { "built while the second solos, then the first", 1, 1, { 0 }, 0, 0 },
        { "built while the fourth solos", 3, 3, {}, 3, 3 },
        { "built with no band playing (4): nothing lit", 4, -1, { 2 }, 2, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MasterPanel m (c.soloedBefore);
        m.build();
        EXPECT_EQ (litBand (*m.panel), c.litAtStart);
        for (int b : c.clicks)
            m.panel->bands[static_cast<size_t> (b)].soloButton.onClick();
        EXPECT_EQ (m.processor.master->soloBand.load(), c.masterAfter);
        EXPECT_EQ (litBand (*m.panel), c.litAfter);
        EXPECT_FALSE (m.panel->bands[0].soloButton.getClickingTogglesState());
    }
}

TEST (MasterPanel, AxisMappingAndGrid)
{
    using namespace MasterPanelScale;

    // y(dB) = T + H (1 - (dB + 90) / 80), held to the box.
    struct Level { double dB; float y; };
    for (auto l : { Level { -50.0, 455.0f }, Level { -10.0, 414.0f }, Level { -90.0, 496.0f },
                    Level { 0.0, 414.0f }, Level { -120.0, 496.0f }, Level { -30.0, 434.5f } })
        EXPECT_FLOAT_EQ (levelY (box, l.dB), l.y) << l.dB;

    // Grid x truncated; 1.30103 is a hair above log10 20, so 20 Hz gives a
    // tiny negative offset (0) and 20 kHz 393.99..., i.e. 631, not 632.
    struct Grid { double f; int x; int captionLeft; };
    for (auto g : { Grid { 20, 238, 238 }, Grid { 100, 329, 317 }, Grid { 1000, 461, 449 },
                    Grid { 10000, 592, 580 }, Grid { 20000, 631, 608 } })
    {
        EXPECT_EQ (gridX (box, g.f), g.x) << g.f;
        EXPECT_EQ (gridCaptionLeft (box, g.x), g.captionLeft) << g.f;
    }

    // Columns span 20 Hz .. 20 kHz.
    EXPECT_NEAR (columnFrequency (0, 394), 20.0, 1e-5);
    EXPECT_NEAR (columnFrequency (393, 394), 20000.0, 1e-2);
    EXPECT_NEAR (columnFrequency (131, 394), 200.0, 1e-3); // 3 x 131 / 393 = 1 decade

    // Points: x by log frequency (held to 20 Hz .. 20 kHz), y +3 dB at the top.
    struct Point { float f, g; float x, y; };
    for (auto pt : { Point { 200, 0, 369.333f, 455 }, Point { 2000, 0, 500.667f, 455 }, Point { 8000, 0, 579.74f, 455 },
                     Point { 1000, 3, 461.133f, 414 }, Point { 1000, -3, 461.133f, 496 }, Point { 5, 0, 238.0f, 455 },
                     Point { 40000, 0, 632.0f, 455 } })
    {
        const auto c = pointCentre (box, pt.f, pt.g);
        EXPECT_NEAR (c.x, pt.x, 0.01f) << pt.f;
        EXPECT_NEAR (c.y, pt.y, 0.01f) << pt.g;
    }

    struct Text { float g; const char* text; };
    for (auto t : { Text { 1.5366f, "+1.5" }, Text { -2.0f, "-2.0" }, Text { 3.0f, "+3.0" }, Text { 0.04f, "+0.0" } })
        EXPECT_EQ (gainText (t.g), t.text);
}

TEST (MasterPanel, PickingAtTheDistanceBoundary)
{
    struct Case { const char* name; P press; int picked; };
    const std::vector<Case> cases {
        { "11.005 below point 0", { 369, 466 }, 0 },
        { "12.005 below point 0", { 369, 467 }, -1 },
        { "11.67 right of point 0", { 381, 455 }, 0 },
        { "12.67 right of point 0", { 382, 455 }, -1 },
        { "on point 2", { 580, 455 }, 2 },
        { "outside the box", { 369, 412 }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MasterPanel m;
        m.build();
        m.panel->mouseDown (PanelTest::mouseAt (*m.panel, c.press, c.press, false));
        EXPECT_EQ (m.panel->dragIndex, c.picked);
        EXPECT_FALSE (m.panel->dragMoved);
    }

    // Points 0 and 1 both within reach: the lower index wins.
    MasterPanel m;
    m.build();
    m.panel->eqHandles[0].freq = 1000.0f; // x 461.13
    m.panel->eqHandles[1].freq = 1100.0f; // x 466.55
    const P press { 464, 455 };
    m.panel->mouseDown (PanelTest::mouseAt (*m.panel, press, press, false));
    EXPECT_EQ (m.panel->dragIndex, 0);

    // A disabled point can still be picked.
    m.panel->mouseUp (PanelTest::mouseAt (*m.panel, press, press, false));
    EXPECT_FALSE (m.panel->eqHandles[0].enabled);
    m.panel->mouseDown (PanelTest::mouseAt (*m.panel, press, press, false));
    EXPECT_EQ (m.panel->dragIndex, 0);
}

TEST (MasterPanel, ClicksToggleAPointWithItsSavedGain)
{
    // A point restored at -2 dB: off sends 0 dB and keeps -2 on screen, on
    // brings -2 dB back.
    MasterPanel m;
    m.processor.master->setUserEqPoint (0, 200.0f, -2.0f);
    m.build();
    auto& h = m.panel->eqHandles[0];
    EXPECT_FLOAT_EQ (h.gainDb, -2.0f);
    EXPECT_FLOAT_EQ (h.savedGainDb, -2.0f);

    const P onPoint { 369, 482 }; // centre (369.33, 414 + 82 x (0.5 + 2/6) = 482.33)
    PanelTest::click (*m.panel, onPoint);
    EXPECT_FALSE (h.enabled);
    EXPECT_FLOAT_EQ (h.gainDb, -2.0f);
    EXPECT_FLOAT_EQ (m.eq().gainDb[0], 0.0f);
    EXPECT_FLOAT_EQ (m.eq().freq[0], 200.0f);
    EXPECT_EQ (m.panel->dragIndex, -1);

    PanelTest::click (*m.panel, onPoint);
    EXPECT_TRUE (h.enabled);
    EXPECT_FLOAT_EQ (h.gainDb, -2.0f);
    EXPECT_FLOAT_EQ (m.eq().gainDb[0], -2.0f);

    // A gain set by a drag in this panel comes back the same way.
    PanelTest::drag (*m.panel, { 501, 455 }, { 435, 434 });
    auto& h1 = m.panel->eqHandles[1];
    PanelTest::click (*m.panel, { 435, 434 });
    EXPECT_FALSE (h1.enabled);
    EXPECT_FLOAT_EQ (m.eq().gainDb[1], 0.0f);
    PanelTest::click (*m.panel, { 435, 434 });
    EXPECT_TRUE (h1.enabled);
    EXPECT_NEAR (m.eq().gainDb[1], 1.5366f, 1e-3f);
}

TEST (MasterPanel, DragReachesTheMasterOnlyOnRelease)
{
    MasterPanel m;
    m.build();
    auto& p = *m.panel;

    const P from { 501, 455 }, to { 435, 434 };
    p.mouseDown (PanelTest::mouseAt (p, from, from, false));
    EXPECT_EQ (p.dragIndex, 1);
    p.mouseDrag (PanelTest::mouseAt (p, to, from, true));

    // u = 197 / 394 = 0.5: 10^(1.5 + 1.30103) = 632.456 Hz;
    // v = 20 / 82: (0.5 - 0.2439) x 6 = +1.537 dB.
    EXPECT_NEAR (p.eqHandles[1].freq, 632.456f, 0.01f);
    EXPECT_NEAR (p.eqHandles[1].gainDb, 1.5366f, 1e-3f);
    EXPECT_NEAR (p.eqHandles[1].savedGainDb, 1.5366f, 1e-3f);
    EXPECT_TRUE (p.dragMoved);
    EXPECT_FLOAT_EQ (m.eq().freq[1], 2000.0f);
    EXPECT_FLOAT_EQ (m.eq().gainDb[1], 0.0f);

    p.mouseUp (PanelTest::mouseAt (p, to, from, true));
    EXPECT_NEAR (m.eq().freq[1], 632.456f, 0.01f);
    EXPECT_NEAR (m.eq().gainDb[1], 1.5366f, 1e-3f);
    EXPECT_TRUE (p.eqHandles[1].enabled);
    EXPECT_EQ (p.dragIndex, -1);
    EXPECT_FALSE (p.dragMoved);

    // The others are untouched.
    EXPECT_FLOAT_EQ (m.eq().freq[0], 200.0f);
    EXPECT_FLOAT_EQ (m.eq().freq[2], 8000.0f);
}

TEST (MasterPanel, DragsPastTheEdgesHoldToTheRange)
{
    struct Case { const char* name; P to; float freq, gain; };
    const std::vector<Case> cases {
        { "above and left", { 200, 380 }, 20.0f, 3.0f },
        { "below and right", { 700, 530 }, 20000.0f, -3.0f },
        { "just above", { 435, 413 }, 632.456f, 3.0f },
        { "just below", { 435, 497 }, 632.456f, -3.0f },
        { "left at mid height", { 100, 455 }, 20.0f, 0.0f },
        { "right at the top edge", { 640, 414 }, 20000.0f, 3.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MasterPanel m;
        m.build();
        PanelTest::drag (*m.panel, { 580, 455 }, c.to);
        EXPECT_NEAR (m.panel->eqHandles[2].freq, c.freq, c.freq * 1e-5f);
        EXPECT_NEAR (m.panel->eqHandles[2].gainDb, c.gain, 1e-5f);
        EXPECT_NEAR (m.eq().freq[2], c.freq, c.freq * 1e-5f);
        EXPECT_NEAR (m.eq().gainDb[2], c.gain, 1e-5f);
    }
}

TEST (MasterPanel, DisabledPointDoesNotMoveAndSwitchesOnWhenReleased)
{
    MasterPanel m;
    m.build();
    auto& h = m.panel->eqHandles[0];
    PanelTest::click (*m.panel, { 369, 455 });
    ASSERT_FALSE (h.enabled);

    PanelTest::drag (*m.panel, { 369, 455 }, { 435, 420 });
    EXPECT_TRUE (h.enabled);
    EXPECT_FLOAT_EQ (h.freq, 200.0f);
    EXPECT_FLOAT_EQ (h.gainDb, 0.0f);
    EXPECT_FLOAT_EQ (m.eq().freq[0], 200.0f);
    EXPECT_FLOAT_EQ (m.eq().gainDb[0], 0.0f);
}

TEST (MasterPanel, WithoutAMasterGesturesChangeOnlyThePanel)
{
    MasterPanel m (-1, false);
    m.build();
    EXPECT_FLOAT_EQ (m.panel->eqHandles[0].freq, 200.0f);
    EXPECT_FLOAT_EQ (m.panel->eqHandles[1].freq, 2000.0f);
    EXPECT_FLOAT_EQ (m.panel->eqHandles[2].freq, 8000.0f);
    PanelTest::drag (*m.panel, { 501, 455 }, { 435, 434 });
    EXPECT_NEAR (m.panel->eqHandles[1].freq, 632.456f, 0.01f);
    m.panel->bands[2].soloButton.onClick();
    EXPECT_EQ (litBand (*m.panel), 2);
    tick (*m.panel);
    EXPECT_TRUE (m.panel->spectrum.empty());
    PanelTest::render (*m.panel);
}

TEST (MasterPanel, TimerCopiesOnlyAFreshSpectrum)
{
    MasterPanel m;
    m.processor.master->analyzer.prepare (48000.0);
    m.build();
    tick (*m.panel);
    EXPECT_TRUE (m.panel->spectrum.empty());

    // A 1 kHz tone: one full window makes one published spectrum.
    auto& analyzer = m.processor.master->analyzer;
    for (int i = 0; i < SpectrumAnalyzer::fftSize; ++i)
        analyzer.pushSample (0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * i / 48000.0f));
    ASSERT_TRUE (analyzer.newDataReady.load());

    tick (*m.panel);
    ASSERT_EQ (m.panel->spectrum.size(), 2048u);
    EXPECT_FALSE (analyzer.newDataReady.load());
    const int peak = static_cast<int> (std::max_element (m.panel->spectrum.begin(), m.panel->spectrum.end())
                                       - m.panel->spectrum.begin());
    EXPECT_NEAR (peak, 85, 1); // 1000 x 4096 / 48000 = 85.3

    // Nothing new: the copy stays.
    const auto copy = m.panel->spectrum;
    tick (*m.panel);
    EXPECT_EQ (m.panel->spectrum, copy);
}

// A tick repaints the spectrum box only for a spectrum unlike the one shown
// (the analyser publishes silence as often as music), and the loudness
// reading only when its text changes; never anything else.
TEST (MasterPanel, TimerRepaintsOnlyWhatChanged)
{
    MasterPanel m;
    auto& master = *m.processor.master;
    master.analyzer.prepare (48000.0);
    master.shortTermLufs.store (-14.0f);
    m.build();
    m.panel->setVisible (true);
    tick (*m.panel); // "-14.0" on the label
    const R label = m.panel->lufsValueLabel.getBounds();

    auto publishTone = [&analyzer = master.analyzer]
    {
        for (int i = 0; i < SpectrumAnalyzer::hopSize; ++i)
            analyzer.pushSample (0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * i / 48000.0f));
    };
    for (int i = 0; i < 2; ++i)
        publishTone(); // one full window: one spectrum
    ASSERT_TRUE (master.analyzer.newDataReady.load());

    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<R> repainted;
    };
    const Step steps[] = {
        { "a first spectrum", [] {}, { box } },
        { "nothing new", [] {}, {} },
        { "the same spectrum published again", [&] { master.analyzer.newDataReady.store (true); }, {} },
        { "a new window of the tone", publishTone, { box } },
        { "louder", [&] { master.shortTermLufs.store (-13.0f); }, { label } },
        { "louder by less than the last digit", [&] { master.shortTermLufs.store (-13.04f); }, {} },
        { "both", [&] { publishTone(); master.shortTermLufs.store (-69.5f); }, { label, box } },
    };

    RepaintRecorder recorder (*m.panel);
    for (const auto& step : steps)
    {
        recorder.clear();
        step.change();
        tick (*m.panel);
        EXPECT_EQ (recorder.areas(), step.repainted) << step.what;
    }
    EXPECT_EQ (m.panel->lufsValueLabel.getText(), "-inf");
}

// The box's background is kept between paints (as a picture at whole-number
// scales): a panel that paints from what it kept, after a resize and as the
// user drags the editor's corner from scale to scale, shows the pixels of a
// panel that draws everything anew.
TEST (MasterPanel, KeptBoxLooksTheSameAsDrawnAnew)
{
    struct Step { float scale; int width, height; };
    const Step steps[] = {
        { 1.0f, 640, 508 }, { 2.0f, 640, 508 }, { 1.5f, 640, 508 }, { 1.0f, 640, 508 },
        { 1.0f, 700, 540 }, { 2.0f, 700, 540 }, { 1.0f, 700, 540 },
    };

    MasterPanel kept, anew;
    for (auto* m : { &kept, &anew })
    {
        m->processor.master->analyzer.prepare (48000.0);
        m->build();
        m->panel->spectrum.resize (2048);
        for (size_t i = 0; i < 2048; ++i)
            m->panel->spectrum[i] = -30.0f - 25.0f * std::log10 (1.0f + (float) i) + 4.0f * std::sin (0.05f * (float) i);
    }
    anew.panel->keepBoxPicture = false;

    for (const auto& step : steps)
    {
        juce::Image pictures[2];
        for (int k = 0; k < 2; ++k)
        {
            auto& panel = *(k == 0 ? kept : anew).panel;
            panel.setSize (step.width, step.height);
            // Twice: the second paint uses what the first one kept.
            for (int paint = 0; paint < 2; ++paint)
            {
                pictures[k] = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) step.width * step.scale),
                                           juce::roundToInt ((float) step.height * step.scale), true);
                juce::Graphics g (pictures[k]);
                g.addTransform (juce::AffineTransform::scale (step.scale));
                panel.paintEntireComponent (g, true);
            }
        }

        int differing = 0;
        for (int y = 0; y < pictures[0].getHeight(); ++y)
            for (int x = 0; x < pictures[0].getWidth(); ++x)
                if (pictures[0].getPixelAt (x, y).getARGB() != pictures[1].getPixelAt (x, y).getARGB())
                    ++differing;
        EXPECT_EQ (differing, 0) << "scale " << step.scale << ", " << step.width << " x " << step.height;
    }
}

TEST (MasterPanel, EmptyAndFilledSpectrumLooks)
{
    MasterPanel m;
    m.processor.master->analyzer.prepare (48000.0);
    m.build();

    juce::Image card (juce::Image::ARGB, 640, 508, true);
    {
        juce::Graphics g (card);
        BrevantLookAndFeel::drawBurst (g, card.getBounds(), BrevantLookAndFeel::masterLevel);
    }

    // No data yet: only the card where the box would be, points invisible.
    const auto empty = PanelTest::render (*m.panel);
    for (auto pt : { juce::Point<int> (288, 419), juce::Point<int> (369, 455), juce::Point<int> (500, 455) })
        EXPECT_EQ (PanelTest::argb (empty, pt.x, pt.y), PanelTest::argb (card, pt.x, pt.y));

    // ... yet the points answer to the mouse.
    PanelTest::click (*m.panel, { 369, 455 });
    EXPECT_FALSE (m.panel->eqHandles[0].enabled);
    EXPECT_FLOAT_EQ (m.eq().gainDb[0], 0.0f);

    // Silence: the box's own colour above the corridor, a grey disabled point.
    flatSpectrum (*m.panel, -100.0f);
    const auto filled = PanelTest::render (*m.panel);
    EXPECT_EQ (PanelTest::argb (filled, 288, 419), 0xff0a1020u);
    EXPECT_EQ (PanelTest::argb (filled, 369, 455), 0xff666666u);
    EXPECT_NE (PanelTest::argb (filled, 288, 419), PanelTest::argb (card, 288, 419));
}

TEST (MasterPanel, SpectrumBinsAt48And32kHz)
{
    // Every bin at -20 dB: the curve runs at y 414 + 82 x 1/8 = 424.25 and is
    // filled 0xb2059669 over the box (0xff0a1020) below it. At 48 kHz the
    // right edge is bin 1706.7, so every column is drawn. At 32 kHz columns
    // above 15992 Hz (bin 2047) are left out: the last drawn column is 380
    // (x 618), and the path closes straight down to (632, 496).
    const juce::uint32 fill = 0xff066e53; // 0xb2059669 over 0xff0a1020
    struct Case { double rate; juce::uint32 nearRightEdge; };
    for (auto c : { Case { 48000.0, fill }, Case { 32000.0, 0xff0a1020 } })
    {
        SCOPED_TRACE (c.rate);
        MasterPanel m;
        m.processor.master->analyzer.prepare (c.rate);
        m.build();
        flatSpectrum (*m.panel, -20.0f);
        const auto image = PanelTest::render (*m.panel);

        EXPECT_TRUE (uitest::pixelIs (image, 538, 444, fill, 2));
        EXPECT_TRUE (uitest::pixelIs (image, 628, 444, c.nearRightEdge, 2));
        EXPECT_EQ (PanelTest::argb (image, 538, 419), 0xff0a1020u); // above the curve
    }
}

TEST (MasterPanel, ShortSpectrumOrNoRateDrawsNoCurve)
{
    // A copy shorter than the analyser's bins, or a rate that is not positive,
    // leaves the curve out instead of reading past the copy.
    struct Case { const char* name; size_t bins; double rate; };
    for (auto c : { Case { "ten bins", 10, 48000.0 }, Case { "zero rate", 2048, 0.0 } })
    {
        SCOPED_TRACE (c.name);
        MasterPanel m;
        m.processor.master->analyzer.prepare (c.rate);
        m.build();
        m.panel->spectrum.assign (c.bins, -20.0f);
        const auto image = PanelTest::render (*m.panel);
        EXPECT_EQ (PanelTest::argb (image, 538, 444), 0xff0a1020u);
    }
}

TEST (MasterPanel, DraggedFrequenciesReachTheMasterThroughItsClamps)
{
    // At 32 kHz a point dragged to the right edge asks for 20 kHz, above the
    // rate's Nyquist frequency. The master keeps the value as given and holds
    // it inside its usable range when it designs the bell, so the output stays
    // finite.
    MasterPanel m;
    m.processor.prepareToPlay (32000.0, 256);
    m.processor.setActiveModule (static_cast<int> (ActiveModuleKind::master), -1, -1);
    m.build();
    PanelTest::drag (*m.panel, { 580, 455 }, { 700, 380 });
    EXPECT_NEAR (m.eq().freq[2], 20000.0f, 0.01f);
    EXPECT_FLOAT_EQ (m.eq().gainDb[2], 3.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (9);
    bool finite = true;
    for (int block = 0; block < 200; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        m.processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i)) && std::abs (buffer.getSample (c, i)) < 4.0f;
    }
    EXPECT_TRUE (finite);
}
