#pragma once

// The module page's panel for the master: four band columns (threshold, level
// and saturation knobs, a reduction meter and a "SOLO" button each), the output
// gain knob, the short-term loudness reading and a spectrum of the master's
// output with three user equaliser points to click and drag.
//
// Threads
// - Message thread only. Knobs reach the audio thread through the parameter
//   tree; the solo choice is an atomic of the master; the equaliser points go
//   to the master whole, one point per finished gesture, under the processor's
//   stateLock (never during a drag).
// - The panel reads the master's meters and loudness as atomics, and copies the
//   analyser's spectrum through its whole-spectrum hand-off on a 10 Hz timer.
//   A tick repaints the spectrum box only for a spectrum that differs from the
//   one shown, and the loudness reading only when its text changes. What the
//   box draws the same way every time is kept between paints.
// - Destruction: the timer stops and the gain knob lets go of its own
//   look-and-feel before any member goes (the look-and-feel is declared after
//   the knob, so it would otherwise die first).

#include "ui/GainReductionMeter.h"
#include "ui/MascotRotaryLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class BrevantPluginAudioProcessor;

class MasterControlsComponent : public juce::Component,
                                public juce::Timer
{
public:
    explicit MasterControlsComponent (BrevantPluginAudioProcessor& processor);
    ~MasterControlsComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The "SOLO" button of band index 0..3: solo that band, or, when it is the
    // soloed one, play all bands again.
    void soloClicked (int band);

    struct EqHandle
    {
        float freq = 1000.0f;
        float gainDb = 0.0f;       // the gain shown
        bool enabled = true;
        float savedGainDb = 0.0f;  // the gain brought back when switched on again
    };

    struct BandControls
    {
        BandControls();

        juce::Label title;
        juce::Slider compSlider;
        juce::Label compLabel;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> compAttachment;
        GainReductionMeter meter;
        juce::Slider levelSlider;
        juce::Label levelLabel;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> levelAttachment;
        juce::Slider satSlider;
        juce::Label satLabel;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> satAttachment;
        juce::TextButton soloButton;
    };

    BrevantPluginAudioProcessor& processor;
    std::array<BandControls, 4> bands;
    juce::Slider gainSlider;
    juce::Label gainLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gainAttachment;
    MascotRotaryLookAndFeel gainLookAndFeel;
    juce::Label lufsValueLabel;
    juce::Label lufsUnitLabel;
    juce::Label lufsTitleLabel;
    juce::Rectangle<int> spectrumArea;
    std::vector<float> spectrum;       // the last copied spectrum, in dB per bin
    std::array<EqHandle, 3> eqHandles;
    int dragIndex = -1;
    bool dragMoved = false;
    int soloBand = -1;

    // Whether the burst and the box's background may be copied from a kept
    // picture at a whole-number scale; drawn anew they give the same pixels.
    bool keepBoxPicture = true;

private:
    std::vector<float> incoming;       // the analyser's latest, before it is compared

    // What the spectrum box draws the same way at every tick, for one box,
    // panel size and physical scale (see MasterControlsPaint.cpp).
    struct BoxCache
    {
        juce::Rectangle<int> box, panelSize;
        float scale = 0.0f;
        std::vector<double> columnFrequencies; // of the box's pixel columns
        juce::Path referenceOutlines[2];       // the two reference lines, stroked
        juce::Image picture;                   // the burst, the box's fill and corridor
    };
    BoxCache boxCache;

    void updateBoxCache (float scale, bool withPicture);
    void paintBoxBackground (juce::Graphics& g) const;
    void paintSpectrum (juce::Graphics& g, double sampleRate) const;
    void paintPoints (juce::Graphics& g) const;
    void sendPoint (int index, float gainDb);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterControlsComponent)
};
