#pragma once

// The plug-in's main editor: one component that shows one page at a time.
// - the song page: tempo, tuning and key, and CALCULATE, which runs the
//   settings generator for the song;
// - the track page: the routing map, on which the user picks the track this
//   instance sits on, and the song badge;
// - the module page: the chosen track's panel.
// It works in fixed design coordinates (song page 760 x 470, track page
// 760 x 612, the module page sized per track); the outer editor scales it.
//
// Threads: message thread only (its timer included).
// It reads and writes the processor's song, report text, track type and tree
// under the processor's stateLock, and reaches the audio side only through the
// modules' apply operations, the processor's published selection and the key
// finder's atomics.

#include "engine/Definitions.h"
#include "engine/MixplanData.h"
#include "plugin/PluginProcessor.h"
#include "ui/ChannelStripControlsComponent.h"
#include "ui/EditorFocus.h"
#include "ui/MasterControlsComponent.h"
#include "ui/PageChangeGuard.h"
#include "ui/RoomControlsComponent.h"
#include "ui/RoutingMapComponent.h"
#include "ui/SongBadge.h"
#include "ui/UiLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

enum class UiState : int
{
    songPage = 1,
    trackPage = 2,
    modulePage = 3
};

class BrevantPluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::Timer
{
public:
    explicit BrevantPluginAudioProcessorEditor (BrevantPluginAudioProcessor& processor);
    ~BrevantPluginAudioProcessorEditor() override;

    // Switches the page: its size, flash and which widgets show.
    void setState (UiState newState);

    // Opens the page that matches the processor: the song page without a
    // report, the module page of a known track type, else the track page.
    void goToStartPage();

    // The song road.
    void loadSettingsIntoControls (const SongSettings& song);
    void onCalculateClicked();
    void nudgeTempo (double delta);
    void normaliseTempoText();

    // The track road. An index outside the track-type table is ignored.
    void onTrackButtonClicked (int trackIndex);
    void applyOptimalSizeForTrack (int trackIndex);

    // Refills the song badge from the processor's song.
    void updateSongBadge();

    // Frees the page decoration kept for repainting; the next paint draws it
    // anew.
    void releaseCachedBackground();

    UiState getUiState() const noexcept { return uiState; }
    int getCurrentTrackIndex() const noexcept { return currentTrackIndex; }
    float getFlashLevel() const noexcept { return flashLevel; }

    // The module page's size for a track, or an empty rectangle where the
    // editor keeps its size (rooms, indexes outside the table).
    static juce::Rectangle<int> modulePageSize (const std::vector<TrackTypeDef>& trackTypes,
                                                const std::vector<ChannelStripDef>& strips,
                                                int trackIndex);

    // The text shown for a track type that has no module.
    static juce::String checkViewText (const MixplanData& narrowed, const TrackTypeDef& type);

    // Where the manual opens: a fixed address, never built from input.
    static juce::String manualAddress();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    friend struct PluginEditorTestAccess;

    void styleComboBox (juce::ComboBox& box);
    void setUpSongControls();
    void prefillSongControls();
    void onTrackChosen (const juce::String& trackName);
    void onBackClicked();
    void onSongBadgeClicked();
    void onHelpClicked();
    void onKeyResetClicked();
    void refreshReportFromProcessor();
    void reapplyReportToActiveModule();
    struct KeyFinderRow { juce::Rectangle<int> caption, hint, result; };
    KeyFinderRow keyFinderRow() const;
    void paintStaticLayer (juce::Graphics& g, juce::Rectangle<float> panel);
    void paintSongPage (juce::Graphics& g);
    void paintKeyFinderResult (juce::Graphics& g);
    void layOutSongPage();
    void layOutTrackPage();
    void layOutModulePage();

    BrevantPluginAudioProcessor& processor;
    UiState uiState = UiState::songPage;
    UiLookAndFeel uiLookAndFeel;

    juce::TextEditor tempoEditor;
    juce::ComboBox tuningBox;
    juce::ComboBox keyBox;
    juce::TextButton calculateButton { "CALCULATE" };
    juce::TextButton tempoDownButton { "-" };
    juce::TextButton tempoUpButton { "+" };

    juce::Rectangle<int> keyFinderArea, bubbleArea, mascotArea, tempoCard, tuningCard, keyCard,
                         tempoCaptionArea, tuningCaptionArea, keyCaptionArea;

    SongBadge songBadge;
    juce::Label keyHintLabel;
    juce::Label keyResultLabel;
    juce::TextButton keyResetButton { "Reset" };
    std::unique_ptr<RoutingMapComponent> routingMap;
    juce::Label trackTitleLabel;
    juce::TextButton backButton { "< Back" };
    juce::TextButton helpButton { "?" };
    juce::TextEditor checkView;
    std::unique_ptr<ChannelStripControlsComponent> stripPanel;
    std::unique_ptr<RoomControlsComponent> roomPanel;
    std::unique_ptr<MasterControlsComponent> masterPanel;

    std::vector<TrackTypeDef> trackTypes;
    int currentTrackIndex = -1;
    juce::String reportText;
    MixplanData reportMap;

    float flashLevel = 0.0f;
    bool swipeActive = false;
    juce::Point<float> swipeStart;

    // The page's unchanging decoration, drawn once for what it depends on.
    struct BackgroundKey
    {
        UiState page = UiState::songPage;
        int width = 0, height = 0, variant = 0;
        float scale = 0.0f;
        bool operator== (const BackgroundKey& o) const
        {
            return page == o.page && width == o.width && height == o.height && variant == o.variant && scale == o.scale;
        }
    };
    juce::Image backgroundCache;
    BackgroundKey backgroundKey;

    // The later clicks of a double click that changed the page do nothing on
    // the new one.
    PageChangeGuard pageChangeGuard { *this };

    // Last, so that it lets go of the editor and its children first.
    EditorFocus focus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevantPluginAudioProcessorEditor)
};
