// Gallery pictures of the module panels: every channel strip at its module
// page's panel size, one strip listening to a band with its meters moving, a
// room, and the master without and with spectrum data.

#include "gallery/Gallery.h"

#include "plugin/PluginProcessor.h"
#include "ui/BrevantLookAndFeel.h"
#include "ui/ChannelStripControlsComponent.h"
#include "ui/MasterControlsComponent.h"
#include "ui/RoomControlsComponent.h"
#include "ui/UiLookAndFeel.h"

#include <cmath>

namespace
{
    // Registers the module panel pictures during static initialisation, each as a name, a size and
    // a lambda that builds its component only when called. The builders make a PanelHost first,
    // construct the panel against that host's processor, put the wanted readings in place and hand
    // the panel over through show. Meters move by direct timer callbacks, so a picture does not
    // wait for real time. The colour and the strip table stand above the registrations because
    // globals in one file are initialised from top to bottom.
    const juce::Colour windowNavy (BrevantLookAndFeel::windowNavy);

    // A processor, the editor's look and one panel, torn down panel first.
    class PanelHost : public juce::Component
    {
    public:
        PanelHost() : processor (std::make_unique<BrevantPluginAudioProcessor>())
        {
            setLookAndFeel (&look);
        }

        ~PanelHost() override
        {
            // The panel was built on a reference to the processor and draws with this look, so it
            // goes while both are alive. Clearing the look next keeps the component from pointing
            // at a member destroyed before the base class.
            panel.reset();
            setLookAndFeel (nullptr);
        }

        // Takes ownership of the panel; adding it by reference only makes it a child. No bounds
        // are set, so call this before the host gets its size, which resized then passes on.
        void show (std::unique_ptr<juce::Component> p)
        {
            panel = std::move (p);
            addAndMakeVisible (*panel);
        }

        void resized() override
        {
            if (panel != nullptr)
                panel->setBounds (getLocalBounds());
        }

        std::unique_ptr<BrevantPluginAudioProcessor> processor;
        UiLookAndFeel look;
        std::unique_ptr<juce::Component> panel;
    };

    void tickMeter (GainReductionMeter& meter, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            meter.timerCallback();
    }

    std::unique_ptr<juce::Component> strip (int index, bool busy)
    {
        auto host = std::make_unique<PanelHost>();
        auto& p = *host->processor;
        p.setActiveModule (static_cast<int> (ActiveModuleKind::channelStrip), index, -1);
        auto panel = std::make_unique<ChannelStripControlsComponent> (p, p.channelStripDefs[static_cast<size_t> (index)], index);

        if (busy)
        {
            auto& dsp = *p.channelStrips[static_cast<size_t> (index)];
            // No audio block runs here, so the readings are written straight into the strip. They
            // must be stored before the meters are ticked.
            dsp.gainReductionDb.store (4.5f);
            dsp.deEsser.gainReductionDb.store (7.0f);
            if (panel->compMeter != nullptr)
                tickMeter (*panel->compMeter, 40);
            if (panel->deesserMeter != nullptr)
                tickMeter (*panel->deesserMeter, 40);
            // The last button is pressed, for example index 2 of three; without the check an empty
            // list would give -1.
            if (! panel->bandListenButtons.empty())
                panel->onListenClicked (static_cast<int> (panel->bandListenButtons.size()) - 1);
            // A null pointer means this strip has no such control. The synchronous notification
            // runs the listeners before the call returns, so their effect is in place for the
            // picture.
            if (panel->phaseButton != nullptr)
                panel->phaseButton->setToggleState (true, juce::sendNotificationSync);
            if (panel->stabilityButton != nullptr)
                panel->stabilityButton->setToggleState (true, juce::sendNotificationSync);
            if (panel->compKnob != nullptr)
                panel->compKnob->slider.setValue (-18.0, juce::sendNotificationSync);
        }

        // The panel pointer is empty after this move, so changes to the panel come before it.
        host->show (std::move (panel));
        return host;
    }

    std::unique_ptr<juce::Component> room()
    {
        auto host = std::make_unique<PanelHost>();
        host->show (std::make_unique<RoomControlsComponent> (*host->processor, host->processor->roomDefs[0]));
        return host;
    }

    // A falling noise spectrum with a few tones, fed to the analyser until its
    // smoothing has settled.
    void feedSpectrum (SpectrumAnalyzer& analyzer, double rate)
    {
        analyzer.prepare (rate);
        juce::Random random (3);
        float brown = 0.0f;
        const double tones[] = { 110.0, 440.0, 2600.0 };
        for (int i = 0; i < SpectrumAnalyzer::fftSize * 12; ++i)
        {
            const float white = random.nextFloat() * 2.0f - 1.0f;
            // A leaky sum that favours low frequencies: at 48000 Hz the 0.995 puts the corner near
            // 38 Hz, and the level falls above it. The leak also bounds the value, to 0.05 / (1 -
            // 0.995) = 10 at most.
            brown = 0.995f * brown + 0.05f * white;
            float x = 0.6f * brown + 0.02f * white;
            for (double f : tones)
                x += 0.05f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * f * i / rate));
            analyzer.pushSample (x);
        }
    }

    std::unique_ptr<juce::Component> master (bool withSpectrum)
    {
        auto host = std::make_unique<PanelHost>();
        auto& p = *host->processor;
        auto& m = *p.master;

        if (withSpectrum)
        {
            m.setUserEqPoint (0, 120.0f, -2.0f);
            m.soloBand.store (2);
            feedSpectrum (m.analyzer, 48000.0);
            const float reductions[] = { 1.0f, 3.5f, 6.0f, 14.0f };
            for (int b = 0; b < 4; ++b)
                m.bandGainReductionDb[b].store (reductions[b]);
            m.shortTermLufs.store (-14.04f);
        }

        auto panel = std::make_unique<MasterControlsComponent> (p);
        // Run by hand once the readings are stored, and before the handles are changed below, so
        // this refresh cannot replace their values.
        panel->timerCallback();
        if (withSpectrum)
        {
            for (auto& band : panel->bands)
                tickMeter (band.meter, 40);
            // Point 1 lifted by a drag, point 2 switched off.
            panel->eqHandles[1].freq = 632.456f;
            panel->eqHandles[1].gainDb = panel->eqHandles[1].savedGainDb = 1.5366f;
            panel->eqHandles[2].enabled = false;
        }

        host->show (std::move (panel));
        return host;
    }

    using gallery::Registrar;

    struct StripPicture { int index; const char* name; int width; };
    const StripPicture stripPictures[] = {
        { 0, "panel-strip-vocal", 1090 }, { 1, "panel-strip-backing-vocal-bus", 490 }, { 2, "panel-strip-bass", 730 },
        { 3, "panel-strip-instrument-bus", 490 }, { 4, "panel-strip-melody-bus", 790 }, { 5, "panel-strip-drum-bus", 370 },
        { 6, "panel-strip-kick", 610 }, { 7, "panel-strip-snare", 850 }, { 8, "panel-strip-hihat", 370 },
        { 9, "panel-strip-tom1", 490 }, { 10, "panel-strip-tom2", 490 }, { 11, "panel-strip-tom3", 490 },
        { 12, "panel-strip-tom4", 490 }, { 13, "panel-strip-overhead", 490 },
    };

    const bool stripsRegistered = []
    {
        for (const auto& s : stripPictures)
        {
            // Captured by value, because the lambda is called after the loop has ended.
            const int index = s.index;
            gallery::items().push_back ({ s.name, s.width, 178, [index] { return strip (index, false); }, {}, windowNavy });
        }
        return true;
    }();

    // The sizes repeat the table's rows for strips 0 and 7, 1090 and 850 wide, so busy and idle
    // pictures match.
    const Registrar vocalBusy ({ "panel-strip-vocal-listening-metering", 1090, 178, [] { return strip (0, true); }, {}, windowNavy });
    const Registrar snareBusy ({ "panel-strip-snare-listening-phase", 850, 178, [] { return strip (7, true); }, {}, windowNavy });
    const Registrar roomPanel ({ "panel-room", 720, 530, [] { return room(); }, {}, windowNavy });
    const Registrar masterEmpty ({ "panel-master-no-spectrum", 640, 508, [] { return master (false); }, {}, windowNavy });
    const Registrar masterFull ({ "panel-master-spectrum", 640, 508, [] { return master (true); }, {}, windowNavy });
}
