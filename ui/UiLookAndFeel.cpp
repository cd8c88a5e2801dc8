/*
 * Draws buttons and combo boxes in a style looked up from the component's ID, and hands every
 * component without a matching ID to the base look. The button overrides each call styleFor
 * afresh, so background, font and text agree without any cached state. Background and text also
 * derive their size and pressed offset from the same shadow values, which keeps the label on the
 * body. Combo boxes take a separate path, tested by isFieldBox.
 */
#include "ui/UiLookAndFeel.h"

#include "ui/UiStyle.h"

namespace
{
    bool isDisabled (const juce::Component& component)
    {
        // isEnabled() is false when the component or any parent is disabled.
        return ! component.isEnabled();
    }

    // The body (and shadow) size: the button less the shadow offset at the
    // right and bottom, never negative.
    juce::Point<float> bodySize (const juce::Component& c, const UiLookAndFeel::Style& style)
    {
        // Capping the shadow at the component's own size stops the result going below zero: a
        // width of 2 with a shadow of 3 gives 0, not -1.
        const float w = (float) c.getWidth();
        const float h = (float) c.getHeight();
        return { w - juce::jmin (w, style.shadowX), h - juce::jmin (h, style.shadowY) };
    }

    bool isFieldBox (const juce::Component& c)
    {
        return c.getComponentID() == "field";
    }

    float fieldFontPx (const juce::ComboBox& box)
    {
        // A missing property gives a null pointer and so 21. A stored value is used as it is,
        // unlike in styleFor, where 0 or less falls back to the style's size.
        const auto* property = box.getProperties().getVarPointer ("fontPx");
        return property != nullptr ? (float) static_cast<double> (*property) : 21.0f;
    }
}

UiLookAndFeel::UiLookAndFeel() = default;
UiLookAndFeel::~UiLookAndFeel() = default;

bool UiLookAndFeel::styleFor (const juce::Component& component, Style& style) const
{
    const auto id = component.getComponentID();
    // The default of 0 stands for "not set", which sizeOr replaces with the style's own size.
    const float fontPxProperty = (float) static_cast<double> (component.getProperties().getWithDefault ("fontPx", 0.0));
    const auto sizeOr = [fontPxProperty] (float fallback) { return fontPxProperty > 0.0f ? fontPxProperty : fallback; };

    // The values follow the field order of Style: corner radius, outline, shadow x, shadow y, font
    // size, tracking. Reordering the struct would silently change every row here.
    if (id == "cta")   { style = { 14.0f, 4.0f, 3.0f, 4.0f, sizeOr (26.0f), 1.0f }; return true; }
    if (id == "mini")  { style = { 10.0f, 3.0f, 2.0f, 2.0f, sizeOr (14.0f), 0.0f }; return true; }
    if (id == "help")  { style = { 8.0f, 3.0f, 2.0f, 2.0f, sizeOr (17.0f), 0.0f }; return true; }
    // The font size stays 0 whatever "fontPx" says, because drawButtonText draws this style's sign
    // as shapes.
    if (id == "step")  { style = { 10.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f }; return true; }
    if (id == "reset") { style = { 7.0f, 2.0f, 0.0f, 0.0f, sizeOr (10.0f), 0.0f }; return true; }
    return false;
}

void UiLookAndFeel::setPopupMenuColours()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (popupBackground));
    setColour (juce::PopupMenu::textColourId, juce::Colour (popupText));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (popupHeaderText));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (popupHighlightedBackground));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (popupHighlightedText));
}

void UiLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                          const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    Style style;
    if (! styleFor (button, style))
    {
        BrevantLookAndFeel::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted,
                                                  shouldDrawButtonAsDown);
        return;
    }

    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    // Body and shadow share one offset, so a pressed button moves as a unit by half its shadow: a
    // "cta" body goes to (1.5, 2) and its shadow to (4.5, 6). Styles without a shadow do not move
    // and show a press by the darker body alone.
    const auto size = bodySize (button, style);
    const juce::Point<float> offset = shouldDrawButtonAsDown ? juce::Point<float> (style.shadowX * 0.5f, style.shadowY * 0.5f)
                                                             : juce::Point<float>();
    const float alphaFactor = isDisabled (button) ? 0.55f : 1.0f;

    if (style.shadowX > 0.0f || style.shadowY > 0.0f)
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (style.shadowX + offset.x, style.shadowY + offset.y, size.x, size.y, style.cornerRadius);
    }

    // Highlight and press can both apply, brightening first and darkening after. The disabled fade
    // touches the body only; shadow and outline keep full black.
    auto body = backgroundColour;
    if (shouldDrawButtonAsHighlighted)
        body = body.brighter (0.12f);
    if (shouldDrawButtonAsDown)
        body = body.darker (0.15f);
    body = body.withMultipliedAlpha (alphaFactor);

    g.setColour (body);
    g.fillRoundedRectangle (offset.x, offset.y, size.x, size.y, style.cornerRadius);

    // A stroke is centred on its path, so the path is inset by half the thickness to keep the
    // outline inside the body. The radius shrinks equally: for "cta", 14 - 2 = 12.
    const float t = style.outlineThickness;
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (offset.x + t / 2.0f, offset.y + t / 2.0f, juce::jmax (size.x - t, 0.0f),
                            juce::jmax (size.y - t, 0.0f), style.cornerRadius - t / 2.0f, t);
}

juce::Font UiLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    Style style;
    // A style with font size 0 also falls through to the base font.
    if (styleFor (button, style) && style.fontPx > 0.0f)
        return UiStyle::archivo (style.fontPx, 0.0f);

    return BrevantLookAndFeel::getTextButtonFont (button, buttonHeight);
}

void UiLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    Style style;
    if (! styleFor (button, style))
    {
        BrevantLookAndFeel::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    // Whole pixels here, unlike the body: a pressed "cta" text moves by (1, 2)
    // while its body moves by (1.5, 2).
    const int width = button.getWidth();
    const int height = button.getHeight();
    // The text is centred on the body, not on the whole button, so the shadow strip is taken off
    // here too.
    const int areaW = width - juce::jmin (width, (int) style.shadowX);
    const int areaH = height - juce::jmin (height, (int) style.shadowY);
    const int offsetX = shouldDrawButtonAsDown ? (int) (style.shadowX * 0.5f) : 0;
    const int offsetY = shouldDrawButtonAsDown ? (int) (style.shadowY * 0.5f) : 0;
    const juce::Rectangle<int> area (offsetX, offsetY, areaW, areaH);

    auto colour = juce::Colours::black;
    if (isDisabled (button))
        colour = colour.withMultipliedAlpha (0.6f);
    g.setColour (colour);

    if (button.getComponentID() == "step")
    {
        // The sign scales with the height. At 40 pixels the bar is 17.6 long and 4 thick with a
        // corner of 1.6; below a height of 30 the thickness stays at 3.
        const auto centre = area.toFloat().getCentre();
        const float halfLength = 0.22f * (float) areaH;
        const float thickness = juce::jmax (0.1f * (float) areaH, 3.0f);
        const float corner = 0.4f * thickness;

        // The horizontal bar is drawn for every stepper and the vertical one is added only for the
        // exact text "+", so any other text shows as a minus.
        g.fillRoundedRectangle (centre.x - halfLength, centre.y - thickness / 2.0f, 2.0f * halfLength, thickness, corner);
        if (button.getButtonText() == "+")
            g.fillRoundedRectangle (centre.x - thickness / 2.0f, centre.y - halfLength, thickness, 2.0f * halfLength, corner);
        return;
    }

    // Upper-casing works on a local copy, so the button's own text keeps its case.
    auto text = button.getButtonText();
    if (button.getComponentID() == "cta")
        text = text.toUpperCase();

    // Only "cta" has tracking, giving a kerning factor of 1 x 0.04.
    g.setFont (UiStyle::archivo (style.fontPx, style.tracking * 0.04f));
    g.drawText (text, area.toFloat(), juce::Justification::centred, true);
}

void UiLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                  int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    if (! isFieldBox (box))
    {
        LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
        return;
    }

    if (width <= 0 || height <= 0)
        return;

    // The arrow is placed from the box's width and height alone, ignoring the button rectangle. In
    // a 200 x 40 box its centre is (180, 21), so it spans x 173.5 to 186.5 and y 17 to 26.
    const float cx = (float) width - 20.0f;
    const float cy = (float) height / 2.0f + 1.0f;
    juce::Path triangle;
    triangle.addTriangle (cx - 6.5f, cy - 4.0f, cx + 6.5f, cy - 4.0f, cx, cy + 5.0f);
    g.setColour (juce::Colours::black);
    g.fillPath (triangle);
}

juce::Font UiLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    if (! isFieldBox (box))
        return LookAndFeel_V4::getComboBoxFont (box);

    return UiStyle::archivo (fieldFontPx (box), 0.0f);
}

// The label of a field box ends 30 pixels before the right edge, while the arrow from drawComboBox
// begins 26.5 before it. In a box 200 wide the text stops at 170 and the arrow starts at 173.5;
// moving either means checking the other.
void UiLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (! isFieldBox (box))
    {
        LookAndFeel_V4::positionComboBoxText (box, label);
        return;
    }

    // The label's font is set here, but the label is drawn by the base
    // drawLabel, which always uses the base label font.
    label.setBounds (10, 1, juce::jmax (box.getWidth() - 40, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}
