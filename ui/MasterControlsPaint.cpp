// The master panel's drawing: the burst behind it, the spectrum box (corridor,
// spectrum, reference lines, grid and frame) and the equaliser points.
//
// The box is repainted ten times a second while music plays, and most of it
// is the same every time: the burst in its corners, its fill and the
// corridor, the reference lines, the column frequencies. These are kept for
// the box's size and the physical scale. At a whole-number scale every pixel
// edge of the panel lies on the screen's grid, so the burst and the box's
// background are kept as one picture, which is the same pixels copied (the
// burst behind the loudness reading included); at other scales they are
// drawn.

#include "ui/MasterControlsComponent.h"

#include "plugin/PluginProcessor.h"
#include "ui/BrevantLookAndFeel.h"
#include "ui/MasterPanelScale.h"

#include <cmath>

namespace
{
constexpr float boxCornerRadius = 6.0f;
constexpr int pictureMargin = 2;
constexpr double referenceLevels[2] = { -46.0, -60.0 };
constexpr float referenceThickness[2] = { 1.8f, 1.2f };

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

bool isWholeNumber (float scale)
{
    return scale >= 1.0f && std::abs (scale - std::round (scale)) < 1.0e-4f;
}
} // namespace

void MasterControlsComponent::paint (juce::Graphics& g)
{
    // The meters' and the loudness reading's repaints do not reach the box.
    const bool boxShown = ! spectrumArea.isEmpty() && ! spectrum.empty() && g.clipRegionIntersects (spectrumArea);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool fromPicture = boxShown && keepBoxPicture && isWholeNumber (scale);
    if (boxShown)
        updateBoxCache (scale, fromPicture);

    if (fromPicture)
    {
        // The burst and the box's background in one copy.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (getLocalBounds());
        const auto pictureArea = getLocalBounds().expanded (pictureMargin);
        g.drawImageTransformed (boxCache.picture, juce::AffineTransform::scale (1.0f / scale)
                                                      .translated ((float) pictureArea.getX(), (float) pictureArea.getY()));
    }
    else
    {
        {
            // The box's opaque fill covers all of it but its rounded corners,
            // so the burst is not drawn there only to be covered at once.
            const juce::Graphics::ScopedSaveState saved (g);
            if (boxShown)
            {
                const int r = (int) boxCornerRadius;
                g.excludeClipRegion (spectrumArea.reduced (r, 0));
                g.excludeClipRegion (spectrumArea.reduced (0, r));
            }
            BrevantLookAndFeel::drawBurst (g, getLocalBounds(), BrevantLookAndFeel::Level::masterLevel);
        }
        if (boxShown)
            paintBoxBackground (g);
    }

    if (! boxShown)
        return;

    const double sampleRate = processor.master != nullptr ? processor.master->analyzer.sampleRate.load() : 44100.0;
    paintSpectrum (g, sampleRate);
    paintPoints (g);
}

void MasterControlsComponent::updateBoxCache (float scale, bool withPicture)
{
    auto& cache = boxCache;
    const auto box = spectrumArea;
    if (cache.box != box || cache.panelSize != getLocalBounds() || cache.scale != scale)
    {
        cache.box = box;
        cache.panelSize = getLocalBounds();
        cache.scale = scale;
        cache.picture = {};

        const int width = box.getWidth();
        cache.columnFrequencies.resize (static_cast<size_t> (juce::jmax (width, 0)));
        for (int c = 0; c < width; ++c)
            cache.columnFrequencies[static_cast<size_t> (c)] = MasterPanelScale::columnFrequency (c, width);

        // The outlines the framework would stroke at this physical scale.
        for (size_t k = 0; k < 2; ++k)
        {
            juce::Path line;
            for (int c = 0; c < width; ++c)
            {
                const juce::Point<float> pt ((float) box.getX() + (float) c,
                                             MasterPanelScale::levelY (box, tiltedLevel (referenceLevels[k], cache.columnFrequencies[(size_t) c])));
                if (c == 0)
                    line.startNewSubPath (pt);
                else
                    line.lineTo (pt);
            }
            cache.referenceOutlines[k].clear();
            juce::PathStrokeType (referenceThickness[k]).createStrokedPath (cache.referenceOutlines[k], line, {}, scale);
        }
    }

    if (withPicture && ! cache.picture.isValid())
    {
        // A margin around the panel keeps its edges off the picture's edges,
        // where the rasteriser would treat them differently.
        const auto s = (int) std::round (scale);
        const auto area = getLocalBounds().expanded (pictureMargin);
        cache.picture = juce::Image (juce::Image::ARGB, area.getWidth() * s, area.getHeight() * s, true);
        juce::Graphics cg (cache.picture);
        cg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled ((float) s));
        BrevantLookAndFeel::drawBurst (cg, getLocalBounds(), BrevantLookAndFeel::Level::masterLevel);
        paintBoxBackground (cg);
    }
}

void MasterControlsComponent::paintBoxBackground (juce::Graphics& g) const
{
    using namespace MasterPanelScale;
    const auto& box = spectrumArea;
    const auto& frequencies = boxCache.columnFrequencies;
    const float left = static_cast<float> (box.getX());
    const int width = box.getWidth();

    g.setColour (juce::Colour (0xff0a1020));
    g.fillRoundedRectangle (box.toFloat(), boxCornerRadius);

    // Target corridor: 14 dB wide, -38 to -52 dB at 1 kHz.
    juce::Path corridor;
    for (int c = 0; c < width; ++c)
    {
        const juce::Point<float> pt (left + c, levelY (box, tiltedLevel (-38.0, frequencies[(size_t) c])));
        if (c == 0)
            corridor.startNewSubPath (pt);
        else
            corridor.lineTo (pt);
    }
    for (int c = width - 1; c >= 0; --c)
        corridor.lineTo (left + c, levelY (box, tiltedLevel (-52.0, frequencies[(size_t) c])));
    corridor.closeSubPath();
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x12)));
    g.fillPath (corridor);
}

void MasterControlsComponent::paintSpectrum (juce::Graphics& g, double sampleRate) const
{
    using namespace MasterPanelScale;
    const auto& box = spectrumArea;
    const float left = static_cast<float> (box.getX());
    const float top = static_cast<float> (box.getY());
    const float bottomY = static_cast<float> (box.getBottom());
    const int width = box.getWidth();

    // Spectrum, read only inside the copied bins and only for a usable rate.
    if (sampleRate > 0.0)
    {
        const auto bins = static_cast<int> (spectrum.size());
        juce::Path curve;
        bool started = false;
        for (int c = 0; c < width; ++c)
        {
            const double p = binOf (boxCache.columnFrequencies[static_cast<size_t> (c)], sampleRate);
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

    // Reference lines at -46 and -60 dB at 1 kHz, outlined beforehand.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xbf)));
    g.fillPath (boxCache.referenceOutlines[0]);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x73)));
    g.fillPath (boxCache.referenceOutlines[1]);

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
