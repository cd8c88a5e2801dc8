// The editor as a host's window shows it: the page inside the outer editor,
// with the resize corner at the window's bottom-right, and a page centred in
// a host window larger than the page (the rest in the page's frame colour).

#include "Gallery.h"

#include "plugin/PluginProcessor.h"
#include "ui/ScalableEditor.h"

#include <functional>

namespace
{
    // A host window of the item's size with the outer editor in it, which
    // the host sizes to the whole window as it takes the editor in.
    class HostWindow : public juce::Component
    {
    public:
        explicit HostWindow (const std::function<void (BrevantPluginAudioProcessor&)>& setUp)
        {
            setUp (processor);
            editor = std::make_unique<BrevantScalableEditor> (processor);

            // The page flash faded out.
            for (int tick = 0; tick < 12; ++tick)
                editor->getContent().timerCallback();

            addAndMakeVisible (*editor);
        }

        ~HostWindow() override { removeChildComponent (editor.get()); }

        void resized() override { editor->setBounds (getLocalBounds()); }

    private:
        BrevantPluginAudioProcessor processor;
        std::unique_ptr<BrevantScalableEditor> editor;
    };

    gallery::Item window (const char* name, int width, int height, std::function<void (BrevantPluginAudioProcessor&)> setUp)
    {
        gallery::Item item;
        item.name = name;
        item.width = width;
        item.height = height;
        item.makeComponent = [setUp] { return std::make_unique<HostWindow> (setUp); };
        return item;
    }

    std::function<void (BrevantPluginAudioProcessor&)> onTrack (const char* track)
    {
        return [track] (BrevantPluginAudioProcessor& p)
        {
            p.applySongSettingsInternal ({ 97.5, 432, 10, false, true });
            p.setLastMixplanData (p.mixplanRawText, track);
        };
    }

    using gallery::Registrar;

    const Registrar songPage (window ("outer-song-page", 760, 470, [] (BrevantPluginAudioProcessor&) {}));
    const Registrar masterPage (window ("outer-master-page", 680, 590, onTrack ("Master")));
    // Kick (650 x 260) in a host window that kept the track page's size.
    const Registrar kickInAKeptWindow (window ("outer-kick-in-a-kept-window", 760, 612, onTrack ("Kick")));
    const Registrar roomInAKeptWindow (window ("outer-room-page", 760, 612, onTrack ("Drum Room")));
}
