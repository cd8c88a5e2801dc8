// The channel-strip panel: which columns every strip shows, where they go, the
// listen buttons, the meters and the bindings to the parameter tree.

#include "plugin/PluginProcessor.h"
#include "ui/ChannelStripControlsComponent.h"
#include "ui/GainReductionMeter.h"
#include "ui/StripPanelLayout.h"
#include "PanelTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// What one knob column must show. The component id selects the knob's accent colour, so it repeats
// where columns share a look: each boost band is a \"character\" knob, and only the parameter
// tells them apart.
struct Column
{
    const char* knobId;
    const char* caption;
    const char* parameter;
};

// The expected face of one strip, looked up by its index in the processor's definitions. The
// widths follow 120 per column plus 10, so three columns give 370 and nine give 1090; strip 4 is
// the exception, with five columns at 790.
struct StripCase
{
    int strip;
    int panelWidth;           // module page width less 40
    std::vector<Column> columns;
    const char* toggle;       // "" none
    // One for the cut column if the strip has it, plus one per boost band. The kick has a cut and
    // two bands, so 3; a strip with neither has 0.
    int listenButtons;
};

// Every strip's columns left to right, from the definition table and the
// knob table: compressor, de-esser, cut, boost bands, stage, layer, pocket,
// delay, room.
const std::vector<StripCase>& stripCases()
{
    static const std::vector<StripCase> cases {
        { 0, 1090, { { "comp", "Comp", "vocal_threshold" }, { "deesser", "DeEsser", "vocal_deesserAmount" },
                     { "cut", "Cut", "vocal_cutGain" }, { "character", "Character", "vocal_boost1Gain" },
                     { "character", "Character", "vocal_boost2Gain" }, { "character", "Character", "vocal_boost3Gain" },
                     { "air", "Air", "vocal_airAmount" }, { "delay", "Delay", "vocal_delayLevel" },
                     { "room", "Room", "vocal_roomLevel" } }, "Stability", 4 },
        { 1, 490, { { "comp", "Comp", "backingVocalBus_threshold" }, { "deesser", "DeEsser", "backingVocalBus_deesserAmount" },
                    { "air", "Air", "backingVocalBus_airAmount" }, { "room", "Room", "backingVocalBus_roomLevel" } },
          "Stability", 0 },
        { 2, 730, { { "comp", "Comp", "bass_threshold" }, { "cut", "Cut", "bass_cutGain" },
                    { "character", "Character", "bass_boost1Gain" }, { "character", "Character", "bass_boost2Gain" },
                    { "tube", "Tube", "bass_tubeAmount" }, { "level", "Pocket", "bass_pocket" } }, "Phase", 3 },
        { 3, 490, { { "comp", "Comp", "instrumentBus_threshold" }, { "cut", "Cut", "instrumentBus_cutGain" },
                    { "character", "Character", "instrumentBus_boostGain" }, { "room", "Room", "instrumentBus_roomLevel" } },
          "", 2 },
        { 4, 790, { { "comp", "Comp", "melodyBus_threshold" }, { "character", "Character", "melodyBus_boost1Gain" },
                    { "character", "Character", "melodyBus_boost2Gain" }, { "delay", "Ping-Pong", "melodyBus_delayLevel" },
                    { "room", "Room", "melodyBus_roomLevel" } }, "", 2 },
        { 5, 370, { { "comp", "Comp", "drumBus_threshold" }, { "air", "Air", "drumBus_airAmount" },
                    { "room", "Room", "drumBus_roomLevel" } }, "", 0 },
        { 6, 610, { { "comp", "Comp", "kick_threshold" }, { "cut", "Cut", "kick_cutGain" },
                    { "character", "Character", "kick_boost1Gain" }, { "character", "Character", "kick_boost2Gain" },
                    { "sub", "Sub", "kick_subAmount" } }, "", 3 },
        { 7, 850, { { "comp", "Comp", "snare_threshold" }, { "cut", "Cut", "snare_cutGain" },
                    { "character", "Character", "snare_boost1Gain" }, { "character", "Character", "snare_boost2Gain" },
                    { "character", "Character", "snare_boost3Gain" }, { "snap", "Snap", "snare_snapAmount" },
                    { "level", "Layer", "snare_layerLevel" } }, "Phase", 4 },
        { 8, 370, { { "comp", "Comp", "hihat_threshold" }, { "cut", "Cut", "hihat_cutGain" },
                    { "character", "Character", "hihat_boostGain" } }, "", 2 },
        { 9, 490, { { "comp", "Comp", "tom1_threshold" }, { "cut", "Cut", "tom1_cutGain" },
                    { "character", "Character", "tom1_boost1Gain" }, { "character", "Character", "tom1_boost2Gain" } }, "", 3 },
        { 10, 490, { { "comp", "Comp", "tom2_threshold" }, { "cut", "Cut", "tom2_cutGain" },
                     { "character", "Character", "tom2_boost1Gain" }, { "character", "Character", "tom2_boost2Gain" } }, "", 3 },
        { 11, 490, { { "comp", "Comp", "tom3_threshold" }, { "cut", "Cut", "tom3_cutGain" },
                     { "character", "Character", "tom3_boost1Gain" }, { "character", "Character", "tom3_boost2Gain" } }, "", 3 },
        { 12, 490, { { "comp", "Comp", "tom4_threshold" }, { "cut", "Cut", "tom4_cutGain" },
                     { "character", "Character", "tom4_boost1Gain" }, { "character", "Character", "tom4_boost2Gain" } }, "", 3 },
        { 13, 490, { { "comp", "Comp", "overhead_threshold" }, { "cut", "Cut", "overhead_cutGain" },
                     { "character", "Character", "overhead_boost1Gain" }, { "character", "Character", "overhead_boost2Gain" } },
          "Phase", 3 },
    };
    return cases;
}

// A complete processor with one strip's panel on it, as the fixture for the tests below. Each
// instance has its own processor, so parameters and listen states never carry over between cases.
struct StripPanel
{
    explicit StripPanel (int strip, int width = 0, int height = 178)
    {
        // The strip is made active before the panel is built. The meters and the listen buttons
        // work on the processor's active strip, so tests that want another one, or none, call
        // setActiveModule again afterwards.
        processor.setActiveModule (static_cast<int> (ActiveModuleKind::channelStrip), strip, -1);
        panel = std::make_unique<ChannelStripControlsComponent> (
            processor, processor.channelStripDefs[static_cast<size_t> (strip)], strip);
        // A width of 0 means the default of 610, which is the kick's panel width. The default
        // height of 178 is the one the hand-worked layout numbers assume.
        panel->setBounds (0, 0, width > 0 ? width : 610, height);
    }

    ChannelStripDsp& strip (int index) { return *processor.channelStrips[static_cast<size_t> (index)]; }

    // Reads the tree's live value in the parameter's own units. The id must exist, since the
    // pointer is dereferenced without a check.
    float parameter (const juce::String& id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    // The processor must stay declared before the panel: members are destroyed in reverse order,
    // so the panel and its parameter attachments go first, while the tree they refer to still
    // exists.
    BrevantPluginAudioProcessor processor;
    std::unique_ptr<ChannelStripControlsComponent> panel;
};

// Matches the whole text, so \"L\" finds just the listen buttons. The result keeps the order in
// which childrenOf returns them, and is empty if there is no match.
std::vector<juce::TextButton*> buttonsWithText (juce::Component& panel, const juce::String& text)
{
    std::vector<juce::TextButton*> found;
    for (auto* button : PanelTest::childrenOf<juce::TextButton> (panel))
        if (button->getButtonText() == text)
            found.push_back (button);
    return found;
}

// A component keeps its alpha in 8 bits.
constexpr float alphaStep = 1.0f / 255.0f;

// Runs one animation tick by hand and returns the displayed value, so the result does not depend
// on real time or a running message loop. The call goes through the Timer base class, where
// timerCallback is public.
float meterStep (GainReductionMeter& meter)
{
    static_cast<juce::Timer&> (meter).timerCallback();
    return meter.value;
}
} // namespace

TEST (ChannelStripPanel, EveryStripShowsItsColumnsButtonsAndBindings)
{
    for (const auto& c : stripCases())
    {
        SCOPED_TRACE ("strip " + std::to_string (c.strip));
        StripPanel s (c.strip, c.panelWidth);

        const auto sliders = PanelTest::childrenOf<juce::Slider> (*s.panel);
        std::vector<juce::Label*> captions;
        for (auto* label : PanelTest::childrenOf<juce::Label> (*s.panel))
            captions.push_back (label);

        // The counts are asserted rather than expected because the loop below uses one index for
        // all three lists. The match by index also fixes the child order: knobs and captions must
        // have been added from left to right.
        ASSERT_EQ (sliders.size(), c.columns.size());
        ASSERT_EQ (captions.size(), c.columns.size());
        for (size_t i = 0; i < c.columns.size(); ++i)
        {
            SCOPED_TRACE (c.columns[i].caption);
            EXPECT_EQ (sliders[i]->getComponentID(), c.columns[i].knobId);
            EXPECT_EQ (captions[i]->getText(), c.columns[i].caption);
            EXPECT_EQ (captions[i]->getX(), sliders[i]->getX());
            EXPECT_EQ (sliders[i]->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
            EXPECT_EQ (sliders[i]->getTextBoxPosition(), juce::Slider::TextBoxBelow);

            // The knob drives the named parameter.
            auto* parameter = s.processor.parameters.getParameter (c.columns[i].parameter);
            // A parameter id missing from the layout stops the test here, before the pointer is
            // used.
            ASSERT_NE (parameter, nullptr);
            // Moves the knob to 70 % of its travel, not to a value of 0.7. The parameter must then
            // also sit at 0.7 of its normalised range, which holds only if knob and parameter
            // share range and skew. The tolerance of 0.02 leaves room for snapping to the
            // parameter's step.
            sliders[i]->setValue (sliders[i]->proportionOfLengthToValue (0.7), juce::sendNotificationSync);
            EXPECT_NEAR (parameter->getValue(), 0.7f, 0.02f);
        }

        EXPECT_EQ (buttonsWithText (*s.panel, "Stability").size(), std::string (c.toggle) == "Stability" ? 1u : 0u);
        EXPECT_EQ (buttonsWithText (*s.panel, "Phase").size(), std::string (c.toggle) == "Phase" ? 1u : 0u);
        EXPECT_EQ (buttonsWithText (*s.panel, "L").size(), static_cast<size_t> (c.listenButtons));
        // The cut listen button must exist exactly when the strip's definition has cut bands. This
        // ties the panel to the definition itself and not only to the count in the table.
        EXPECT_EQ (s.panel->cutListenButton != nullptr,
                   ! s.processor.channelStripDefs[static_cast<size_t> (c.strip)].cutBands.empty());
    }
}

TEST (ChannelStripPanel, ValueBoxes)
{
    // The vocal strip is used because it has both knobs. The box height of 20 matters to the
    // drawing as well: it is taken off the knob's 90, which leaves 70 for the rotary face.
    StripPanel s (0, 1090);
    EXPECT_EQ (s.panel->compKnob->slider.getTextBoxWidth(), 70);
    EXPECT_EQ (s.panel->compKnob->slider.getTextBoxHeight(), 20);
    EXPECT_TRUE (s.panel->compKnob->slider.isTextBoxEditable());
    EXPECT_EQ (s.panel->deesserKnob->slider.getTextBoxWidth(), 80);
    EXPECT_EQ (s.panel->deesserKnob->slider.getTextBoxHeight(), 20);
}

// The compressor meter takes 42 across: a gap of 4, the meter's 34 and another 4. So the second
// column starts at 10 + 109 + 42 = 161, and later ones follow at steps of 109. The division rounds
// down from 109.6, and the 3 pixels left over stay free at the right.
TEST (ChannelStripPanel, KickLayoutRectangleByRectangle)
{
    StripPanel s (6, 610);
    auto& p = *s.panel;
    using R = juce::Rectangle<int>;

    // W' 590, H' 158, n 5, c (590 - 42) / 5 = 109; t (158 - 146 + 6) / 2 = 9,
    // row top 19, row height 110; button row 19 + 110 + 6 = 135, 24 high.
    EXPECT_EQ (p.compKnob->caption.getBounds(), R (10, 19, 109, 20));
    EXPECT_EQ (p.compKnob->slider.getBounds(), R (10, 39, 109, 90));
    // The meter is inset by 4 on every side of its slot: 19 + 4 = 23 from the top and 110 - 8 =
    // 102 high.
    EXPECT_EQ (p.compMeter->getBounds(), R (123, 23, 34, 102));
    EXPECT_EQ (p.cutKnob->caption.getBounds(), R (161, 19, 109, 20));
    EXPECT_EQ (p.cutKnob->slider.getBounds(), R (161, 39, 109, 90));
    EXPECT_EQ (p.bandKnobs[0]->slider.getBounds(), R (270, 39, 109, 90));
    EXPECT_EQ (p.bandKnobs[1]->slider.getBounds(), R (379, 39, 109, 90));
    EXPECT_EQ (p.stageKnob->caption.getBounds(), R (488, 19, 109, 20));
    EXPECT_EQ (p.stageKnob->slider.getBounds(), R (488, 39, 109, 90));
    // A listen button sits under its own column, 2 pixels in on each side: 161 + 2 = 163, and 109
    // - 4 = 105 wide.
    EXPECT_EQ (p.cutListenButton->getBounds(), R (163, 135, 105, 24));
    EXPECT_EQ (p.bandListenButtons[0]->getBounds(), R (272, 135, 105, 24));
    EXPECT_EQ (p.bandListenButtons[1]->getBounds(), R (381, 135, 105, 24));
}

TEST (ChannelStripPanel, VocalLayoutRectangleByRectangle)
{
    StripPanel s (0, 1090);
    auto& p = *s.panel;
    using R = juce::Rectangle<int>;

    // c = (1070 - 42 - 28) / 9 = 111.
    EXPECT_EQ (p.compKnob->caption.getBounds(), R (10, 19, 111, 20));
    EXPECT_EQ (p.compKnob->slider.getBounds(), R (10, 39, 111, 90));
    EXPECT_EQ (p.compMeter->getBounds(), R (125, 23, 34, 102));
    // The de-esser's column follows the compressor meter's 42: 10 + 111 + 42 = 163.
    EXPECT_EQ (p.deesserKnob->slider.getBounds(), R (163, 39, 111, 90));
    // The de-esser meter's slot is 28 wide: 3, the meter's 22, and 3. It starts at 163 + 111 + 3 =
    // 277, and the cut column follows at 274 + 28 = 302.
    EXPECT_EQ (p.deesserMeter->getBounds(), R (277, 22, 22, 104));
    EXPECT_EQ (p.cutKnob->slider.getBounds(), R (302, 39, 111, 90));
    EXPECT_EQ (p.bandKnobs[0]->slider.getX(), 413);
    EXPECT_EQ (p.bandKnobs[1]->slider.getX(), 524);
    EXPECT_EQ (p.bandKnobs[2]->slider.getX(), 635);
    EXPECT_EQ (p.stageKnob->slider.getX(), 746);
    EXPECT_EQ (p.delayKnob->slider.getX(), 857);
    EXPECT_EQ (p.roomKnob->slider.getBounds(), R (968, 39, 111, 90));
    // The Stability button is inset by one more pixel at top and bottom than the other buttons, so
    // it starts at 136 and is 22 high instead of 135 and 24.
    EXPECT_EQ (p.stabilityButton->getBounds(), R (12, 136, 107, 22));
    EXPECT_EQ (p.cutListenButton->getBounds(), R (304, 135, 107, 24));
    EXPECT_EQ (p.bandListenButtons[0]->getBounds(), R (415, 135, 107, 24));
    EXPECT_EQ (p.bandListenButtons[1]->getBounds(), R (526, 135, 107, 24));
    EXPECT_EQ (p.bandListenButtons[2]->getBounds(), R (637, 135, 107, 24));
}

TEST (ChannelStripPanel, OtherStripsColumnStartsAndButtons)
{
    struct Case
    {
        int strip, width;
        std::vector<int> columnStarts;
        juce::Rectangle<int> toggle;            // empty: none
        std::vector<juce::Rectangle<int>> listen;
    };
    using R = juce::Rectangle<int>;
    // Each column start follows from the column width c noted above the row. For strip 1 with c =
    // 100, the second column is at 10 + 100 + 42 = 152, the third at 152 + 100 + 28 = 280 because
    // a de-esser meter comes between them, and the fourth at 380.
    const std::vector<Case> cases {
        // c = (830 - 42) / 7 = 112
        { 7, 850, { 10, 164, 276, 388, 500, 612, 724 }, R (12, 135, 108, 24),
          { R (166, 135, 108, 24), R (278, 135, 108, 24), R (390, 135, 108, 24), R (502, 135, 108, 24) } },
        // c = (710 - 42) / 6 = 111
        { 2, 730, { 10, 163, 274, 385, 496, 607 }, R (12, 135, 107, 24),
          { R (165, 135, 107, 24), R (276, 135, 107, 24), R (387, 135, 107, 24) } },
        // c = (470 - 70) / 4 = 100
        { 1, 490, { 10, 152, 280, 380 }, R (12, 136, 96, 22), {} },
        // c = (770 - 42) / 5 = 145
        { 4, 790, { 10, 197, 342, 487, 632 }, R(), { R (199, 135, 141, 24), R (344, 135, 141, 24) } },
        // c = (350 - 42) / 3 = 102
        { 5, 370, { 10, 154, 256 }, R(), {} },
        { 8, 370, { 10, 154, 256 }, R(), { R (156, 135, 98, 24), R (258, 135, 98, 24) } },
        // c = (470 - 42) / 4 = 107
        { 3, 490, { 10, 159, 266, 373 }, R(), { R (161, 135, 103, 24), R (268, 135, 103, 24) } },
        { 9, 490, { 10, 159, 266, 373 }, R(), { R (161, 135, 103, 24), R (268, 135, 103, 24), R (375, 135, 103, 24) } },
        { 13, 490, { 10, 159, 266, 373 }, R (12, 135, 103, 24),
          { R (161, 135, 103, 24), R (268, 135, 103, 24), R (375, 135, 103, 24) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("strip " + std::to_string (c.strip));
        StripPanel s (c.strip, c.width);
        const auto sliders = PanelTest::childrenOf<juce::Slider> (*s.panel);
        ASSERT_EQ (sliders.size(), c.columnStarts.size());
        for (size_t i = 0; i < sliders.size(); ++i)
            EXPECT_EQ (sliders[i]->getX(), c.columnStarts[i]);

        // The strips in this table have a Phase button, a Stability button or neither, so one
        // pointer covers them all and stays null where no toggle is expected.
        juce::Button* toggle = s.panel->phaseButton != nullptr ? s.panel->phaseButton.get() : s.panel->stabilityButton.get();
        if (c.toggle.isEmpty())
            EXPECT_EQ (toggle, nullptr);
        else
            EXPECT_EQ (toggle->getBounds(), c.toggle);

        // Collected with the cut first and then the bands, which is the left-to-right order of the
        // expected rectangles. Strip 4 has no cut, so its list starts with band 0 at 199.
        std::vector<juce::Rectangle<int>> listen;
        if (s.panel->cutListenButton != nullptr)
            listen.push_back (s.panel->cutListenButton->getBounds());
        for (auto& b : s.panel->bandListenButtons)
            listen.push_back (b->getBounds());
        EXPECT_EQ (listen, c.listen);
    }
}

TEST (ChannelStripPanel, TinyPanelsGiveNoNegativeSizes)
{
    using R = juce::Rectangle<int>;
    // Calls the layout calculation directly, without a panel or processor. The input describes the
    // vocal strip, which has both meters, a toggle and listen buttons, so every kind of rectangle
    // is covered.
    StripPanelLayout::Input vocal;
    vocal.columns = 9;
    vocal.hasCompressor = vocal.hasDeEsser = true;
    vocal.toggle = StripPanelLayout::Toggle::stability;
    vocal.listenButtons = 4;

    struct Case { int w, h; };
    // Taking the 10 pixel margins off 15 x 15 or 0 x 0 gives less than nothing, so these sizes
    // show that the differences are held at zero.
    for (auto size : { Case { 15, 15 }, Case { 60, 178 }, Case { 610, 40 }, Case { 0, 0 } })
    {
        SCOPED_TRACE (std::to_string (size.w) + "x" + std::to_string (size.h));
        auto in = vocal;
        in.width = size.w;
        in.height = size.h;
        const auto out = StripPanelLayout::compute (in);
        std::vector<R> all { out.compMeter, out.deesserMeter, out.toggle };
        for (auto& col : out.columns)
        {
            all.push_back (col.caption);
            all.push_back (col.knob);
        }
        all.insert (all.end(), out.listenButtons.begin(), out.listenButtons.end());
        for (auto& r : all)
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
    }

    // 60 wide: W' 40 leaves no room for the 70 of meters, so every column is 0
    // wide and the compressor meter takes the 40 that are left.
    auto narrow = vocal;
    narrow.width = 60;
    narrow.height = 178;
    const auto n = StripPanelLayout::compute (narrow);
    EXPECT_EQ (n.columnWidth, 0);
    // The 40 pixels become the meter's slot, and its insets of 4 leave 32. Everything behind it
    // starts at 10 + 40 = 50, so the de-esser meter sits at 50 + 3 = 53 with no width left.
    EXPECT_EQ (n.compMeter, R (14, 23, 32, 102));
    EXPECT_EQ (n.deesserMeter, R (53, 22, 0, 104));
    EXPECT_EQ (n.columns.back().knob, R (50, 39, 0, 90));
    EXPECT_EQ (n.toggle, R (12, 136, 0, 22));
    EXPECT_EQ (n.listenButtons.back(), R (52, 135, 0, 24));

    // 40 high: H' 20, t 3, row height max(20 - 36, 0) = 0; the button row takes
    // a 6 gap and the remaining 11.
    auto low = vocal;
    low.width = 1090;
    low.height = 40;
    const auto l = StripPanelLayout::compute (low);
    // Only the height is short here, so the column width is still 111 and the x positions match
    // the full-size vocal layout. Captions and knobs keep their place but have no height.
    EXPECT_EQ (l.columns[0].caption, R (10, 13, 111, 0));
    EXPECT_EQ (l.columns[0].knob, R (10, 13, 111, 0));
    EXPECT_EQ (l.toggle, R (12, 20, 107, 9));
    // The row starts at 10 + 3 = 13 and the buttons 6 below it at 19. The inner area ends at 30,
    // which leaves 11.
    EXPECT_EQ (l.listenButtons[0], R (304, 19, 107, 11));

    // A kick too narrow for its meter: the meter takes what is left and the
    // columns behind it get nothing.
    StripPanelLayout::Input kick;
    kick.columns = 5;
    kick.hasCompressor = true;
    kick.listenButtons = 3;
    kick.width = 60;
    kick.height = 178;
    const auto k = StripPanelLayout::compute (kick);
    EXPECT_EQ (k.columnWidth, 0);
    EXPECT_EQ (k.compMeter, R (14, 23, 32, 102));
    EXPECT_EQ (k.columns[1].knob, R (50, 39, 0, 90));
    EXPECT_EQ (k.listenButtons[0], R (52, 135, 0, 24));
}

// The listen index is -2 for none, -1 for the cut and 0 upwards for a boost band. Only one can
// listen at a time: choosing another moves it, choosing the same one again returns to -2. While
// one listens, the other cut and band knobs drop to an alpha of 0.35.
TEST (ChannelStripPanel, ListenButtonsChooseTheBandAndDimTheOthers)
{
    struct Case
    {
        const char* name;
        std::vector<int> clicks;
        int mode;                     // expected listen index afterwards
        bool cutLit, band0Lit, band1Lit;
        float cutAlpha, band0Alpha, band1Alpha;
    };
    const std::vector<Case> cases {
        { "band 1", { 1 }, 1, false, false, true, 0.35f, 0.35f, 1.0f },
        { "band 1 again", { 1, 1 }, -2, false, false, false, 1.0f, 1.0f, 1.0f },
        { "cut while band 1 listens", { 1, -1 }, -1, true, false, false, 1.0f, 0.35f, 0.35f },
        { "cut again", { -1, -1 }, -2, false, false, false, 1.0f, 1.0f, 1.0f },
        { "band 0 then band 1", { 0, 1 }, 1, false, false, true, 0.35f, 0.35f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripPanel s (6, 610);
        auto& p = *s.panel;
        for (int band : c.clicks)
        {
            auto& button = band < 0 ? *p.cutListenButton : *p.bandListenButtons[static_cast<size_t> (band)];
            // Calls the handler directly, so the button's lit state can come only from the panel's
            // own update and not from a simulated mouse click.
            button.onClick();
        }

        EXPECT_EQ (p.listenIndex, c.mode);
        // The choice must reach the audio side as well: the active strip's atomic holds the same
        // index as the panel.
        EXPECT_EQ (s.strip (6).listenIndex.load(), c.mode);
        EXPECT_EQ (p.cutListenButton->getToggleState(), c.cutLit);
        EXPECT_EQ (p.bandListenButtons[0]->getToggleState(), c.band0Lit);
        EXPECT_EQ (p.bandListenButtons[1]->getToggleState(), c.band1Lit);
        // The 8-bit alpha cannot hold 0.35 exactly: 0.35 x 255 = 89.25 is stored as a whole
        // number, and 89 / 255 = 0.349. One step of tolerance covers this.
        EXPECT_NEAR (p.cutKnob->slider.getAlpha(), c.cutAlpha, alphaStep);
        EXPECT_NEAR (p.bandKnobs[0]->slider.getAlpha(), c.band0Alpha, alphaStep);
        EXPECT_NEAR (p.bandKnobs[1]->slider.getAlpha(), c.band1Alpha, alphaStep);
        // The compressor and stage knobs have no listen button and stay fully opaque in every
        // case.
        EXPECT_NEAR (p.compKnob->slider.getAlpha(), 1.0f, alphaStep);
        EXPECT_NEAR (p.stageKnob->slider.getAlpha(), 1.0f, alphaStep);
        // Listening is never a toggle of its own: a click only lights through the panel.
        EXPECT_FALSE (p.cutListenButton->getClickingTogglesState());
    }
}

TEST (ChannelStripPanel, ListenWithoutActiveStripChangesOnlyThePanel)
{
    StripPanel s (6, 610);
    // Replaces the active strip the fixture has just set. The panel was built for strip 6, yet
    // that strip must stay at -2 too, which shows that a click goes to the active strip and not to
    // the one the panel was built for.
    s.processor.setActiveModule (static_cast<int> (ActiveModuleKind::master), -1, -1);

    s.panel->onListenClicked (0);

    EXPECT_EQ (s.panel->listenIndex, 0);
    EXPECT_TRUE (s.panel->bandListenButtons[0]->getToggleState());
    EXPECT_NEAR (s.panel->bandKnobs[1]->slider.getAlpha(), 0.35f, alphaStep);
    for (auto& strip : s.processor.channelStrips)
        EXPECT_EQ (strip->listenIndex.load(), -2);
}

TEST (ChannelStripPanel, MetersReadTheActiveStrip)
{
    // One tick of the meter's spring from 0 towards 6 dB: (6 x 0.35) x 0.72.
    constexpr float firstStepOf6 = 1.512f;

    struct Case
    {
        const char* name;
        int activeKind, activeStrip;
        float expectedComp, expectedDeEsser;
    };
    const std::vector<Case> cases {
        { "vocal active", 1, 0, firstStepOf6, firstStepOf6 },
        { "kick active: no de-esser in its definition", 1, 6, firstStepOf6, 0.0f },
        { "no strip active", 3, -1, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripPanel s (0, 1090);
        // Every strip reports 6 dB on both meters, so a reading of 0 can only come from the choice
        // of strip and never from an idle value.
        for (auto& strip : s.processor.channelStrips)
        {
            strip->gainReductionDb.store (6.0f);
            strip->deEsser.gainReductionDb.store (6.0f);
        }
        // The panel remains the vocal one in all cases and only the active strip changes. With the
        // kick active, the de-esser meter stays at 0 although the kick's DSP object holds 6 dB,
        // because its definition has no de-esser.
        s.processor.setActiveModule (c.activeKind, c.activeStrip, -1);

        EXPECT_NEAR (meterStep (*s.panel->compMeter), c.expectedComp, 1e-4f);
        EXPECT_NEAR (meterStep (*s.panel->deesserMeter), c.expectedDeEsser, 1e-4f);
        EXPECT_FALSE (s.panel->compMeter->horizontal);
    }
}

TEST (ChannelStripPanel, AttachmentsWorkBothWays)
{
    StripPanel kick (6, 610);
    // The synchronous notification makes the attachment write to the parameter before setValue
    // returns, so the tree can be read on the next line.
    kick.panel->compKnob->slider.setValue (-20.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (kick.parameter ("kick_threshold"), -20.0f);

    auto* cutGain = kick.processor.parameters.getParameter ("kick_cutGain");
    // The opposite direction, from host to knob. On the message thread the attachment updates the
    // slider within this call, so no message loop has to run before the check.
    cutGain->setValueNotifyingHost (cutGain->convertTo0to1 (-3.0f));
    EXPECT_DOUBLE_EQ (kick.panel->cutKnob->slider.getValue(), -3.0);

    StripPanel snare (7, 850);
    EXPECT_FALSE (snare.panel->phaseButton->getToggleState());
    snare.processor.parameters.getParameter ("snare_phaseInvert")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (snare.panel->phaseButton->getToggleState());
    snare.panel->phaseButton->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (snare.parameter ("snare_phaseInvert"), 0.0f);

    StripPanel vocal (0, 1090);
    vocal.processor.parameters.getParameter ("vocal_stabilityOn")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (vocal.panel->stabilityButton->getToggleState());
    // Unlike the listen buttons, this one flips by itself when clicked, and its attachment passes
    // the new state on to the parameter.
    EXPECT_TRUE (vocal.panel->stabilityButton->getClickingTogglesState());
}

TEST (ChannelStripPanel, RendersKnobFacesBurstAndListenButtons)
{
    StripPanel s (6, 610);
    const auto before = PanelTest::render (*s.panel);

    // Each knob's drawing area is its bounds less the 20-high value box:
    // 109 x 70, centre 35 below the top (y 39 + 35 = 74), face radius 26.6.
    // 13 px below the centre lies on the face, clear of pointer and gloss.
    struct Face { int x; juce::uint32 colour; };
    // The x positions are the column centres: 10 + 54 = 64 for the compressor, then 161, 270 and
    // 488 plus 54 for the cut, band 0 and the stage. The y is 74 + 13 = 87.
    for (auto face : { Face { 64, 0xFFDC2626 }, Face { 215, 0xFFCA8A04 }, Face { 324, 0xFFB45309 }, Face { 542, 0xFF9B1C1C } })
        EXPECT_EQ (PanelTest::argb (before, face.x, 87), face.colour) << face.x;

    // The frame of the track-level card, and the listen buttons' bodies.
    EXPECT_EQ (PanelTest::argb (before, 1, 50), 0xFF000000u);
    // The probe is 10 pixels in from the button's left edge and halfway down, which keeps it on
    // the body and away from the centred letter.
    EXPECT_EQ (PanelTest::argb (before, 163 + 10, 135 + 12), 0xFFFFC925u);

    s.panel->onListenClicked (1);
    const auto after = PanelTest::render (*s.panel);
    // A dimmed knob is blended with the card behind it, so only the difference from the full
    // accent is checked, not an exact colour. Band 1's centre is at 379 + 54 = 433.
    EXPECT_NE (PanelTest::argb (after, 324, 87), 0xFFB45309u);   // band 0 dimmed
    EXPECT_EQ (PanelTest::argb (after, 433, 87), 0xFFB45309u);   // band 1 listens, opaque
    EXPECT_EQ (PanelTest::argb (after, 381 + 10, 135 + 12), 0xFF1A6EBFu);
    // The cut's listen button keeps its normal colour while band 1 listens: dimming applies to the
    // knobs, not to the buttons.
    EXPECT_EQ (PanelTest::argb (after, 163 + 10, 135 + 12), 0xFFFFC925u);
}

// The expected background is drawn afresh by the look at the given level and compared with the
// panel pixel by pixel, so no burst colour is repeated here. Strips 1, 3, 4 and 5 take the bus
// card, strips 0 and 8 the track card.
TEST (ChannelStripPanel, BusStripsSitOnTheBusCard)
{
    struct Case { int strip, width; BrevantLookAndFeel::Level level; };
    for (auto c : { Case { 5, 370, BrevantLookAndFeel::Level::busLevel }, Case { 3, 490, BrevantLookAndFeel::Level::busLevel },
                    Case { 4, 790, BrevantLookAndFeel::Level::busLevel }, Case { 1, 490, BrevantLookAndFeel::Level::busLevel },
                    Case { 8, 370, BrevantLookAndFeel::Level::trackLevel }, Case { 0, 1090, BrevantLookAndFeel::Level::trackLevel } })
    {
        SCOPED_TRACE ("strip " + std::to_string (c.strip));
        StripPanel s (c.strip, c.width);
        const auto panel = PanelTest::render (*s.panel);

        juce::Image card (juce::Image::ARGB, c.width, 178, true);
        {
            juce::Graphics g (card);
            BrevantLookAndFeel::drawBurst (g, card.getBounds(), c.level);
        }
        // Corners inside the frame and outside every control.
        for (auto pt : { juce::Point<int> (6, 6), juce::Point<int> (c.width - 6, 6), juce::Point<int> (c.width - 6, 171) })
            EXPECT_EQ (PanelTest::argb (panel, pt.x, pt.y), PanelTest::argb (card, pt.x, pt.y));
    }
}
