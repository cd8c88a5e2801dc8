#pragma once

// The main editor's look: everything of BrevantLookAndFeel plus styled
// buttons and borderless "field" combo boxes. A component chooses its look by
// data, not by subclassing: its component ID picks a style, and an optional
// component property "fontPx" overrides the style's font size.
//
// Button styles by component ID (exact, case-sensitive):
//   "cta"   the big call-to-action button; text in upper case
//   "mini"  small navigation buttons
//   "help"  the "?" button
//   "step"  "-" / "+" steppers: a drawn minus or plus, no text
//   "reset" small flat buttons
// Combo boxes with the ID "field" draw borderless with a black triangle; the
// "fontPx" property sets their font size (21 when absent).
//
// Threads: message thread only; no state of its own beyond the colour table.

#include "ui/BrevantLookAndFeel.h"

class UiLookAndFeel : public BrevantLookAndFeel
{
public:
    struct Style
    {
        float cornerRadius = 0.0f;
        float outlineThickness = 0.0f;
        float shadowX = 0.0f;
        float shadowY = 0.0f;
        float fontPx = 0.0f;   // 0: the base look's font
        float tracking = 0.0f; // kerning factor is tracking × 0.04
    };

    // The popup-menu colours the editor adds once its combo boxes exist.
    static constexpr juce::uint32 popupBackground = 0xFFFFFFFF;
    static constexpr juce::uint32 popupText = 0xFF000000;
    static constexpr juce::uint32 popupHeaderText = 0xFF009ADE;
    static constexpr juce::uint32 popupHighlightedBackground = 0xFFFFC925;
    static constexpr juce::uint32 popupHighlightedText = 0xFF000000;

    UiLookAndFeel();
    ~UiLookAndFeel() override;

    // Fills style and returns true when the component's ID names a style;
    // returns false and leaves style untouched otherwise.
    bool styleFor (const juce::Component& component, Style& style) const;

    // Sets the five popup-menu colours above on this look.
    void setPopupMenuColours();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiLookAndFeel)
};
