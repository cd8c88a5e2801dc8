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

// The analyser's bin position of a frequency: its transform is 4096 points.
double binOf (double frequency, double sampleRate)
{
    return frequency * SpectrumAnalyzer::fftSize / sampleRate;
}

// The target loudness corridor and the reference lines fall 3 dB per octave
// around their level at 1 kHz.
double tiltedLevel (double levelAt1k, double frequency)
{
    return levelAt1k - 3.0 * std::log2 (frequency / 1000.0);
}
} // namespace

MasterControlsComponent::BandControls::BandControls()
{
    soloButton.setButtonText ("SOLO");
}

MasterControlsComponent::MasterControlsComponent (BrevantPluginAudioProcessor& p)
    : processor (p)
{
    auto& tree = processor.parameters;
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    for (int i = 0; i < 4; ++i)
    {
        auto& band = bands[static_cast<size_t> (i)];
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

    startTimer (refreshMs);

    if (processor.master != nullptr)
    {
        MasterUserEq points;
        {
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
        if (soloed >= 0 && soloed <= 3)
        {
            soloBand = soloed;
            bands[static_cast<size_t> (soloed)].soloButton.setToggleState (true, juce::dontSendNotification);
        }
    }
    else
    {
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
    soloBand = (soloBand == band) ? -1 : band;

    if (processor.master != nullptr)
        processor.master->soloBand.store (soloBand);

    for (int b = 0; b < 4; ++b)
        bands[static_cast<size_t> (b)].soloButton.setToggleState (soloBand == b, juce::dontSendNotification);
}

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
    spectrumArea = bottom.reduced (0, 4);

    area.removeFromBottom (8);
    const int columnWidth = area.getWidth() / 4;
    for (auto& band : bands)
    {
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
        incoming.resize (static_cast<size_t> (SpectrumAnalyzer::numBins));
        master.analyzer.copySpectrum (incoming.data());
        if (incoming != spectrum)
        {
            spectrum.swap (incoming);
            repaint (spectrumArea);
        }
    }
}

void MasterControlsComponent::paint (juce::Graphics& g)
{
    BrevantLookAndFeel::drawBurst (g, getLocalBounds(), BrevantLookAndFeel::Level::masterLevel);

    // The meters' and the loudness reading's repaints do not reach the box.
    if (spectrumArea.isEmpty() || spectrum.empty() || ! g.clipRegionIntersects (spectrumArea))
        return;

    const double sampleRate = processor.master != nullptr ? processor.master->analyzer.sampleRate.load() : 44100.0;
    paintSpectrum (g, sampleRate);
    paintPoints (g);
}

void MasterControlsComponent::paintSpectrum (juce::Graphics& g, double sampleRate) const
{
    using namespace MasterPanelScale;
    const auto& box = spectrumArea;
    const float left = static_cast<float> (box.getX());
    const float top = static_cast<float> (box.getY());
    const float bottomY = static_cast<float> (box.getBottom());
    const int width = box.getWidth();

    g.setColour (juce::Colour (0xff0a1020));
    g.fillRoundedRectangle (box.toFloat(), 6.0f);

    // Target corridor: 14 dB wide, -38 to -52 dB at 1 kHz.
    {
        juce::Path corridor;
        for (int c = 0; c < width; ++c)
        {
            const juce::Point<float> pt (left + c, levelY (box, tiltedLevel (-38.0, columnFrequency (c, width))));
            if (c == 0)
                corridor.startNewSubPath (pt);
            else
                corridor.lineTo (pt);
        }
        for (int c = width - 1; c >= 0; --c)
            corridor.lineTo (left + c, levelY (box, tiltedLevel (-52.0, columnFrequency (c, width))));
        corridor.closeSubPath();
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x12)));
        g.fillPath (corridor);
    }

    // Spectrum, read only inside the copied bins and only for a usable rate.
    if (sampleRate > 0.0)
    {
        const auto bins = static_cast<int> (spectrum.size());
        juce::Path curve;
        bool started = false;
        for (int c = 0; c < width; ++c)
        {
            const double p = binOf (columnFrequency (c, width), sampleRate);
            const int i = static_cast<int> (p);
            if (i > SpectrumAnalyzer::numBins - 2 || i + 1 >= bins || i < 0)
                continue;
            const double t = p - i;
            const double dB = spectrum[static_cast<size_t> (i)] * (1.0 - t) + spectrum[static_cast<size_t> (i + 1)] * t;
            if (! started)
            {
                curve.startNewSubPath (left + c, bottomY);
                started = true;
            }
            curve.lineTo (left + c, levelY (box, dB));
        }
        if (started)
        {
            curve.lineTo (static_cast<float> (box.getRight()), bottomY);
            curve.closeSubPath();
            g.setColour (juce::Colour (0xb2059669));
            g.fillPath (curve);
            g.setColour (juce::Colour (0xff34d399));
            g.strokePath (curve, juce::PathStrokeType (1.5f));
        }
    }

    // Reference lines at -46 and -60 dB at 1 kHz.
    auto referenceLine = [&] (double levelAt1k)
    {
        juce::Path line;
        for (int c = 0; c < width; ++c)
        {
            const juce::Point<float> pt (left + c, levelY (box, tiltedLevel (levelAt1k, columnFrequency (c, width))));
            if (c == 0)
                line.startNewSubPath (pt);
            else
                line.lineTo (pt);
        }
        return line;
    };
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xbf)));
    g.strokePath (referenceLine (-46.0), juce::PathStrokeType (1.8f));
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x73)));
    g.strokePath (referenceLine (-60.0), juce::PathStrokeType (1.2f));

    // Frequency grid with captions.
    static constexpr double gridFrequencies[] = { 20.0, 100.0, 1000.0, 10000.0, 20000.0 };
    static const char* const gridCaptions[] = { "20", "100", "1k", "10k", "20k" };
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    for (size_t k = 0; k < std::size (gridFrequencies); ++k)
    {
        const int x = gridX (box, gridFrequencies[k]);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x26)));
        g.drawLine (static_cast<float> (x), top, static_cast<float> (x), bottomY, 0.8f);

        const int lx = gridCaptionLeft (box, x);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xb2)));
        g.drawText (gridCaptions[k], lx + 1, box.getBottom() - 14, 24, 13, juce::Justification::centred, false);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xd9)));
        g.drawText (gridCaptions[k], lx, box.getBottom() - 15, 24, 13, juce::Justification::centred, false);
    }

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x33)));
    g.drawRoundedRectangle (box.toFloat(), 6.0f, 1.0f);
}

void MasterControlsComponent::paintPoints (juce::Graphics& g) const
{
    const auto& box = spectrumArea;
    g.setFont (juce::Font (9.5f, juce::Font::bold));

    for (size_t k = 0; k < eqHandles.size(); ++k)
    {
        const auto& handle = eqHandles[k];
        const auto centre = MasterPanelScale::pointCentre (box, handle.freq, handle.gainDb);
        const float hx = centre.x, hy = centre.y;
        const bool audible = std::abs (handle.gainDb) > 0.1f;

        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x66)));
        g.fillEllipse (hx - 8.0f, hy - 7.0f, 16.0f, 16.0f);

        if (! handle.enabled)
            g.setColour (juce::Colour (0xff666666));
        else if (audible)
            g.setColour (juce::Colour (0xfff59e0b));
        else
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xa6)));
        g.fillEllipse (hx - 8.0f, hy - 8.0f, 16.0f, 16.0f);

        g.setColour (juce::Colours::black);
        g.drawEllipse (hx - 8.0f, hy - 8.0f, 16.0f, 16.0f, static_cast<int> (k) == dragIndex ? 2.5f : 1.5f);

        if (audible)
        {
            const auto text = MasterPanelScale::gainText (handle.gainDb);
            const int tx = static_cast<int> (hx - 14.0f);
            const int above = static_cast<int> (hy - 21.0f);
            const int ty = above < box.getY() + 2 ? box.getY() + 2 : std::min (above, box.getBottom() - 16);
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xb2)));
            g.drawText (text, tx + 1, ty + 1, 28, 12, juce::Justification::centred, false);
            g.setColour (juce::Colours::white);
            g.drawText (text, tx, ty, 28, 12, juce::Justification::centred, false);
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
    if (dragIndex < 0 || ! eqHandles[static_cast<size_t> (dragIndex)].enabled)
        return;

    dragMoved = true;
    auto& handle = eqHandles[static_cast<size_t> (dragIndex)];
    handle.freq = MasterPanelScale::dragFrequency (spectrumArea, e.position);
    handle.gainDb = handle.savedGainDb = MasterPanelScale::dragGain (spectrumArea, e.position);
    repaint (spectrumArea);
}

void MasterControlsComponent::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0)
    {
        auto& handle = eqHandles[static_cast<size_t> (dragIndex)];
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

    dragIndex = -1;
    dragMoved = false;
}

void MasterControlsComponent::sendPoint (int index, float gainDb)
{
    if (processor.master == nullptr)
        return;

    // The master holds the frequency inside its own usable range when it
    // designs the bell; the panel hands over what the user chose.
    const juce::ScopedLock lock (processor.stateLock);
    processor.master->setUserEqPoint (index, eqHandles[static_cast<size_t> (index)].freq, gainDb);
}
