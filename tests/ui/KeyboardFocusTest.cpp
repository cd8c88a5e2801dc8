// Where the keyboard goes: the editor inside a window whose window-system side
// is a stand-in, so the framework's own focus rules run without a display.
// The stand-in's focus follows the X11 order seen inside hosts: a grab makes
// the window focused at once, while the window system's focus-in report comes
// as a separate event, which the test delivers at a chosen moment.

#include "StandInWindow.h"

#include "support/GeneratedReport.h"

using standin::FocusReturn;

using KeyboardFocus = EditorInAWindow;

TEST_F (KeyboardFocus, AfterAPageChangeTheEditorHoldsTheFocusAndReturnOpensNothing)
{
    auto& e = editor();
    click (Access::tempoEditor (e));
    EXPECT_EQ (focused(), &Access::tempoEditor (e));
    type ("97");
    press (juce::KeyPress::returnKey);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_EQ (focused(), &e);

    press (juce::KeyPress::returnKey);
    press (juce::KeyPress::spaceKey);
    EXPECT_EQ (manualOpened, 0);
    EXPECT_EQ (e.getUiState(), UiState::trackPage);

    // Kick and back, the badge: every page starts with the editor focused.
    Access::chooseOnMap (e, "Kick");
    EXPECT_EQ (focused(), &e);
    click (Access::backButton (e));
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_EQ (focused(), &e);
    click (Access::songBadge (e));
    ASSERT_EQ (e.getUiState(), UiState::songPage);
    EXPECT_EQ (focused(), &e);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (manualOpened, 0);
    EXPECT_EQ (e.getUiState(), UiState::songPage);
}

TEST_F (KeyboardFocus, ClickedButtonsTakeNoFocusButTabReachesThem)
{
    auto& e = editor();
    click (Access::tempoEditor (e));
    type ("97");

    // "?" opens the manual and leaves the typing where it was.
    click (Access::helpButton (e));
    EXPECT_EQ (manualOpened, 1);
    EXPECT_EQ (focused(), &Access::tempoEditor (e));
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (manualOpened, 1);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_DOUBLE_EQ (processor.currentSong.tempo, 97.0);

    // Tab is a deliberate move: "?" (first in the order) gets the focus, and
    // Return on it opens the manual.
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (focused(), &Access::helpButton (e));
    pump();
    EXPECT_EQ (focused(), &Access::helpButton (e));
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (manualOpened, 2);

    // No button of any page or module panel takes the focus with a click.
    const auto noButtonGrabs = [&e]
    {
        std::vector<juce::Component*> pending { &e };
        int buttons = 0;
        while (! pending.empty())
        {
            auto* c = pending.back();
            pending.pop_back();
            if (auto* b = dynamic_cast<juce::Button*> (c))
            {
                ++buttons;
                EXPECT_FALSE (b->getMouseClickGrabsKeyboardFocus()) << b->getName() << " " << b->getButtonText();
            }
            for (auto* child : c->getChildren())
                pending.push_back (child);
        }
        return buttons;
    };
    EXPECT_GT (noButtonGrabs(), 0);
    for (const auto* track : { "Kick", "Master", "Vocal Room", "Melody Bus" })
    {
        Access::chooseOnMap (e, track);
        SCOPED_TRACE (track);
        noButtonGrabs();
    }
}

class KeyboardFocusInAHost : public KeyboardFocus, public ::testing::WithParamInterface<FocusReturn> {};

// Every press lands after the window manager took the focus away, and the
// focus-in report comes between press and release or after the release.
TEST_P (KeyboardFocusInAHost, TypingOnASecondVisitReachesTheTempoField)
{
    const auto focusReturn = GetParam();
    auto& e = editor();
    auto& tempo = Access::tempoEditor (e);

    click (tempo, focusReturn);
    EXPECT_EQ (focused(), &tempo);
    type ("97");
    EXPECT_EQ (tempo.getText(), "97");
    press (juce::KeyPress::returnKey);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);

    click (Access::songBadge (e), focusReturn);
    ASSERT_EQ (e.getUiState(), UiState::songPage);
    EXPECT_EQ (tempo.getText(), "97");

    // The framework hands the focus back to the editor it had when the focus
    // left; the click on the field wins all the same, with the whole text
    // selected so that typing replaces it.
    click (tempo, focusReturn);
    EXPECT_EQ (focused(), &tempo);
    EXPECT_EQ (tempo.getHighlightedRegion(), juce::Range<int> (0, 2));
    type ("88");
    EXPECT_EQ (tempo.getText(), "88");
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (manualOpened, 0);
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    EXPECT_DOUBLE_EQ (processor.currentSong.tempo, 88.0);
}

// Focus taken by another window and given back without a click: the field
// the user was typing in still has it.
TEST_P (KeyboardFocusInAHost, TheFieldKeepsTheFocusWhenTheWindowGetsItBack)
{
    auto& e = editor();
    auto& tempo = Access::tempoEditor (e);
    click (tempo, GetParam());
    type ("97");

    window.peer->focused = false;
    window.peer->handleFocusLoss();
    EXPECT_EQ (focused(), nullptr);
    pump();
    focusComesBack();
    pump();

    // Focused again, the field selects its text, as after any focus change.
    EXPECT_EQ (focused(), &tempo);
    type ("6");
    EXPECT_EQ (tempo.getText(), "6");
}

INSTANTIATE_TEST_SUITE_P (Cases, KeyboardFocusInAHost,
                          ::testing::Values (FocusReturn::none, FocusReturn::beforeRelease, FocusReturn::afterRelease),
                          [] (const auto& info)
                          {
                              switch (info.param)
                              {
                                  case FocusReturn::beforeRelease: return std::string ("FocusBackBeforeRelease");
                                  case FocusReturn::afterRelease:  return std::string ("FocusBackAfterRelease");
                                  case FocusReturn::none:          break;
                              }
                              return std::string ("FocusNeverLeaves");
                          });

namespace
{
    // A knob's editable value box: the label the slider shows its value in.
    juce::Label& valueBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        throw std::runtime_error ("the knob has no value box");
    }

    struct ValueBoxCase
    {
        const char* track;
        const char* parameter;
        const char* typed;
        float value;
        juce::Slider& (*knob) (BrevantPluginAudioProcessorEditor&);
    };

    juce::Slider& stripKnob (BrevantPluginAudioProcessorEditor& e, std::unique_ptr<ChannelStripControlsComponent::Knob> ChannelStripControlsComponent::* knob)
    {
        return ((*Access::stripPanel (e)).*knob)->slider;
    }

    const ValueBoxCase valueBoxCases[] = {
        { "Kick", "kick_threshold", "-12.5", -12.5f,
          [] (BrevantPluginAudioProcessorEditor& e) -> juce::Slider& { return stripKnob (e, &ChannelStripControlsComponent::compKnob); } },
        { "Vocal", "vocal_roomLevel", "0.35", 0.35f,
          [] (BrevantPluginAudioProcessorEditor& e) -> juce::Slider& { return stripKnob (e, &ChannelStripControlsComponent::roomKnob); } },
        { "Master", "master_band1_level", "1.5", 1.5f,
          [] (BrevantPluginAudioProcessorEditor& e) -> juce::Slider& { return Access::masterPanel (e)->bands[0].levelSlider; } },
        { "Master", "master_outputGain", "6", 6.0f,
          [] (BrevantPluginAudioProcessorEditor& e) -> juce::Slider& { return Access::masterPanel (e)->gainSlider; } },
    };
}

namespace
{
    void PrintTo (const ValueBoxCase& c, std::ostream* os) { *os << c.parameter; }

    std::string valueBoxCaseName (const ValueBoxCase& c, FocusReturn focusReturn)
    {
        const char* when[] = { "FocusNeverLeaves", "FocusBackBeforeRelease", "FocusBackAfterRelease" };
        return juce::String (c.parameter).removeCharacters ("_").toStdString() + when[(int) focusReturn];
    }
}

// A case's knob on its track's module page.
class ValueBoxes : public KeyboardFocus
{
protected:
    juce::Slider& showKnob (const ValueBoxCase& c)
    {
        processor.setLastMixplanData (generatedReport(), {});
        Access::chooseOnMap (editor(), c.track);
        pump();
        return c.knob (editor());
    }

    // The parameter's value in the saved state; -1000 where it is missing.
    double savedValue (const char* parameter)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        const auto* param = xml != nullptr ? xml->getChildByAttribute ("id", parameter) : nullptr;
        return param != nullptr ? param->getDoubleAttribute ("value", -1000.0) : -1000.0;
    }
};

class ValueBoxTyping : public ValueBoxes,
                       public ::testing::WithParamInterface<std::tuple<ValueBoxCase, FocusReturn>> {};

// A click on the box under a knob opens its text editor; the number typed
// there and Return set the knob, its parameter and the saved state, also
// when the window manager took the focus away for the click.
TEST_P (ValueBoxTyping, AClickTheNumberAndReturnSetTheKnob)
{
    const auto& [c, focusReturn] = GetParam();
    auto& knob = showKnob (c);
    auto& box = valueBoxOf (knob);
    ASSERT_TRUE (box.isEditable());

    click (box, focusReturn);
    pump();
    auto* boxEditor = box.getCurrentTextEditor();
    ASSERT_NE (boxEditor, nullptr) << "the value box did not open";
    EXPECT_EQ (focused(), boxEditor);

    type (c.typed);
    press (juce::KeyPress::returnKey);

    EXPECT_EQ (box.getCurrentTextEditor(), nullptr) << "the value box stayed open";
    EXPECT_NEAR (knob.getValue(), c.value, 1.0e-4);
    EXPECT_NEAR (processor.parameters.getRawParameterValue (c.parameter)->load(), c.value, 1.0e-4);
    EXPECT_NEAR (savedValue (c.parameter), c.value, 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Cases, ValueBoxTyping,
                          ::testing::Combine (::testing::ValuesIn (valueBoxCases),
                                              ::testing::Values (FocusReturn::none, FocusReturn::beforeRelease,
                                                                 FocusReturn::afterRelease)),
                          [] (const auto& info) { return valueBoxCaseName (std::get<0> (info.param), std::get<1> (info.param)); });

namespace
{
    // Texts that hold no finite number; an empty box is the box cleared.
    const char* const textsWithoutANumber[] = { "abc", "", "nan", "inf" };

    std::string noNumberCaseName (const ValueBoxCase& c, const char* typed)
    {
        const auto text = juce::String (typed);
        return juce::String (c.parameter).removeCharacters ("_").toStdString() + "_"
               + (text.isEmpty() ? juce::String ("empty") : text).toStdString();
    }
}

class ValueBoxTypingWithoutANumber : public ValueBoxes,
                                     public ::testing::WithParamInterface<std::tuple<ValueBoxCase, const char*>> {};

// A typo in a value box leaves the knob as it was: the box shows the knob's
// value again, and neither the knob, nor its parameter, nor the saved state
// moves. Each knob is first set by a typed number (neither 0 nor an end of
// its range), which must still take.
TEST_P (ValueBoxTypingWithoutANumber, LeavesTheKnobAsItWas)
{
    const auto& [c, typed] = GetParam();
    auto& knob = showKnob (c);
    auto& box = valueBoxOf (knob);

    const auto typeIntoBox = [&] (const juce::String& text)
    {
        click (box);
        pump();
        ASSERT_NE (box.getCurrentTextEditor(), nullptr) << "the value box did not open";
        if (text.isEmpty())
            press (juce::KeyPress::backspaceKey);   // the box opens with its text selected
        else
            type (text);
        press (juce::KeyPress::returnKey);
        ASSERT_EQ (box.getCurrentTextEditor(), nullptr) << "the value box stayed open";
    };

    const auto expectAt = [&] (float value)
    {
        EXPECT_NEAR (knob.getValue(), value, 1.0e-4);
        EXPECT_NEAR (processor.parameters.getRawParameterValue (c.parameter)->load(), value, 1.0e-4);
        EXPECT_NEAR (savedValue (c.parameter), value, 1.0e-4);
    };

    typeIntoBox (c.typed);
    expectAt (c.value);
    const auto shown = box.getText();

    typeIntoBox (typed);
    expectAt (c.value);
    EXPECT_EQ (box.getText(), shown);
}

INSTANTIATE_TEST_SUITE_P (Cases, ValueBoxTypingWithoutANumber,
                          ::testing::Combine (::testing::ValuesIn (valueBoxCases),
                                              ::testing::ValuesIn (textsWithoutANumber)),
                          [] (const auto& info) { return noNumberCaseName (std::get<0> (info.param), std::get<1> (info.param)); });
