#pragma once

// The module page's panel for a channel strip: one row of labelled knobs, one
// column per stage the strip's definition has, reduction meters beside the
// compressor and de-esser knobs, and under the row the phase or stability
// toggle and the listen ("L") buttons of the equaliser knobs.
//
// Threads
// - Message thread only. Knobs and toggles reach the audio thread through the
//   parameter tree (attachments); the meters read the active strip's reduction
//   atomics; a listen click stores the active strip's listen mode atomically.
// - The meters and the listen buttons address the processor's active strip at
//   the moment they run, which is the strip the panel was built for.

#include "engine/Definitions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class BrevantPluginAudioProcessor;
class GainReductionMeter;

class ChannelStripControlsComponent : public juce::Component
{
public:
    ChannelStripControlsComponent (BrevantPluginAudioProcessor& processor, const ChannelStripDef& def, int stripIndex);
    ~ChannelStripControlsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // band: -1 the cut section, i >= 0 boost band i. A second click on the
    // listening button switches listening off.
    void onListenClicked (int band);

    // One knob column: the knob, its caption and its binding to the tree. The
    // attachment is declared last so it lets go of the knob first.
    struct Knob
    {
        juce::Slider slider;
        juce::Label caption;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    BrevantPluginAudioProcessor& processor;
    const ChannelStripDef def;
    const int stripIndex;

    // -2 no listening, -1 the cut section, i >= 0 boost band i.
    int listenIndex = -2;

    // Each present only when the strip has the stage (null otherwise).
    std::unique_ptr<Knob> deesserKnob;
    std::unique_ptr<GainReductionMeter> deesserMeter;
    std::unique_ptr<Knob> compKnob;
    std::unique_ptr<GainReductionMeter> compMeter;
    std::unique_ptr<Knob> cutKnob;
    std::vector<std::unique_ptr<Knob>> bandKnobs;
    std::unique_ptr<Knob> stageKnob;
    std::unique_ptr<Knob> pocketKnob;
    std::unique_ptr<Knob> layerKnob;
    std::unique_ptr<Knob> delayKnob;
    std::unique_ptr<Knob> roomKnob;

    std::unique_ptr<juce::TextButton> stabilityButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> stabilityAttachment;
    std::unique_ptr<juce::TextButton> phaseButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> phaseAttachment;
    std::unique_ptr<juce::TextButton> cutListenButton;
    std::vector<std::unique_ptr<juce::TextButton>> bandListenButtons;

private:
    std::unique_ptr<Knob> makeKnob (const juce::String& componentId, const juce::String& caption,
                                    const juce::String& parameterId);
    std::unique_ptr<juce::TextButton> makeToggle (const juce::String& text, juce::uint32 offBody, juce::uint32 onBody);
    std::unique_ptr<juce::TextButton> makeListenButton (int band);

    // The knob columns left to right, as resized lays them out.
    std::vector<Knob*> columnsInOrder() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStripControlsComponent)
};
