/*
 * Paints the routing diagram and turns mouse positions into a chosen track. Painting and
 * hit-testing share canvasTransform(): paint() installs it on the graphics context, while
 * regionIndexAt() applies it to each region's bounds, so what is drawn and what can be clicked
 * stay aligned at any size. Mouse moves update hoveredIndex, which paint() passes on as a
 * highlight; a click works out its shape again from the event's own positions. The shapes come
 * from regions, but the arrows have fixed coordinates matching the mix's layout, so the two must
 * be changed together.
 */
#include "ui/RoutingMapComponent.h"

#include "ui/ClickGesture.h"

#include "ui/UiStyle.h"

namespace
{
    const juce::Colour titleYellow (0xFFFFC800);
    const juce::Colour pillHover (0xFFFFC800);
    const juce::Colour pillPaper (0xFFF6E7BD);
    const juce::Colour blueBase (0xFF1A3E8A);
    const juce::Colour blueRay (0xFF2450A0);
    const juce::Colour greenBase (0xFF0C4E42);
    const juce::Colour greenRay (0xFF146252);

    juce::Colour hoverBrightened (juce::Colour c)
    {
        // The cast selects the 0–255 overload of withAlpha; a plain int would be ambiguous between
        // that and the float one.
        return c.brighter (0.35f).withAlpha ((juce::uint8) 0xFF);
    }
}

RoutingMapComponent::RoutingMapComponent()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

RoutingMapComponent::~RoutingMapComponent() = default;

juce::AffineTransform RoutingMapComponent::canvasTransform() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The tighter side decides the scale and the other gets equal margins: at 1000 x 586, s is
    // min(1.36, 1) = 1, tx is (1000 - 734) / 2 = 133 and ty is 0.
    const float s = juce::jmin (w / (float) designWidth, h / (float) designHeight);
    const float tx = (w - (float) designWidth * s) / 2.0f;
    const float ty = (h - (float) designHeight * s) / 2.0f;
    return juce::AffineTransform::scale (s).translated (tx, ty);
}

int RoutingMapComponent::regionIndexAt (juce::Point<float> p) const
{
    const auto transform = canvasTransform();
    // Backwards, because later regions are painted over earlier ones and the topmost must win
    // where two overlap.
    for (int i = (int) regions.size() - 1; i >= 0; --i)
    {
        const auto box = regions[(size_t) i].bounds.transformedBy (transform);
        if (p.x >= box.getX() && p.y >= box.getY() && p.x < box.getRight() && p.y < box.getBottom())
            return i;
    }
    return -1;
}

void RoutingMapComponent::mouseMove (const juce::MouseEvent& event)
{
    const int index = regionIndexAt (event.position);
    // Repaints only when the shape under the mouse changes, not on each pixel of movement.
    if (index != hoveredIndex)
    {
        hoveredIndex = index;
        repaint();
    }
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void RoutingMapComponent::mouseExit (const juce::MouseEvent&)
{
    hoveredIndex = -1;
    repaint();
}

void RoutingMapComponent::mouseUp (const juce::MouseEvent& event)
{
    // A press that outlived the page it began on (the map was hidden while
    // the button was down) chooses nothing on the page the user sees now.
    if (! isVisible() || ! ClickGesture::isClick (event))
        return;

    // The press and the release must land on the same shape; the release
    // point decides, not the hover state.
    const int index = regionIndexAt (event.position);
    // A press and release both on empty canvas give equal indices of -1, hence the first test. The
    // callback is tested because calling an empty std::function throws.
    if (index >= 0 && index == regionIndexAt (event.mouseDownPosition) && onTrackChosen)
        onTrackChosen (regions[(size_t) index].trackName);
}

void RoutingMapComponent::drawArrow (juce::Graphics& g, float startX, float y, float endX)
{
    g.setColour (juce::Colours::white);
    // The shaft stops 6 units before the tip and the head is 9 long, so they overlap by 3 without
    // a gap: from 295 to 316, the shaft ends at 310 and the head starts at 307.
    g.fillRect (juce::Rectangle<float> (startX, y - 1.5f, juce::jmax (endX - startX - 6.0f, 0.0f), 3.0f));
    juce::Path head;
    head.addTriangle (endX, y, endX - 9.0f, y - 6.5f, endX - 9.0f, y + 6.5f);
    g.fillPath (head);
}

void RoutingMapComponent::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (canvasTransform());

    // Title with a hard black outline: 20 copies around it, then the title.
    const juce::Rectangle<float> titleArea (0.0f, 12.0f, (float) designWidth, 34.0f);
    const juce::String title ("ROUTING MAP");
    g.setFont (UiStyle::archivo (24.0f, 0.04f));
    g.setColour (juce::Colours::black);
    // Of the 25 offsets, the limit of 5 drops the four corners (2² + 2² = 8), which rounds the
    // outline.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (const int d2 = dx * dx + dy * dy; d2 > 0 && d2 <= 5)
                g.drawText (title, titleArea.translated ((float) dx, (float) dy), juce::Justification::centred, true);
    g.setColour (titleYellow);
    g.drawText (title, titleArea, juce::Justification::centred, true);

    g.setFont (UiStyle::plainBold (12.5f));
    g.setColour (juce::Colours::white);
    g.drawText ("Select the channel this plugin is placed on",
                juce::Rectangle<float> (0.0f, 44.0f, (float) designWidth, 18.0f), juce::Justification::centred, true);

    UiStyle::drawBubble (g, { 6, 141, 122, 48 }, {}, "Pick the channel I'm on!", 0.0f, 14.0f, 44);
    UiStyle::drawMascot (g, { 16.0f, 211.0f, 112.0f, 112.0f }, 3.0f, 4.0f);

    // Level with the drum pills' middles: the first pill is at 62 and 30 high, so 62 + 15 = 77,
    // then 36 per pill.
    for (int i = 0; i < 8; ++i)
        drawArrow (g, 295.0f, 77.0f + 36.0f * (float) i, 316.0f);
    drawArrow (g, 555.0f, 203.0f, 574.0f);
    drawArrow (g, 295.0f, 371.0f, 574.0f);
    drawArrow (g, 295.0f, 505.0f, 574.0f);
    for (const float y : { 413.0f, 461.0f, 547.0f })
    {
        drawArrow (g, 295.0f, y, 316.0f);
        drawArrow (g, 555.0f, y, 574.0f);
    }

    for (size_t i = 0; i < regions.size(); ++i)
        paintRegion (g, regions[i], (int) i == hoveredIndex);

    g.setFont (UiStyle::plainBold (10.5f));
    g.setColour (juce::Colours::white);
    for (const auto& hint : hints)
        g.drawFittedText (hint.text, hint.bounds.toNearestInt(), juce::Justification::centred, 2, 1.0f);
}

void RoutingMapComponent::paintRegion (juce::Graphics& g, const Region& region, bool hovered) const
{
    const auto b = region.bounds;
    const float r = region.pill ? b.getHeight() / 2.0f : 12.0f;
    const float shadowOffset = region.pill ? 2.0f : 3.0f;

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (b.translated (shadowOffset, shadowOffset), r);

    {
        // The clip cuts the square fill or rays to the rounded shape, and must end before the
        // border and label are drawn.
        juce::Graphics::ScopedSaveState clipped (g);
        juce::Path shape;
        shape.addRoundedRectangle (b, r);
        g.reduceClipRegion (shape);

        if (region.pill)
        {
            g.setColour (hovered ? pillHover : pillPaper.interpolatedWith (juce::Colours::black, 0.07f));
            g.fillRect (b);
        }
        else
        {
            auto base = region.accent ? greenBase : blueBase;
            auto ray = region.accent ? greenRay : blueRay;
            if (hovered)
            {
                base = hoverBrightened (base);
                ray = hoverBrightened (ray);
            }
            UiStyle::drawRays (g, b, b.getCentreX(), b.getCentreY(), base, ray);
        }
    }

    g.setColour (juce::Colours::black);
    // Inset by half the 3-unit stroke, so the border's outer edge falls on the shape's bounds; the
    // radius shrinks equally to keep the curves concentric.
    g.drawRoundedRectangle (b.getX() + 1.5f, b.getY() + 1.5f, juce::jmax (b.getWidth() - 3.0f, 0.0f),
                            juce::jmax (b.getHeight() - 3.0f, 0.0f), juce::jmax (r - 1.5f, 0.0f), 3.0f);

    g.setFont (UiStyle::archivo (region.fontSize, 0.0f));
    g.setColour (region.pill ? juce::Colours::black : juce::Colours::white);
    g.drawText (region.label, b.toNearestInt(), juce::Justification::centred, true);
}
