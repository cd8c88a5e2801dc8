// The editor's pages as a user sees them: the song page, the track page with
// a song on its badge, and the module pages of a few tracks.

#include "Gallery.h"

#include "plugin/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <functional>

namespace
{
    // A processor and the main editor on it, the editor filling the item.
    class EditorOnPage : public juce::Component
    {
    public:
        EditorOnPage (const std::function<void (BrevantPluginAudioProcessor&)>& setUp, UiState show)
        {
            setUp (processor);
            editor = std::make_unique<BrevantPluginAudioProcessorEditor> (processor);
            if (editor->getUiState() != show)
                editor->setState (show);

            // A steady key suggestion, and the page flash faded out.
            processor.keyFinder.hasSignal = true;
            processor.keyFinder.blockCount = 60;
            processor.keyFinder.detectedKey = 21;
            for (int tick = 0; tick < 12; ++tick)
                editor->timerCallback();

            addAndMakeVisible (*editor);
        }

        void resized() override { editor->setBounds (getLocalBounds()); }

    private:
        BrevantPluginAudioProcessor processor;
        std::unique_ptr<BrevantPluginAudioProcessorEditor> editor;
    };

    gallery::Item page (const char* name, int width, int height, std::function<void (BrevantPluginAudioProcessor&)> setUp,
                        UiState show = UiState::modulePage)
    {
        gallery::Item item;
        item.name = name;
        item.width = width;
        item.height = height;
        item.makeComponent = [setUp, show] { return std::make_unique<EditorOnPage> (setUp, show); };
        return item;
    }

    void withSong (BrevantPluginAudioProcessor& p)
    {
        p.applySongSettingsInternal ({ 97.5, 432, 10, false, true });
    }

    std::function<void (BrevantPluginAudioProcessor&)> onTrack (const char* track)
    {
        return [track] (BrevantPluginAudioProcessor& p)
        {
            withSong (p);
            p.setLastMixplanData (p.mixplanRawText, track);
        };
    }

    using gallery::Registrar;

    const Registrar songPage (page ("editor-song-page", 760, 470, [] (BrevantPluginAudioProcessor&) {}, UiState::songPage));
    // With a report the song page offers "< Back".
    const Registrar songPageWithSong (page ("editor-song-page-with-song", 760, 470, withSong, UiState::songPage));
    const Registrar trackPage (page ("editor-track-page", 760, 612, withSong, UiState::trackPage));
    const Registrar kickPage (page ("editor-module-kick", 650, 260, onTrack ("Kick")));
    const Registrar vocalPage (page ("editor-module-vocal", 1130, 260, onTrack ("Vocal")));
    const Registrar melodyPage (page ("editor-module-melody-bus", 830, 260, onTrack ("Melody Bus")));
    const Registrar masterPage (page ("editor-module-master", 680, 590, onTrack ("Master")));
    const Registrar roomPage (page ("editor-module-vocal-room", 760, 612, onTrack ("Vocal Room")));
}
