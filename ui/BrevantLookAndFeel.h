#pragma once

// The plug-in's base widget look: yellow rounded buttons with a translucent
// offset shadow and a black outline, bold sans-serif text, labels whose bright
// text gets a one-pixel dark halo, round knobs coloured by their component ID,
// and the sun-burst card behind the module panels.
//
// Threads: message thread only. Keeps no state beyond the framework's colour
// table, filled once by the constructor.

#include <juce_gui_basics/juce_gui_basics.h>

class BrevantLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The colour set of drawBurst.
    enum Level : int
    {
        trackLevel = 0,
        busLevel = 1,
        masterLevel = 2
    };

    static constexpr juce::uint32 windowNavy = 0xFF12294A;
    static constexpr juce::uint32 brandYellow = 0xFFFFC925;
    static constexpr juce::uint32 pressedRed = 0xFFE03030;
    static constexpr juce::uint32 textBoxInk = 0xFF111111;
    static constexpr juce::uint32 defaultKnobAccent = 0xFF6B7280;

    BrevantLookAndFeel();
    ~BrevantLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // The knob face colour for a component ID (exact, case-sensitive).
    static juce::Colour knobAccentFor (const juce::String& componentID);

    // True when text in this colour gets the dark halo: its brightest channel
    // is above 0x99 (compared in whole channels, so 0x99 itself gets none).
    static bool needsHalo (juce::Colour textColour);

    // The sun-burst card: base fill, 28 alternating wedges from the centre, a
    // black frame and a pale white veil. Callers pass their local bounds
    // (origin 0, 0). A level outside the enum draws frame and veil only.
    static void drawBurst (juce::Graphics& g, juce::Rectangle<int> area, Level level);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevantLookAndFeel)
};
