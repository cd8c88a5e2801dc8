/*
 * Builds, lays out and runs the master panel. Knob moves travel through parameter attachments,
 * while solo clicks and equaliser gestures act on the processor's master directly. The constructor
 * copies the master's current points and solo into the panel. From then on a mouse gesture edits
 * the panel's own handles, and its release sends one point back. A timer carries loudness and
 * spectrum the other way, and resized() sets the spectrum box that hit testing, dragging and
 * repainting share. The master may be null, so each use of it is guarded and the panel still works
 * on screen without it.
 */
#include "ui/MasterControlsComponent.h"

#include "plugin/PluginProcessor.h"
#include "ui/BrevantLookAndFeel.h"
#include "ui/MasterPanelScale.h"

#include <cmath>

namespace
{
constexpr int refreshMs = 100;

void setUpKnob (juce::Slider& slider, const juce::String& componentId)
{
    // Dragging sideways or up and down turns the knob. The false below is the text box's read-only
    // flag, so values can also be typed.
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
    slider.setComponentID (componentId);
}

void setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
}
} // namespace

MasterControlsComponent::BandControls::BandControls()
{
    soloButton.setButtonText ("SOLO");
}

// Each knob is set up before its attachment is made, because the attachment gives the slider the
// parameter's range and current value.
MasterControlsComponent::MasterControlsComponent (BrevantPluginAudioProcessor& p)
    : processor (p)
{
    auto& tree = processor.parameters;
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    for (int i = 0; i < 4; ++i)
    {
        auto& band = bands[static_cast<size_t> (i)];
        // Parameter names count bands from 1 while the code counts from 0: i = 0 attaches to
        // "master_band1_threshold", i = 3 to "master_band4_threshold".
        const auto n = juce::String (i + 1);
        const auto prefix = "master_band" + n;

        setUpLabel (band.title, "Band " + n);
        addAndMakeVisible (band.title);

        setUpKnob (band.compSlider, "comp");
        addAndMakeVisible (band.compSlider);
        setUpLabel (band.compLabel, "Comp");
        addAndMakeVisible (band.compLabel);
        band.compAttachment = std::make_unique<Attachment> (tree, prefix + "_threshold", band.compSlider);

        addAndMakeVisible (band.meter);
        // The meter calls this later, so i is captured by value and the master is tested at each
        // call. A relaxed load is enough for a single number that no other data depends on.
        band.meter.valueSource = [&p, i]
        {
            if (p.master == nullptr || i > 3)
                return 0.0f;
            return p.master->bandGainReductionDb[i].load (std::memory_order_relaxed);
        };
        band.meter.horizontal = true;

        setUpKnob (band.levelSlider, "level");
        addAndMakeVisible (band.levelSlider);
        setUpLabel (band.levelLabel, "Level");
        addAndMakeVisible (band.levelLabel);
        band.levelAttachment = std::make_unique<Attachment> (tree, prefix + "_level", band.levelSlider);

        setUpKnob (band.satSlider, "sat");
        addAndMakeVisible (band.satSlider);
        setUpLabel (band.satLabel, "Sat");
        addAndMakeVisible (band.satLabel);
        band.satAttachment = std::make_unique<Attachment> (tree, prefix + "_sat", band.satSlider);

        band.soloButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffc925));
        band.soloButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));
        band.soloButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff000000));
        band.soloButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        // The button must not flip itself: soloClicked() sets the lit state of all four from
        // soloBand, and a second flip here would work against it.
        band.soloButton.setClickingTogglesState (false);
        band.soloButton.onClick = [this, i] { soloClicked (i); };
        addAndMakeVisible (band.soloButton);
    }

    setUpKnob (gainSlider, "gain");
    addAndMakeVisible (gainSlider);
    setUpLabel (gainLabel, "Gain");
    addAndMakeVisible (gainLabel);
    gainAttachment = std::make_unique<Attachment> (tree, "master_outputGain", gainSlider);
    gainSlider.setLookAndFeel (&gainLookAndFeel);

    setUpLabel (lufsTitleLabel, "S-LUFS");
    setUpLabel (lufsValueLabel, "-");
    setUpLabel (lufsUnitLabel, "LUFS");
    addAndMakeVisible (lufsTitleLabel);
    addAndMakeVisible (lufsValueLabel);
    addAndMakeVisible (lufsUnitLabel);

    // The burst fills every pixel of the panel, so nothing behind it needs
    // drawing for the panel's own repaints.
    setOpaque (true);
    // Ticks are delivered on the message thread, so none can run before this constructor returns,
    // although the points are filled in below.
    startTimer (refreshMs);

    if (processor.master != nullptr)
    {
        MasterUserEq points;
        {
            // The lock covers only the copy; the handles are then filled from the local points
            // without holding it.
            const juce::ScopedLock lock (processor.stateLock);
            points = processor.master->getUserEq();
        }
        for (size_t k = 0; k < eqHandles.size(); ++k)
        {
            eqHandles[k].freq = points.freq[k];
            eqHandles[k].gainDb = points.gainDb[k];
            // A point switched off and on again comes back with the gain it
            // was built with, not with 0 dB.
            eqHandles[k].savedGainDb = points.gainDb[k];
        }

        // A band the master already solos is shown lit: a soloed band the user
        // cannot see would be a wrong display.
        const int soloed = processor.master->soloBand.load();
        // Any other value leaves soloBand at -1 with no button lit, and keeps the index inside the
        // four bands.
        if (soloed >= 0 && soloed <= 3)
        {
            soloBand = soloed;
            bands[static_cast<size_t> (soloed)].soloButton.setToggleState (true, juce::dontSendNotification);
        }
    }
    else
    {
        // Without a master the points get spread-out starting frequencies and keep their default
        // gain of 0 dB.
        const float defaults[3] = { 200.0f, 2000.0f, 8000.0f };
        for (size_t k = 0; k < eqHandles.size(); ++k)
            eqHandles[k].freq = defaults[k];
    }
}

MasterControlsComponent::~MasterControlsComponent()
{
    stopTimer();
    gainSlider.setLookAndFeel (nullptr);
}

void MasterControlsComponent::soloClicked (int band)
{
    // With band 2 soloed, a click on 2 gives -1, all bands; a click on 0 gives 0, moving the solo
    // in one step.
    soloBand = (soloBand == band) ? -1 : band;

    if (processor.master != nullptr)
        processor.master->soloBand.store (soloBand);

    // Every button is set, so the one lit before goes dark; at -1 none matches.
    for (int b = 0; b < 4; ++b)
        bands[static_cast<size_t> (b)].soloButton.setToggleState (soloBand == b, juce::dontSendNotification);
}

// Each removeFrom call cuts a strip off what is left, so the order of the calls is the layout.
void MasterControlsComponent::resized()
{
    auto area = getLocalBounds().reduced (8);

    auto bottom = area.removeFromBottom (90);
    auto gainColumn = bottom.removeFromLeft (90);
    gainLabel.setBounds (gainColumn.removeFromTop (18));
    gainSlider.setBounds (gainColumn);
    bottom.removeFromLeft (12);
    auto lufsColumn = bottom.removeFromLeft (120);
    lufsTitleLabel.setBounds (lufsColumn.removeFromTop (18));
    lufsValueLabel.setBounds (lufsColumn.removeFromTop (46));
    lufsUnitLabel.setBounds (lufsColumn.removeFromTop (16));
    bottom.removeFromLeft (8);
    // The box gets what the fixed columns leave: they and their gaps take 90 + 12 + 120 + 8 = 230,
    // so a panel 700 wide leaves 684 - 230 = 454.
    spectrumArea = bottom.reduced (0, 4);

    area.removeFromBottom (8);
    // Whole-number division: a width of 603 gives columns of 150 and leaves 3 pixels free at the
    // right.
    const int columnWidth = area.getWidth() / 4;
    for (auto& band : bands)
    {
        // The strips add up to 376 in height, so with the bottom row, gap and margins the panel
        // needs 490. In a lower one the last strips shrink first, beginning with the solo button.
        auto column = area.removeFromLeft (columnWidth).reduced (4, 0);
        band.title.setBounds (column.removeFromTop (18));
        column.removeFromTop (4);
        band.compLabel.setBounds (column.removeFromTop (18));
        band.compSlider.setBounds (column.removeFromTop (72));
        column.removeFromTop (2);
        band.meter.setBounds (column.removeFromTop (42).reduced (2, 0));
        column.removeFromTop (4);
        band.levelLabel.setBounds (column.removeFromTop (18));
        band.levelSlider.setBounds (column.removeFromTop (72));
        column.removeFromTop (4);
        band.satLabel.setBounds (column.removeFromTop (18));
        band.satSlider.setBounds (column.removeFromTop (72));
        column.removeFromTop (6);
        band.soloButton.setBounds (column.removeFromTop (26));
    }
}

void MasterControlsComponent::timerCallback()
{
    // The label repaints itself when its text changes, and only then.
    if (processor.master == nullptr)
    {
        lufsValueLabel.setText ("-", juce::dontSendNotification);
        return;
    }

    auto& master = *processor.master;
    lufsValueLabel.setText (MasterPanelScale::lufsText (master.shortTermLufs.load (std::memory_order_relaxed)),
                            juce::dontSendNotification);

    // The analyser publishes silence as often as music; a spectrum equal to
    // the one on screen changes no pixel, so only a different one repaints
    // the box.
    if (master.analyzer.newDataReady.exchange (false))
    {
        // Sized every time because the first swap hands back the empty starting spectrum; later
        // swaps exchange two full buffers.
        incoming.resize (static_cast<size_t> (SpectrumAnalyzer::numBins));
        master.analyzer.copySpectrum (incoming.data());
        if (incoming != spectrum)
        {
            spectrum.swap (incoming);
            repaint (spectrumArea);
        }
    }
}

void MasterControlsComponent::mouseDown (const juce::MouseEvent& e)
{
    dragIndex = -1;
    dragMoved = false;

    const auto press = e.getPosition();
    if (! spectrumArea.contains (press))
        return;

    // Where points overlap, the lowest index within the radius wins.
    for (size_t k = 0; k < eqHandles.size(); ++k)
    {
        const auto centre = MasterPanelScale::pointCentre (spectrumArea, eqHandles[k].freq, eqHandles[k].gainDb);
        if (centre.getDistanceFrom (press.toFloat()) < MasterPanelScale::pickRadius)
        {
            dragIndex = static_cast<int> (k);
            return;
        }
    }
}

void MasterControlsComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Dragging a switched-off point leaves dragMoved false, so its release counts as a click and
    // switches it on.
    if (dragIndex < 0 || ! eqHandles[static_cast<size_t> (dragIndex)].enabled)
        return;

    dragMoved = true;
    auto& handle = eqHandles[static_cast<size_t> (dragIndex)];
    handle.freq = MasterPanelScale::dragFrequency (spectrumArea, e.position);
    // The saved gain follows the drag, so switching off and on returns to the dragged gain.
    handle.gainDb = handle.savedGainDb = MasterPanelScale::dragGain (spectrumArea, e.position);
    repaint (spectrumArea);
}

void MasterControlsComponent::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
    {
        auto& handle = eqHandles[static_cast<size_t> (dragIndex)];
        // A click on a point at 6 dB sends 0 and keeps 6 on show; the next click sends 6 again.
        if (! dragMoved)
        {
            handle.enabled = ! handle.enabled;
            if (handle.enabled)
                handle.gainDb = handle.savedGainDb;
            // A point switched off stays drawn at its gain but plays flat.
            sendPoint (dragIndex, handle.enabled ? handle.gainDb : 0.0f);
        }
        else
        {
            sendPoint (dragIndex, handle.gainDb);
        }
        repaint (spectrumArea);
    }

    // repaint() only marks the box, so the coming paint already sees no point held.
    dragIndex = -1;
    dragMoved = false;
}

// The gain is passed separately because a switched-off point sends 0 dB while its handle keeps
// another value.
void MasterControlsComponent::sendPoint (int index, float gainDb)
{
    if (processor.master == nullptr)
        return;

    // The master holds the frequency inside its own usable range when it
    // designs the bell; the panel hands over what the user chose.
    const juce::ScopedLock lock (processor.stateLock);
    processor.master->setUserEqPoint (index, eqHandles[static_cast<size_t> (index)].freq, gainDb);
}
