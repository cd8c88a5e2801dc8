/*
 * Paints buttons, labels, rotary knobs and the panel card with juce::Graphics calls, back to
 * front, so the order of the fills decides what stays visible. The constructor sets default
 * colours, which the framework and the draw methods look up through the component being drawn, so
 * a colour set on the component itself wins. JUCE asks for a text button's background first and
 * its text second. Knob colours don't come from that table: the slider's component ID selects them
 * through knobAccentFor. drawBurst is static and takes its colours from the level alone, so a
 * component can call it from its own paint.
 */
#include "ui/BrevantLookAndFeel.h"

#include <cmath>

BrevantLookAndFeel::BrevantLookAndFeel()
{
    // These are fallbacks for components that set no colour of their own. The button pairs belong
    // together: black text on yellow when off, white text on red when toggled on, so changing a
    // body colour means checking its text colour too.
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (windowNavy));
    setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF000000));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
    setColour (juce::TextButton::buttonColourId, juce::Colour (brandYellow));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (pressedRed));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (textBoxInk));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xFF000000));
}

BrevantLookAndFeel::~BrevantLookAndFeel() = default;

// The toggle state isn't read here, because JUCE's TextButton has already picked the on or off
// body colour and passes it as backgroundColour.
void BrevantLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    // One pixel less than the component, so that the body, drawn from 0.5, ends half a pixel
    // inside the far edge. An 80 × 30 button gives w = 79, h = 29 and a corner radius of 0.3 × 29
    // = 8.7.
    const float w = (float) juce::jmax (button.getWidth() - 1, 0);
    const float h = (float) juce::jmax (button.getHeight() - 1, 0);
    const float corner = 0.3f * juce::jmin (w, h);

    g.setColour (juce::Colour (0x4C000000));
    g.fillRoundedRectangle (2.5f, 3.5f, w, h, corner);

    auto body = backgroundColour;
    // Pressed is tested before highlighted because a button under the mouse can be both, and the
    // press has to show. The outline below still looks at the highlight alone, so it can be thick
    // on a pressed button.
    if (shouldDrawButtonAsDown)
        body = body.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        body = body.brighter (0.15f);

    g.setColour (body);
    g.fillRoundedRectangle (0.5f, 0.5f, w, h, corner);

    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (0.5f, 0.5f, w, h, corner, shouldDrawButtonAsHighlighted ? 2.5f : 2.0f);
}

juce::Font BrevantLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The size follows the button height up to a cap: 30 pixels high gives 17.4, and from about 42
    // pixels upward the font stays at 24.
    return juce::Font (juce::jmin (0.58f * (float) buttonHeight, 24.0f), juce::Font::bold);
}

void BrevantLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));

    // Leaves 4 pixels free at each side and 2 above and below. The clamps keep the size from going
    // negative on tiny buttons, where the empty area then draws no text.
    const juce::Rectangle<int> textArea (4, 2, juce::jmax (button.getWidth() - 8, 0),
                                         juce::jmax (button.getHeight() - 4, 0));
    // One line only; a minimum scale of 0 makes JUCE use its default limit for squeezing long text
    // horizontally.
    g.drawFittedText (button.getButtonText(), textArea, juce::Justification::centred, 1, 0.0f);
}

bool BrevantLookAndFeel::needsHalo (juce::Colour textColour)
{
    // In whole channels: brightness above 0.6 means a channel above 153
    // (0.6 × 255). A comparison of 153/255 against a double 0.6 would halo
    // 0x99 text, whose float brightness sits a hair above 0.6.
    const auto brightest = juce::jmax (textColour.getRed(), textColour.getGreen(), textColour.getBlue());
    // Alpha plays no part, so translucent white (255) gets a halo and opaque black (0) doesn't.
    return brightest > 153;
}

// Draws text and nothing else, across the full local bounds; the label's border size, background
// and outline colours have no effect here.
void BrevantLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // During editing the label's text editor shows the text, and drawing it here as well would put
    // a second copy behind it.
    if (label.isBeingEdited())
        return;

    const auto font = getLabelFont (label);
    const auto textColour = label.findColour (juce::Label::textColourId);
    const auto bounds = label.getLocalBounds();
    const auto text = label.getText();
    const auto justification = label.getJustificationType();

    g.setFont (font);

    if (needsHalo (textColour))
    {
        // The eight neighbouring offsets, without { 0, 0 }, which the real text covers afterwards.
        // Moving the bounds keeps their size, so with the same font, line limit and scale each
        // copy breaks its lines exactly as the final text does.
        static constexpr int shifts[8][2] = { { -1, -1 }, { -1, 0 }, { -1, 1 }, { 0, -1 },
                                              { 0, 1 },   { 1, -1 }, { 1, 0 },  { 1, 1 } };
        g.setColour (juce::Colour (0xE6000000));
        for (const auto& shift : shifts)
            g.drawFittedText (text, bounds.translated (shift[0], shift[1]), justification, 2, 1.0f);
    }

    g.setColour (textColour);
    g.drawFittedText (text, bounds, justification, 2, 1.0f);
}

juce::Font BrevantLookAndFeel::getLabelFont (juce::Label&)
{
    // The label is ignored, so a font set on an individual label doesn't change what drawLabel
    // paints.
    return juce::Font (20.0f, juce::Font::bold);
}

juce::Colour BrevantLookAndFeel::knobAccentFor (const juce::String& componentID)
{
    struct Accent
    {
        const char* id;
        juce::uint32 colour;
    };
    static constexpr Accent accents[] = {
        { "comp", 0xFFDC2626 },     { "deesser", 0xFFEA580C }, { "cut", 0xFFCA8A04 },
        { "character", 0xFFB45309 }, { "sub", 0xFF9B1C1C },    { "snap", 0xFF15803D },
        { "tube", 0xFF92400E },     { "air", 0xFF0369A1 },     { "duck", 0xFF0891B2 },
        { "delay", 0xFF4F46E5 },    { "pingpong", 0xFF4F46E5 }, { "room", 0xFF059669 },
        { "sat", 0xFF7C3AED },      { "level", 0xFF1D4ED8 },   { "gain", 0xFF0D9488 },
    };

    // An ID without an entry, including the empty ID of a slider that was never given one, falls
    // through to the default accent.
    for (const auto& accent : accents)
        if (componentID == accent.id)
            return juce::Colour (accent.colour);

    return juce::Colour (defaultKnobAccent);
}

void BrevantLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPosProportional, float rotaryStartAngle,
                                           float rotaryEndAngle, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    // The radius leaves room around the face for ring and shadow. In a 100 × 100 area r is 38, the
    // black ring reaches 41.5 from the centre and the shadow reaches 42 below it, within the 50
    // available.
    const float r = 0.38f * (float) juce::jmin (width, height);
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    const auto accent = knobAccentFor (slider.getComponentID());

    g.setColour (juce::Colour (0x59000000));
    g.fillEllipse (cx - r + 3.0f, cy - r + 4.0f, 2.0f * r, 2.0f * r);

    const float ringRadius = r + 3.5f;
    g.setColour (juce::Colours::black);
    g.fillEllipse (cx - ringRadius, cy - ringRadius, 2.0f * ringRadius, 2.0f * ringRadius);

    g.setColour (accent);
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    // Clamped because a knob with r below 2 would otherwise get an ellipse of negative size.
    const float rimRadius = juce::jmax (r - 2.0f, 0.0f);
    g.setColour (accent.brighter (0.25f).withAlpha ((juce::uint8) 0xFF));
    g.drawEllipse (cx - rimRadius, cy - rimRadius, 2.0f * rimRadius, 2.0f * rimRadius, 1.5f);

    g.setColour (juce::Colour (0x47FFFFFF));
    g.fillEllipse (cx - 0.65f * r, cy - 0.7f * r, 0.45f * r, 0.38f * r);

    // JUCE measures rotary angles clockwise from twelve o'clock, while cos and sin start at three
    // o'clock, hence the quarter turn taken off. An angle of 0 becomes -π/2, where cos is 0 and
    // sin is -1, so the pointer goes straight up, as y grows downwards.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle)
                        - juce::MathConstants<float>::halfPi;
    const float px = cx + 0.72f * r * std::cos (angle);
    const float py = cy + 0.72f * r * std::sin (angle);

    // The white line lies on the wider black one and leaves (4.0 - 2.2) / 2 = 0.9 pixels of black
    // on each side, which keeps the pointer readable on light accents.
    g.setColour (juce::Colours::black);
    g.drawLine (cx, cy, px, py, 4.0f);
    g.setColour (juce::Colours::white);
    g.drawLine (cx, cy, px, py, 2.2f);

    g.setColour (juce::Colours::white);
    g.fillEllipse (px - 3.0f, py - 3.0f, 6.0f, 6.0f);
    g.setColour (juce::Colours::black);
    g.drawEllipse (px - 3.0f, py - 3.0f, 6.0f, 6.0f, 1.0f);
}

void BrevantLookAndFeel::drawBurst (juce::Graphics& g, juce::Rectangle<int> area, Level level)
{
    juce::Colour base, alternate;
    switch (level)
    {
        case trackLevel:  base = juce::Colour (0xFFFFC925); alternate = juce::Colour (0xFFFF8C00); break;
        case busLevel:    base = juce::Colour (0xFF1E40AF); alternate = juce::Colour (0xFF3B82F6); break;
        case masterLevel: base = juce::Colour (0xFF065F46); alternate = juce::Colour (0xFF059669); break;
        default:          base = juce::Colour (0x00000000); alternate = juce::Colour (0x00000000); break;
    }

    // Callers pass their local bounds; another origin moves the whole card.
    const int w = juce::jmax (area.getWidth(), 0);
    const int h = juce::jmax (area.getHeight(), 0);
    const float ox = (float) area.getX();
    const float oy = (float) area.getY();

    // Restores the caller's clip on return. The clip is needed because the wedges reach well past
    // the card's edges.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);

    g.setColour (base);
    g.fillRect (area);

    const float cx = ox + (float) (w / 2);
    const float cy = oy + (float) (h / 2);
    // Long enough to fill the corners: the farthest corner is at most about 0.71 of the longer
    // side away, and even the middle of a wedge's outer edge lies at about 0.89 of it.
    const float radius = 0.9f * (float) juce::jmax (w, h);
    // Keep this even: wedge 0 has the base colour and wedge 27 the alternate one, so the colours
    // still alternate where the circle closes.
    constexpr int wedges = 28;

    for (int i = 0; i < wedges; ++i)
    {
        const float a0 = juce::MathConstants<float>::twoPi * (float) i / (float) wedges;
        const float a1 = juce::MathConstants<float>::twoPi * (float) (i + 1) / (float) wedges;
        juce::Path wedge;
        wedge.addTriangle (cx, cy, cx + radius * std::cos (a0), cy + radius * std::sin (a0),
                           cx + radius * std::cos (a1), cy + radius * std::sin (a1));
        g.setColour ((i % 2 == 0) ? base : alternate);
        g.fillPath (wedge);
    }

    g.setColour (juce::Colours::black);
    g.drawRect (juce::Rectangle<float> (ox, oy, (float) w, (float) h), 3.0f);

    // Starts 3 pixels in, the width of the frame, so the veil lightens the wedges and leaves the
    // frame black. The clamps cover cards smaller than 6 pixels.
    g.setColour (juce::Colour (0xC2FFFFFF));
    g.fillRect (juce::Rectangle<float> (ox + 3.0f, oy + 3.0f, (float) juce::jmax (w - 6, 0),
                                        (float) juce::jmax (h - 6, 0)));
}
