#include "ui/GainReductionMeter.h"

#include <cmath>

GainReductionMeter::GainReductionMeter()
{
    setOpaque (true);
    startTimer (tickMilliseconds);
}

GainReductionMeter::~GainReductionMeter()
{
    stopTimer();
    valueSource = nullptr;
}

void GainReductionMeter::timerCallback()
{
    float target = 0.0f;
    if (valueSource)
    {
        const float reading = valueSource();
        // jlimit lets a NaN through; once in value and velocity it would stay.
        target = std::isfinite (reading) ? juce::jlimit (0.0f, fullScaleDb, reading) : 0.0f;
    }

    const float previous = value;
    velocity = ((target - value) * 0.35f + velocity) * 0.72f;
    value = juce::jmax (value + velocity, 0.0f);

    // A steady bar redrawn 30 times a second costs the host's message thread
    // a repaint of everything under it each time, for the same pixels.
    if (drawnBarDiffersFrom (value, value == previous))
    {
        drawnValue = value;
        repaint();
    }
}

float GainReductionMeter::barLength (float valueDb) const
{
    const float length = (float) (horizontal ? getWidth() : getHeight());
    return juce::jlimit (0.0f, length, valueDb / fullScaleDb * length);
}

bool GainReductionMeter::drawnBarDiffersFrom (float valueDb, bool atRest) const
{
    if (valueDb == drawnValue)
        return false;
    if (! horizontal && verticalColourFor (valueDb) != verticalColourFor (drawnValue))
        return true;

    const float shift = std::abs (barLength (valueDb) - barLength (drawnValue));
    if (shift == 0.0f)
        return false;
    // At rest even a part of a pixel is drawn, so the bar that stays on
    // screen is the exact one.
    if (atRest)
        return true;

    // One pixel of the screen, in the meter's own units: the editor is
    // scaled as a whole (and the display may be too), so at 2x half a unit
    // is already a pixel.
    float scale = juce::Component::getApproximateScaleFactorForComponent (this);
    if (auto* peer = getPeer())
        scale *= (float) peer->getPlatformScaleFactor();
    return shift * (scale > 0.0f ? scale : 1.0f) >= 1.0f;
}

juce::Colour GainReductionMeter::verticalColourFor (float valueDb)
{
    if (valueDb < 3.0f)
        return juce::Colour (lowColour);
    if (valueDb < 6.0f)
        return juce::Colour (midColour);
    return juce::Colour (highColour);
}

void GainReductionMeter::paint (juce::Graphics& g)
{
    drawnValue = value;

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;

    g.setColour (juce::Colour (fieldColour));
    g.fillRect (0.0f, 0.0f, w, h);

    if (horizontal)
    {
        const float barWidth = juce::jlimit (0.0f, w, value / fullScaleDb * w);
        g.setColour (juce::Colour (horizontalColour));
        g.fillRect (0.0f, 0.0f, barWidth, h);
    }
    else
    {
        const float barHeight = juce::jlimit (0.0f, h, value / fullScaleDb * h);
        g.setColour (verticalColourFor (value));
        g.fillRect (0.0f, h - barHeight, w, barHeight);
    }

    g.setColour (juce::Colours::black);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 2.0f);
}
