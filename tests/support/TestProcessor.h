#pragma once

// A bare audio processor that owns a parameter tree built from the plug-in's
// real parameter layout, so module tests can take raw value pointers and set
// knobs exactly as the plug-in would, without the whole plug-in processor.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor();

    // A tree built from another layout (an empty one stands for a host whose
    // tree lacks the plug-in's knobs).
    explicit TestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~TestProcessor() override = default;

    // The tree's live value of a parameter in its own units (null for an
    // unknown identifier), as the modules read it.
    std::atomic<float>* raw (const juce::String& parameterID) const;

    // Sets a parameter in its own units, as the host or a knob would (the value
    // is snapped to the parameter's step). Returns false for an unknown id.
    bool setValue (const juce::String& parameterID, float value);

    const juce::String getName() const override { return "TestProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestProcessor)
};
