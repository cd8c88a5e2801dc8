/*
 * Converts between pixels in the spectrum box and frequency, level and gain, and formats two
 * readings. The functions share no state and take the box on each call. Drawing and dragging
 * equaliser points use the same log and gain formulas in opposite directions, so a change to one
 * needs the matching change in the other.
 */
#include "ui/MasterPanelScale.h"

#include <algorithm>
#include <cmath>

namespace MasterPanelScale
{
double columnFrequency (int column, int width)
{
    // Counts steps between columns, so the last column lands on the top frequency; the floor of 1
    // avoids dividing by zero in a one-pixel box.
    const double span = static_cast<double> (std::max (width - 1, 1));
    return std::pow (10.0, log10Low + decades * column / span);
}

float levelY (const juce::Rectangle<int>& box, double dB)
{
    const double top = box.getY();
    const double h = box.getHeight();
    // At -50 dB this is 1 - 40/80, half way down.
    const double y = top + h * (1.0 - (dB + 90.0) / 80.0);
    return static_cast<float> (juce::jlimit (top, top + h, y));
}

int gridX (const juce::Rectangle<int>& box, double frequency)
{
    // The cast truncates the offset towards zero, so 20 Hz, a hair below log10Low, still gives the
    // left edge.
    return box.getX() + static_cast<int> (box.getWidth() * (std::log10 (frequency) - log10Low) / decades);
}

int gridCaptionLeft (const juce::Rectangle<int>& box, int x)
{
    if (x - 12 < box.getX())
        return box.getX();
    return std::min (x - 12, box.getRight() - 24);
}

juce::Point<float> pointCentre (const juce::Rectangle<int>& box, float freq, float gainDb)
{
    const double f = juce::jlimit (static_cast<double> (lowestHz), static_cast<double> (highestHz), static_cast<double> (freq));
    const double hx = box.getX() + box.getWidth() * (std::log10 (f) - log10Low) / decades;
    // Gain is not clamped here: +3 dB gives the top edge, and more lands above the box.
    const double hy = box.getY() + box.getHeight() * (0.5 - gainDb / (2.0 * pointRangeDb));
    return { static_cast<float> (hx), static_cast<float> (hy) };
}

float dragFrequency (const juce::Rectangle<int>& box, juce::Point<float> position)
{
    if (box.getWidth() <= 0)
        return lowestHz;
    const double u = (position.x - box.getX()) / static_cast<double> (box.getWidth());
    return static_cast<float> (std::pow (10.0, juce::jlimit (0.0, 1.0, u) * decades + log10Low));
}

float dragGain (const juce::Rectangle<int>& box, juce::Point<float> position)
{
    if (box.getHeight() <= 0)
        return 0.0f;
    const double v = (position.y - box.getY()) / static_cast<double> (box.getHeight());
    double gain = 0.0;
    if (v < 0.0)
        gain = pointRangeDb;
    else if (v > 1.0)
        gain = -pointRangeDb;
    else
        gain = (0.5 - v) * 2.0 * pointRangeDb;
    return static_cast<float> (juce::jlimit (-static_cast<double> (pointRangeDb), static_cast<double> (pointRangeDb), gain));
}

juce::String lufsText (float lufs)
{
    if (lufs <= -69.0f)
        return "-inf";
    return juce::String (lufs, 1);
}

juce::String gainText (float gainDb)
{
    return (gainDb > 0.0f ? "+" : "") + juce::String (gainDb, 1);
}
} // namespace MasterPanelScale
