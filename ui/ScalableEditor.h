#pragma once

// The editor the host sees. It holds the main editor and shows it scaled as a
// whole: dragging the window corner (or a host resize) turns the new width
// into the scale, which is kept in "ui_scale.txt" so that the next editor of
// any instance opens at the same scale. The main editor keeps its own fixed,
// unscaled page sizes; whenever it changes its size this editor follows,
// keeping the user's scale and fitting the primary display.
//
// The scale is carried by a plain component between the two editors, not by
// the main editor itself: the framework expects an AudioProcessorEditor's own
// transform to be the host's, and the main editor stays one.
//
// Threads: message thread only, like every component.

#include "ui/PluginEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class BrevantScalableEditor : public juce::AudioProcessorEditor,
                              private juce::ComponentListener
{
public:
    explicit BrevantScalableEditor (BrevantPluginAudioProcessor& processor);
    ~BrevantScalableEditor() override;

    // Fits this editor to the main editor's current size at the user's scale,
    // shrunk where the primary display is too small for it.
    void applyFromContent();

    // "ui_scale.txt" in the plug-in's application-data folder.
    static juce::File scaleFile();

    // A user or host resize: the new width sets the scale, which is stored.
    void resized() override;

    BrevantPluginAudioProcessorEditor& getContent() noexcept { return content; }
    float getScale() const noexcept { return scale; }
    juce::AffineTransform getContentScale() const { return scaler.getTransform(); }
    const juce::ComponentBoundsConstrainer& getBoundsConstrainer() const noexcept { return boundsConstrainer; }

    // The primary display's user area, empty when there is no display. Only a
    // test replaces it, before constructing an editor.
    static std::function<juce::Rectangle<int>()> primaryUserArea;

    // The scale that fits content of cw x ch into a display's user area
    // (95 % of its width, 90 % of its height), never below 0.42; an empty
    // area leaves the scale as it is.
    static float fitToDisplay (float scale, int cw, int ch, juce::Rectangle<int> userArea);

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    // Carries the scale transform; the main editor is its only child, at (0, 0).
    juce::Component scaler;
    BrevantPluginAudioProcessorEditor content;
    juce::ComponentBoundsConstrainer boundsConstrainer;
    float scale = 1.0f;
    bool applyingScale = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevantScalableEditor)
};
