/*
 * Looks up keys in the report map and turns their text into floats; read stores what number
 * returns, so a target gets a finite value or keeps its old one.
 */
#include "dsp/ReportValue.h"

#include "engine/CheckedNumber.h"

#include <cmath>

float ReportValue::number (const juce::String& text) noexcept
{
    // Past the float range the conversion gives an infinity (IEEE), read as 0 below.
    const auto value = (float) CheckedNumber::leadingDouble (text, CheckedNumber::Syntax::scientific);
    return std::isfinite (value) ? value : 0.0f;
}

bool ReportValue::isPresent (const MixplanData& data, const juce::String& key)
{
    const auto found = data.find (key);
    return found != data.end() && found->second.isNotEmpty();
}

// Text without a number still counts as present: target becomes 0 and the result is true.
bool ReportValue::read (const MixplanData& data, const juce::String& key, float& target)
{
    const auto found = data.find (key);
    if (found == data.end() || found->second.isEmpty())
        return false;

    target = number (found->second);
    return true;
}
