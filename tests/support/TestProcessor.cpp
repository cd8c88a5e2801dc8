/*
 * Builds a parameter tree on a processor that handles no audio, and reads or sets its parameters
 * in their own units.
 */
#include "support/TestProcessor.h"

#include "plugin/ParameterLayout.h"

TestProcessor::TestProcessor() : TestProcessor (createBrevantParameterLayout())
{
}

TestProcessor::TestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", std::move (layout))
{
}

std::atomic<float>* TestProcessor::raw (const juce::String& parameterID) const
{
    return parameters.getRawParameterValue (parameterID);
}

bool TestProcessor::setValue (const juce::String& parameterID, float value)
{
    auto* parameter = parameters.getParameter (parameterID);
    // An unknown id gives null, which must be caught before the conversion below dereferences it.
    if (parameter == nullptr)
        return false;
    // The host-side call takes a normalised 0 to 1 value, so the real-unit value is converted
    // first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return true;
}
