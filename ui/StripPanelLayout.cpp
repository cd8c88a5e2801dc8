/*
 * Works out the rectangles of a channel strip in two passes over the same horizontal budget. The
 * first places the knob columns and the meters that follow some of them; the second walks the same
 * widths again for the row of buttons beneath. In both, x and remaining move together, and each
 * width is capped by what remains, so a narrow panel shrinks its last items to zero width.
 */
#include "ui/StripPanelLayout.h"

#include <algorithm>

namespace StripPanelLayout
{
namespace
{
constexpr int margin = 10;
constexpr int compMeterWidth = 42;
constexpr int deesserMeterWidth = 28;
constexpr int rowMaxHeight = 146;
constexpr int captionHeight = 20;
constexpr int buttonGap = 6;
constexpr int buttonHeight = 24;
} // namespace

Result compute (const Input& in)
{
    Result out;

    const int innerW = std::max (in.width - 2 * margin, 0);
    const int innerH = std::max (in.height - 2 * margin, 0);
    const int n = std::max (in.columns, 0);
    if (n == 0)
        return out;

    const int meterSpace = (in.hasCompressor ? compMeterWidth : 0) + (in.hasDeEsser ? deesserMeterWidth : 0);
    // Meters are taken off before dividing. A 400 x 200 panel with four columns and both meters
    // has innerW 380, so c is (380 - 70) / 4 = 77, and 2 pixels stay unused at the right.
    const int c = std::max ((innerW - meterSpace) / n, 0);
    out.columnWidth = c;

    const int h1 = std::min (innerH, rowMaxHeight);
    // Centres the row, shifted down by half a button gap. For innerH 180, t is (180 - 146 + 6) / 2
    // = 20 and r is 110. The outer min keeps t at 0 when innerH is 0.
    const int t = std::min (std::max ((innerH - h1 + buttonGap) / 2, 0), innerH);
    const int y = margin + t;
    const int r = std::max (std::min (h1 - 36, innerH - t), 0);
    const int captionH = std::min (r, captionHeight);

    int x = margin;
    int remaining = innerW;
    for (int i = 0; i < n; ++i)
    {
        const int w = std::min (c, remaining);
        out.columns.push_back ({ { x, y, w, captionH }, { x, y + captionH, w, r - captionH } });
        x += w;
        remaining -= w;

        // The de-esser is column 1 behind a compressor, otherwise column 0.
        if (i == 0 && in.hasCompressor)
        {
            const int m = std::min (remaining, compMeterWidth);
            out.compMeter = { x + 4, y + 4, std::max (m - 8, 0), std::max (r - 8, 0) };
            x += m;
            remaining -= m;
        }
        else if (i == (in.hasCompressor ? 1 : 0) && in.hasDeEsser)
        {
            const int m = std::min (remaining, deesserMeterWidth);
            out.deesserMeter = { x + 3, y + 3, std::max (m - 6, 0), std::max (r - 6, 0) };
            x += m;
            remaining -= m;
        }
    }

    // Continuing the example, 50 pixels are left below, so the gap is 6 and the buttons are 24
    // high at y 146.
    const int below = innerH - t - r;
    const int g = std::min (below, buttonGap);
    const int yb = y + r + g;
    const int b = std::max (std::min (below - g, buttonHeight), 0);

    x = margin;
    remaining = innerW;
    if (in.toggle != Toggle::none)
    {
        const int w = std::min (c, remaining);
        if (in.toggle == Toggle::phase)
            out.toggle = { 12, yb, std::max (w - 4, 0), b };
        else
            out.toggle = { 12, yb + 1, std::max (w - 4, 0), std::max (b - 2, 0) };

        // The compressor column, then its meter column from what is left.
        x += w;
        remaining -= w;
        const int m = std::min (remaining, compMeterWidth);
        x += m;
        remaining -= m;
    }
    else if (in.hasCompressor)
    {
        const int skip = std::min (remaining, c + compMeterWidth);
        x += skip;
        remaining -= skip;
    }

    if (in.hasDeEsser)
    {
        const int skip = std::min (remaining, c + deesserMeterWidth);
        x += skip;
        remaining -= skip;
    }

    // Having skipped the leading columns and meters, x is 234 in the example, the left edge of the
    // third column, so buttons line up with the knobs above.
    for (int i = 0; i < in.listenButtons; ++i)
    {
        const int w = std::min (c, remaining);
        out.listenButtons.push_back ({ x + 2, yb, std::max (w - 4, 0), b });
        x += w;
        remaining -= w;
    }

    return out;
}
} // namespace StripPanelLayout
