#include "ui/GainReductionMeter.h"

#include <cmath>

GainReductionMeter::GainReductionMeter()
{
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

    velocity = ((target - value) * 0.35f + velocity) * 0.72f;
    value = juce::jmax (value + velocity, 0.0f);
    repaint();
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
