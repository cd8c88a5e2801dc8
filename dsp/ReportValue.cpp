#include "dsp/ReportValue.h"

#include <cmath>

float ReportValue::number (const juce::String& text) noexcept
{
    const float value = text.getFloatValue();
    return std::isfinite (value) ? value : 0.0f;
}

bool ReportValue::isPresent (const MixplanData& data, const juce::String& key)
{
    const auto found = data.find (key);
    return found != data.end() && found->second.isNotEmpty();
}

bool ReportValue::read (const MixplanData& data, const juce::String& key, float& target)
{
    const auto found = data.find (key);
    if (found == data.end() || found->second.isEmpty())
        return false;

    target = number (found->second);
    return true;
}
