/*
 * Paints the speech bubble and the mascot from plain shapes, back to front, so each later fill
 * hides part of the earlier ones. The mascot is built from a glow, a shadow disc and a face; the
 * face is drawn in fixed 320 × 320 coordinates that one transform maps onto the requested area.
 * Its network pattern comes from a generator that is reseeded on each call and shares the link
 * palette with the page decoration. Saved graphics states keep the transforms and the clip from
 * leaking into later drawing.
 */
#include "ui/UiStyle.h"

#include <vector>

namespace UiStyle
{
    void drawBubble (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                     const juce::String& body, float titleSize, float /*bodySize*/, int tailOffset)
    {
        const float x = (float) area.getX();
        const float y = (float) area.getY();
        const float w = (float) juce::jmax (area.getWidth(), 0);
        const float h = (float) juce::jmax (area.getHeight(), 0);
        // With the area at x 100 and a tailOffset of 30 the tip is at 139; the offset is not
        // limited to the bubble's width.
        const float tipX = x + (float) tailOffset + 9.0f;
        const float baseY = y + h + 2.0f;

        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (x + 3.0f, y + 4.0f, w, h, 16.0f);

        g.fillRoundedRectangle (x, y, w, h, 16.0f);
        juce::Path outerTail;
        // The tail's upper edge is at baseY - 8, which is 6 above the bubble's bottom edge, so the
        // two black shapes overlap and leave no gap.
        outerTail.addTriangle (tipX - 11.0f, baseY - 8.0f, tipX + 11.0f, baseY - 8.0f, tipX, baseY + 12.0f);
        g.fillPath (outerTail);

        g.setColour (juce::Colours::white);
        // An inset of 4 on each side leaves the black outline, and the radius drops from 16 to 12
        // to keep the outline equally thick around the corners.
        g.fillRoundedRectangle (x + 4.0f, y + 4.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f), 12.0f);
        juce::Path innerTail;
        // This triangle starts 7 above the bubble's bottom edge, inside the white fill that ends 4
        // above it. It therefore paints over the outline between bubble and tail and opens one
        // into the other.
        innerTail.addTriangle (tipX - 7.0f, baseY - 9.0f, tipX + 7.0f, baseY - 9.0f, tipX, baseY + 6.0f);
        g.fillPath (innerTail);

        const int left = area.getX() + 10;
        int top = area.getY() + 7;
        const int width = juce::jmax (area.getWidth() - 20, 0);
        int room = juce::jmax (area.getHeight() - 14, 0);
        g.setColour (juce::Colours::black);

        if (title.isNotEmpty())
        {
            auto font = archivo (titleSize, 0.0f);
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, title, 0.0f, 0.0f);
            const float measured = glyphs.getBoundingBox (0, -1, true).getWidth();
            // Shrinks a title that is too wide in proportion: measured at 250 for a width of 200,
            // a font height of 29.5 becomes 23.6.
            if (measured > (float) width && measured > 0.0f)
                font.setHeight (font.getHeight() * (float) width / measured);

            // Taken from the requested size, not the shrunk font, so the body starts at the same
            // place for short and long titles. The limit to room keeps the remaining height from
            // going negative.
            const int lineHeight = juce::jmin ((int) (titleSize * 1.5f), room);
            g.setFont (font);
            g.drawText (title, juce::Rectangle<int> (left, top, width, lineHeight), juce::Justification::centred, false);
            top += lineHeight;
            room -= lineHeight;
        }

        const auto baloo = balooTypeface();
        g.setFont (isLoaded (baloo) ? juce::Font (baloo).withHeight (22.68f) : juce::Font (16.52f, juce::Font::bold));
        // At most three lines; the minimum horizontal scale of 1 rules out squeezing the glyphs
        // sideways.
        g.drawFittedText (body, juce::Rectangle<int> (left, top, width, room), juce::Justification::centred, 3, 1.0f);
    }

    void drawMascot (juce::Graphics& g, juce::Rectangle<float> area, float shadowDx, float shadowDy)
    {
        const float s = juce::jmin (area.getWidth(), area.getHeight());
        // The negated test also stops on a NaN size.
        if (! (s > 0.0f))
            return;

        const auto face = juce::Rectangle<float> (s, s).withCentre (area.getCentre());
        const auto centre = face.getCentre();
        const float glowRadius = 0.6f * s;

        // For a radial gradient the second point only sets the radius, here 0.6 × s, which is also
        // the radius of the ellipse filled below.
        juce::ColourGradient glow (juce::Colour (0x6b4fd1ff), centre.x, centre.y,
                                   juce::Colour (0x004fd1ff), centre.x - glowRadius, centre.y, true);
        // Holds the glow at full strength to 80% of the radius. With s = 100 it is even out to 48
        // and fades to nothing at 60, so mainly the fading part shows around the face, whose
        // radius is about 50.
        glow.addColour (0.8, juce::Colour (0x6b4fd1ff));
        g.setGradientFill (glow);
        g.fillEllipse (face.expanded (0.1f * s));

        g.setColour (juce::Colour (shadowNavy));
        g.fillEllipse (face.translated (shadowDx, shadowDy));

        drawFaceBody (g, face);
    }

    namespace
    {
        void drawKeyTile (juce::Graphics& g, float cx, float cy)
        {
            juce::Graphics::ScopedSaveState saved (g);
            // Turns the tile clockwise about its own centre; the saved state undoes this, so the
            // next tile starts from the face's coordinates again.
            g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (28.0f), cx, cy));
            g.setColour (juce::Colour (0xff121828));
            g.fillRoundedRectangle (cx - 26.0f, cy - 21.5f, 52.0f, 43.0f, 7.0f);
            g.setColour (juce::Colour (0xffe2ecf8));
            g.fillRoundedRectangle (cx - 22.5f, cy - 18.0f, 45.0f, 36.0f, 4.5f);
            g.setColour (juce::Colours::white);
            g.fillRoundedRectangle (cx - 20.5f, cy - 16.0f, 41.0f, 7.5f, 3.0f);
        }

        void drawEyeWindow (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, bool plus)
        {
            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle (r, 15.0f);

            const juce::Rectangle<float> inner (r.getX() + 5.0f, r.getY() + 5.0f, juce::jmax (r.getWidth() - 10.0f, 0.0f),
                                                juce::jmax (r.getHeight() - 10.0f, 0.0f));
            g.setGradientFill (juce::ColourGradient (top, inner.getX(), inner.getY(), bottom, inner.getX(),
                                                     inner.getBottom(), false));
            g.fillRoundedRectangle (inner, 11.0f);

            g.setColour (juce::Colour (0x47ffffff));
            // The highlight is measured from the inner pane: a 66 × 92 window has a pane of 56 ×
            // 82 and a strip of 44 × 9. The limits keep a small window from producing negative
            // sizes.
            g.fillRoundedRectangle (r.getX() + 11.0f, r.getY() + 9.0f, juce::jmax (inner.getWidth() - 12.0f, 0.0f),
                                    juce::jmin (juce::jmax (inner.getHeight() - 8.0f, 0.0f), 9.0f), 4.0f);

            g.setColour (juce::Colour (0xff0e0e12));
            const juce::Point<float> c (r.getX() + r.getWidth() / 2.0f, r.getY() + r.getHeight() / 2.0f + 3.0f);
            g.fillRoundedRectangle (c.x - 3.2f, c.y - 19.0f, 6.4f, 38.0f, 3.0f);
            // The vertical bar is drawn for both eyes; the crossbar of equal length turns it into
            // a plus.
            if (plus)
                g.fillRoundedRectangle (c.x - 19.0f, c.y - 3.2f, 38.0f, 6.4f, 3.0f);
        }
    }

    void drawFaceBody (juce::Graphics& g, juce::Rectangle<float> area)
    {
        if (! (area.getWidth() > 0.0f && area.getHeight() > 0.0f))
            return;

        juce::Graphics::ScopedSaveState saved (g);
        // Scales first and moves second, so the offset is not scaled. For a 160 × 160 area at (50,
        // 20) the design's corner (320, 320) lands on (210, 180).
        g.addTransform (juce::AffineTransform::scale (area.getWidth() / 320.0f, area.getHeight() / 320.0f)
                            .translated (area.getX(), area.getY()));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b6091), 130.0f, 118.0f,
                                                 juce::Colour (0xff38404e), 160.0f, 310.1f, true));
        g.fillEllipse (2.0f, 2.0f, 316.0f, 316.0f);

        {
            // Limits the clip to this block; the ring drawn after it reaches beyond the clipped
            // disc.
            juce::Graphics::ScopedSaveState clipped (g);
            juce::Path clip;
            clip.addEllipse (8.0f, 8.0f, 304.0f, 304.0f);
            g.reduceClipRegion (clip);

            juce::Random random (7);
            std::vector<juce::Point<float>> points;
            points.reserve (17);
            // Draws points until 17 fall inside the circle. Both coordinates are drawn before the
            // test, so changing the bounds or the order of draws changes every later point, link
            // and node colour.
            while (points.size() < 17)
            {
                const float px = random.nextFloat() * 320.0f;
                const float py = random.nextFloat() * 320.0f;
                const juce::Point<float> p (px, py);
                if (px > 30.0f && px < 290.0f && py > 30.0f && py < 290.0f
                    && p.getDistanceFrom ({ 160.0f, 160.0f }) < 135.88f)
                    points.push_back (p);
            }

            g.setColour (juce::Colour (0x5478c8ff));
            for (size_t i = 0; i < points.size(); ++i)
            {
                for (int link = 0; link < 2; ++link)
                {
                    // The bound has to equal the number of points. A point that picks itself gets
                    // no line, so there can be fewer than 34 lines.
                    const auto j = (size_t) random.nextInt (17);
                    if (j != i)
                        g.drawLine (juce::Line<float> (points[i], points[j]), 1.0f);
                }
            }

            const auto& nodeColours = networkLinkColours();
            for (const auto& p : points)
            {
                const auto node = juce::Rectangle<float> (6.0f, 6.0f).withCentre (p);
                // The bound of 5 matches the size of the link palette; a shorter palette would be
                // indexed past its end.
                g.setColour (nodeColours[(size_t) random.nextInt (5)]);
                g.fillEllipse (node);
                g.setColour (juce::Colour (0xcc000000));
                g.drawEllipse (node, 1.0f);
            }

            g.setGradientFill (juce::ColourGradient (juce::Colour (0x1fffffff), 112.0f, 96.0f,
                                                     juce::Colour (0x00ffffff), 254.2f, 96.0f, true));
            // Fills the whole square and relies on the clip to keep the sheen within the disc.
            g.fillRect (0.0f, 0.0f, 320.0f, 320.0f);
        }

        g.setGradientFill (juce::ColourGradient (juce::Colour (glowCyan), 40.0f, 40.0f,
                                                 juce::Colour (brandYellow), 280.0f, 280.0f, false));
        // The stroke is centred on radius 152 and covers 146 to 158, which hides the edge of the
        // clip at 152. The two thin dark lines that follow trace its outer and inner borders.
        g.drawEllipse (8.0f, 8.0f, 304.0f, 304.0f, 12.0f);

        g.setColour (juce::Colour (0xd9000000));
        g.drawEllipse (2.0f, 2.0f, 316.0f, 316.0f, 2.2f);
        g.drawEllipse (14.5f, 14.5f, 291.0f, 291.0f, 1.4f);

        const juce::PathStrokeType arcStroke (12.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (juce::Colour (0xffaae1ff));
        juce::Path leftArc;
        leftArc.startNewSubPath (47.0f, 146.0f);
        leftArc.cubicTo (47.0f, 170.0f, 58.0f, 192.0f, 76.0f, 208.0f);
        g.strokePath (leftArc, arcStroke);
        juce::Path smile;
        smile.startNewSubPath (132.0f, 248.0f);
        smile.cubicTo (175.0f, 272.0f, 225.0f, 256.0f, 249.0f, 220.0f);
        g.strokePath (smile, arcStroke);

        // Drawn after the arcs so that the tiles cover the left arc's lower end. The tile centres
        // are about 42 apart and a tile is 52 wide, so the second overlaps the first.
        drawKeyTile (g, 75.0f, 210.0f);
        drawKeyTile (g, 111.0f, 231.0f);

        drawEyeWindow (g, { 68.0f, 73.0f, 66.0f, 92.0f }, juce::Colour (0xff3e96c4), juce::Colour (0xff2a6c98), false);
        drawEyeWindow (g, { 183.0f, 73.0f, 68.0f, 92.0f }, juce::Colour (0xffffc428), juce::Colour (0xfff6a000), true);
    }
}
