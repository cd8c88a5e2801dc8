// What the outer editor's window paints: nothing of a page in a window too
// small to show it, and never one page's controls on another page's state in
// the paint it makes right before asking its host for a page's size.

#include "EditorTestSupport.h"
#include "StandInWindow.h"
#include "UiTestSupport.h"

#include "support/GeneratedReport.h"

namespace
{
    const juce::uint32 frameColour = 0xff0d0d1a;

    // The pages an editor shows, each reached the way a user reaches it.
    struct PageCase
    {
        const char* name;
        const char* track;   // nullptr: no track chosen
        bool withReport;
    };

    const PageCase pages[] = {
        { "song page", nullptr, false },
        { "track page", nullptr, true },
        { "Kick", "Kick", true },
        { "Vocal", "Vocal", true },
        { "Master", "Master", true },
        { "a room", "Drum Room", true },
    };

    void PrintTo (const PageCase& c, std::ostream* os) { *os << c.name; }
}

class CollapsedWindow : public EditorTest, public ::testing::WithParamInterface<PageCase> {};

// A host passing through a few pixels while it opens or hides its window: the
// editor paints the frame colour alone, and the page again once the window
// can hold it.
TEST_P (CollapsedWindow, PaintsOnlyTheFrameColour)
{
    const auto& c = GetParam();
    BrevantPluginAudioProcessor processor;
    if (c.withReport)
        processor.setLastMixplanData (generatedReport(), c.track != nullptr ? c.track : "");

    juce::Component host;
    BrevantScalableEditor outer (processor);
    host.addAndMakeVisible (outer);
    const auto pageSize = outer.getBounds();

    for (const auto size : { juce::Rectangle<int> (1, 1), juce::Rectangle<int> (7, 29), juce::Rectangle<int> (16, 9),
                             juce::Rectangle<int> (30, 12), juce::Rectangle<int> (pageSize.getWidth() / 3, pageSize.getHeight() / 3) })
    {
        SCOPED_TRACE (size.toString());
        outer.setSize (size.getWidth(), size.getHeight());
        EXPECT_FALSE (outer.showsThePage());
        const auto image = uitest::renderComponent (outer);
        bool onlyFrame = true;
        for (int y = 0; y < image.getHeight() && onlyFrame; ++y)
            for (int x = 0; x < image.getWidth() && onlyFrame; ++x)
                onlyFrame = uitest::colourNear (image.getPixelAt (x, y), frameColour);
        EXPECT_TRUE (onlyFrame);
    }

    outer.setSize (pageSize.getWidth(), pageSize.getHeight());
    EXPECT_TRUE (outer.showsThePage());
    host.removeChildComponent (&outer);
}

INSTANTIATE_TEST_SUITE_P (Pages, CollapsedWindow, ::testing::ValuesIn (pages),
                          [] (const auto& info)
                          {
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

// The paint right before a size request. The stand-in window paints what
// waits to be painted when asked to, as a real one does; a probe in the main
// editor notes, whenever it is painted, which page the editor is on and which
// page's controls show.
class PaintBeforeARequest : public EditorInAWindow
{
protected:
    struct Probe : juce::Component
    {
        explicit Probe (BrevantPluginAudioProcessorEditor& e) : editor (e)
        {
            setInterceptsMouseClicks (false, false);
            setBounds (0, 0, 1, 1);
        }

        void paint (juce::Graphics&) override
        {
            ++paints;
            const auto state = editor.getUiState();
            const bool song = state == UiState::songPage;
            const bool track = state == UiState::trackPage;
            const bool module = state == UiState::modulePage;
            const bool panel = (Access::stripPanel (editor) != nullptr && Access::stripPanel (editor)->isVisible())
                            || (Access::roomPanel (editor) != nullptr && Access::roomPanel (editor)->isVisible())
                            || (Access::masterPanel (editor) != nullptr && Access::masterPanel (editor)->isVisible())
                            || Access::checkView (editor).isVisible();
            const bool whole = Access::calculateButton (editor).isVisible() == song
                            && Access::tempoEditor (editor).isVisible() == song
                            && Access::routingMap (editor)->isVisible() == track
                            && Access::songBadge (editor).isVisible() == track
                            && Access::trackTitleLabel (editor).isVisible() == module
                            && panel == module;
            if (! whole)
                mixes.add (juce::String ((int) state));
        }

        BrevantPluginAudioProcessorEditor& editor;
        int paints = 0;
        juce::StringArray mixes;
    };

    void SetUp() override
    {
        EditorInAWindow::SetUp();
        window.peer->paintNow = [this] { uitest::renderComponent (*outer); };
        probe = std::make_unique<Probe> (editor());
        editor().addAndMakeVisible (*probe);
    }

    void TearDown() override
    {
        editor().removeChildComponent (probe.get());
        window.peer->paintNow = nullptr;
        EditorInAWindow::TearDown();
    }

    // A page change: the window must have painted for its request, and
    // shown a whole page each time.
    void expectWholePages (const char* what, const std::function<void()>& change)
    {
        SCOPED_TRACE (what);
        const int before = probe->paints;
        change();
        EXPECT_GT (probe->paints, before) << "no paint before the request";
        EXPECT_TRUE (probe->mixes.isEmpty()) << "a page's controls painted on page " << probe->mixes.joinIntoString (", ");
        probe->mixes.clear();
    }

    std::unique_ptr<Probe> probe;
};

TEST_F (PaintBeforeARequest, ShowsOnePageWholeOnEveryRoad)
{
    auto& e = editor();
    ASSERT_EQ (e.getUiState(), UiState::songPage);

    expectWholePages ("CALCULATE", [&] { Access::clickCalculate (e); });
    expectWholePages ("the badge", [&] { Access::clickBadge (e); });
    expectWholePages ("Return in the tempo field", [&]
    {
        click (Access::tempoEditor (e));
        press (juce::KeyPress::returnKey);
    });
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    expectWholePages ("Kick on the map", [&] { Access::chooseOnMap (e, "Kick"); });
    expectWholePages ("Back", [&] { Access::clickBack (e); });
    expectWholePages ("Master on the map", [&] { Access::chooseOnMap (e, "Master"); });
    expectWholePages ("Back from the master", [&] { Access::clickBack (e); });
    EXPECT_EQ (e.getUiState(), UiState::trackPage);
}
