#include "EditorTestSupport.h"
#include "StandInWindow.h"
#include "UiTestSupport.h"

#include "ui/UiScaleFile.h"

#include "support/GeneratedReport.h"

namespace
{
    struct ScaleFileCase
    {
        const char* name;
        std::string bytes;      // file content; "<folder>" makes a folder of that name, "<none>" no file
        float scale;
        int width, height;      // outer size on a fresh processor's 760 x 470 song page
    };

    const ScaleFileCase scaleFileCases[] = {
        { "missing", "<none>", 1.0f, 760, 470 },
        { "below the range", "0.5", 0.7f, 532, 329 },
        { "above the range", "3", 2.0f, 1520, 940 },
        { "not a number", "abc", 1.0f, 760, 470 },
        { "zero", "0", 1.0f, 760, 470 },
        { "negative", "-1", 1.0f, 760, 470 },
        { "empty", "", 1.0f, 760, 470 },
        { "a folder", "<folder>", 1.0f, 760, 470 },
        { "blanks and a line feed", "  1.25 \n", 1.25f, 950, 588 }, // 587.5 rounds up
        { "text after the number", "1.25abc", 1.25f, 950, 588 },
        { "decimal comma", "1,5", 1.0f, 760, 470 },
        { "written by an editor, with CR LF", "1.500\r\n", 1.5f, 1140, 705 },
        { "not UTF-8", "1.5\xff", 1.0f, 760, 470 },
        { "padded with blanks", "1.5" + std::string (200, ' '), 1.5f, 1140, 705 },
        { "byte-order mark", "\xef\xbb\xbf" "1.25", 1.25f, 950, 588 },
        { "inf", "inf", 1.0f, 760, 470 },
        { "far too long", "1.5" + std::string (UiScaleFile::maxBytes, ' '), 1.0f, 760, 470 },
    };
}

namespace
{
    // An outer editor taken into a host's window, on a processor with a
    // report and no track (the track page). The scale file is read when it
    // is made.
    struct ProcessorWithReport : BrevantPluginAudioProcessor
    {
        ProcessorWithReport() { setLastMixplanData (generatedReport(), {}); }
    };

    struct HostedEditor
    {
        HostedEditor() { host.addAndMakeVisible (outer); }
        ~HostedEditor() { host.removeChildComponent (&outer); }

        ProcessorWithReport processor;
        juce::Component host;
        BrevantScalableEditor outer { processor };
    };
}

class ScaleFileTable : public EditorTest, public ::testing::WithParamInterface<ScaleFileCase> {};

TEST_P (ScaleFileTable, OpensAtTheStoredScaleWithoutWritingIt)
{
    const auto& c = GetParam();
    if (c.bytes == "<folder>")
        scaleFile().createDirectory();
    else if (c.bytes != "<none>")
        writeBytes (scaleFile(), c.bytes);

    BrevantPluginAudioProcessor p;
    BrevantScalableEditor outer (p);

    EXPECT_FLOAT_EQ (outer.getScale(), c.scale);
    EXPECT_EQ (outer.getWidth(), c.width);
    EXPECT_EQ (outer.getHeight(), c.height);
    EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::scale (c.scale));
    EXPECT_EQ (outer.getContent().getBounds(), juce::Rectangle<int> (0, 0, 760, 470));

    // Opening reads the file and never writes it.
    if (c.bytes == "<none>")
    {
        EXPECT_FALSE (scaleFile().exists());
    }
    else if (c.bytes != "<folder>")
    {
        EXPECT_EQ (readBytes (scaleFile()), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, ScaleFileTable, ::testing::ValuesIn (scaleFileCases),
                          [] (const auto& info)
                          {
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

TEST_F (EditorTest, OuterEditorLimitsFollowTheContent)
{
    BrevantPluginAudioProcessor p;
    BrevantScalableEditor outer (p);

    const auto& c = outer.getBoundsConstrainer();
    EXPECT_DOUBLE_EQ (c.getFixedAspectRatio(), 760.0 / 470.0);
    EXPECT_EQ (c.getMinimumWidth(), 532);
    EXPECT_EQ (c.getMinimumHeight(), 329);
    EXPECT_EQ (c.getMaximumWidth(), 1520);
    EXPECT_EQ (c.getMaximumHeight(), 940);
    EXPECT_EQ (outer.getConstrainer(), &c);
    EXPECT_TRUE (outer.isResizable());
}

TEST_F (EditorTest, UserResizesSetTheScaleAndStoreItWithThreeDecimalsOnceSettled)
{
    // The song page is 760 x 470. The scale follows the width where the
    // height keeps the page's proportions (to a pixel), else the tighter
    // side; the page is shown whole, centred in whole pixels.
    struct ResizeCase { int width, height; float scale; juce::AffineTransform shown; const char* bytes; };
    const ResizeCase cases[] = {
        { 1140, 705, 1.5f, juce::AffineTransform::scale (1.5f), "1.500" },
        { 1000, 618, 1000.0f / 760.0f, juce::AffineTransform::scale (1000.0f / 760.0f), "1.316" },
        // Below the minimum: 0.7 is stored, the page shrinks to fit 400 x 250
        // ((250 - 470 x 400 / 760) / 2 = 1.3 rounds to 1).
        { 400, 250, 0.7f, juce::AffineTransform::scale (400.0f / 760.0f).translated (0.0f, 1.0f), "0.700" },
        // Above the maximum: 2.0, a 1520 x 940 page centred in 2000 x 1238.
        { 2000, 1238, 2.0f, juce::AffineTransform::scale (2.0f).translated (240.0f, 149.0f), "2.000" },
        // Taller than the page's proportions: the width decides, the page
        // sits in the middle of the height ((901 - 705) / 2 = 98).
        { 1140, 901, 1.5f, juce::AffineTransform::scale (1.5f).translated (0.0f, 98.0f), "1.500" },
    };

    BrevantPluginAudioProcessor p;
    BrevantScalableEditor outer (p);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        scaleFile().deleteFile();
        outer.setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (outer.getScale(), c.scale);
        EXPECT_EQ (outer.getContentScale(), c.shown);

        // Written once the resize has settled, not at every step of it.
        EXPECT_TRUE (outer.hasUnstoredScale());
        EXPECT_FALSE (scaleFile().exists());
        outer.storeSettledScale();
        EXPECT_EQ (readBytes (scaleFile()), c.bytes); // no line ending
    }
}

TEST_F (EditorTest, ClosingRightAfterAResizeStillStoresIt)
{
    BrevantPluginAudioProcessor p;
    {
        BrevantScalableEditor outer (p);
        outer.setSize (1140, 705);
    }
    EXPECT_EQ (readBytes (scaleFile()), "1.500");
}

TEST_F (EditorTest, AHostsAnswerIsFittedIntoAndNotStored)
{
    writeBytes (scaleFile(), "2.000");
    HostedEditor hosted;
    auto& outer = hosted.outer;
    ASSERT_EQ (outer.getWidth(), 1520);
    ASSERT_EQ (outer.getHeight(), 1224);

    // The host keeps its window and sizes the editor back to it: the track
    // page at 2.0 does not fit 760 x 612, so it is shown at 1.0.
    outer.setSize (760, 612);
    EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::scale (1.0f));

    // Kick asks for 1300 x 520; the host answers 760 x 612 again, and the
    // constrainer does not grow it past that (as an LV2 host's resize goes).
    advanceClock (1000);
    outer.getContent().onTrackButtonClicked (trackIndex ("Kick"));
    ASSERT_EQ (outer.getWidth(), 1300);
    outer.setBoundsConstrained ({ 0, 0, 760, 612 });
    EXPECT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 760, 612));
    // min (760 / 650, 612 / 260): the width decides; (612 - 304) / 2 = 154.
    EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::scale (760.0f / 650.0f).translated (0.0f, 154.0f));

    EXPECT_FLOAT_EQ (outer.getScale(), 2.0f);
    EXPECT_FALSE (outer.hasUnstoredScale());
    EXPECT_EQ (readBytes (scaleFile()), "2.000");

    // A resize of the host's window to a size no answer has, a second
    // later, is the user's: stored. The Kick page is 650 x 260; 975 x 500 is
    // taller than its proportions, so the width decides: 1.5.
    advanceClock (1000);
    outer.setSize (975, 500);
    EXPECT_FLOAT_EQ (outer.getScale(), 1.5f);
    outer.storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.500");
}

TEST_F (EditorTest, AHostsAnswerInSeveralStepsIsNotStored)
{
    // As a VST3 host whose window does not shrink answers the Kick page at
    // 1.197 (778 x 311): first its old size for the track page (760 x 612 at
    // 1.197 is 910 x 733), then what its window leaves for the editor.
    const auto marked = writeScaleFileAWhileAgo ("1.197");
    HostedEditor hosted;
    auto& outer = hosted.outer;
    outer.setSize (1, 1);
    outer.setSize (910, 733);
    advanceClock (1000);

    outer.getContent().onTrackButtonClicked (trackIndex ("Kick"));
    ASSERT_EQ (outer.getWidth(), 778);
    ASSERT_EQ (outer.getHeight(), 311);
    outer.setSize (910, 733);
    outer.setSize (910, 563);

    // Shown at the user's scale, centred: (910 - 778.05) / 2 and
    // (563 - 311.22) / 2, rounded.
    EXPECT_FLOAT_EQ (outer.getScale(), 1.197f);
    EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::scale (1.197f).translated (66.0f, 126.0f));
    EXPECT_FALSE (outer.hasUnstoredScale());
    outer.storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.197");
    EXPECT_EQ (scaleFile().getLastModificationTime(), marked);
}

namespace
{
    // The Vocal page, 1130 x 260, asked for at 1.0 from the track page's
    // 760 x 612: the host may answer with the size asked for, with its
    // window's size before the request, or with the larger of the two on each
    // side (1130 x 612), whenever it answers, a couple of pixels either way;
    // and with any size within the answer time from the request.
    struct AnswerCase
    {
        const char* name;
        struct Resize { juce::uint32 msAfterTheRequest; int width, height; };
        std::vector<Resize> resizes;
        bool hosts;          // the last resize is the host's
        float scale;         // the user's scale after it
    };

    void PrintTo (const AnswerCase& c, std::ostream* os) { *os << c.name; }

    const AnswerCase answerCases[] = {
        { "the size asked for, two seconds late", { { 2000, 1130, 260 } }, true, 1.0f },
        { "two pixels off the size asked for", { { 2000, 1132, 258 } }, true, 1.0f },
        { "the window's size before the request, late", { { 2000, 760, 612 } }, true, 1.0f },
        { "the larger of the two on each side, late", { { 2000, 1130, 612 } }, true, 1.0f },
        { "any size soon after the request", { { 100, 1695, 390 } }, true, 1.0f },
        // 1695 x 390 is the page at 1.5.
        { "another size later", { { 300, 1695, 390 } }, false, 1.5f },
        // 763 / 1130 = 0.675, the tighter side: limited to 0.7.
        { "three pixels off the window's size before the request", { { 2000, 763, 615 } }, false, 0.7f },
        // The host's resize at 100 ms does not start the time again.
        { "another size later than the host's own resize", { { 100, 1200, 700 }, { 300, 1695, 390 } }, false, 1.5f },
    };
}

class HostsAnswer : public EditorTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P (HostsAnswer, IsToldByItsSizeAndOnlySoonAfterTheRequestByTime)
{
    const auto& c = GetParam();
    HostedEditor hosted;
    auto& outer = hosted.outer;
    ASSERT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 760, 612));
    advanceClock (1000);

    outer.getContent().onTrackButtonClicked (trackIndex ("Vocal"));
    ASSERT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 1130, 260));

    juce::uint32 since = 0;
    for (const auto& r : c.resizes)
    {
        advanceClock (r.msAfterTheRequest - since);
        since = r.msAfterTheRequest;
        outer.setSize (r.width, r.height);
    }

    EXPECT_FLOAT_EQ (outer.getScale(), c.scale);
    EXPECT_EQ (outer.hasUnstoredScale(), ! c.hosts);
    EXPECT_EQ (outer.isWaitingForTheHost(), c.hosts);
    outer.storeSettledScale();
    EXPECT_EQ (scaleFile().exists(), ! c.hosts);
}

INSTANTIATE_TEST_SUITE_P (Cases, HostsAnswer, ::testing::ValuesIn (answerCases),
                          [] (const auto& info)
                          {
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

TEST_F (EditorTest, AHostThatKeepsItsWindowAndAnswersLateIsNeverStored)
{
    // The track page at 1.0 in a host that keeps its 760 x 612 window; Kick
    // asks for 650 x 260, and the host sizes the editor back to its window
    // two seconds later (a busy machine): the page sits whole and centred in
    // it at the user's scale ((760 - 650) / 2, (612 - 260) / 2), nothing is
    // the user's, nothing is written.
    HostedEditor hosted;
    auto& outer = hosted.outer;
    advanceClock (1000);

    outer.getContent().onTrackButtonClicked (trackIndex ("Kick"));
    ASSERT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 650, 260));
    advanceClock (2000);
    outer.setBoundsConstrained ({ 0, 0, 760, 612 });

    EXPECT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 760, 612));
    EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::translation (55.0f, 176.0f));
    EXPECT_FLOAT_EQ (outer.getScale(), 1.0f);
    EXPECT_FALSE (outer.hasUnstoredScale());
    outer.storeSettledScale();
    EXPECT_FALSE (scaleFile().exists());

    // Back: the track page asks for 760 x 612 and gets it.
    Access::clickBack (outer.getContent());
    EXPECT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 760, 612));
    EXPECT_EQ (outer.getContentScale(), juce::AffineTransform());
}

TEST_F (EditorTest, AUsersResizeBackToTheSizeAskedForIsTheUsers)
{
    // Un-maximising a host's window: the user enlarges it to 1.5 times the
    // page, then puts it back to the size the page asked for. Both are the
    // user's; the next page asks for its size at the scale put back.
    struct BackCase
    {
        const char* track;              // the page shown, nullptr for the track page
        int width, height;              // its size at 1.0
        int nextWidth, nextHeight;      // the next page's size at 1.0
    };
    const BackCase cases[] = {
        { nullptr, 760, 612, 650, 260 },  // the track page, then Kick
        { "Kick", 650, 260, 760, 612 },   // Kick, then back to the track page
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        folder().deleteRecursively();
        HostedEditor hosted;
        auto& outer = hosted.outer;
        advanceClock (1000);
        if (c.track != nullptr)
        {
            outer.getContent().onTrackButtonClicked (trackIndex (c.track));
            advanceClock (1000);
        }
        ASSERT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));

        outer.setSize (c.width * 3 / 2, c.height * 3 / 2);
        EXPECT_FLOAT_EQ (outer.getScale(), 1.5f);
        outer.storeSettledScale();
        EXPECT_EQ (readBytes (scaleFile()), "1.500");

        advanceClock (1000);
        outer.setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (outer.getScale(), 1.0f);
        EXPECT_EQ (outer.getContentScale(), juce::AffineTransform());
        outer.storeSettledScale();
        EXPECT_EQ (readBytes (scaleFile()), "1.000");

        advanceClock (1000);
        if (c.track != nullptr)
            Access::clickBack (outer.getContent());
        else
            outer.getContent().onTrackButtonClicked (trackIndex ("Kick"));
        EXPECT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, c.nextWidth, c.nextHeight));
    }
}

TEST_F (EditorTest, AFrameDragSoonAfterAPageChangeIsTheUsers)
{
    // The Standalone: the user grabs the window's frame 0.3 s after Kick
    // (650 x 260) came and drags it in steps 150 ms apart, to 1.5 times the
    // page. Every step is the user's, the page follows it and the last one is
    // stored; Back then asks for the track page at 1.5 (1140 x 918).
    HostedEditor hosted;
    auto& outer = hosted.outer;
    advanceClock (1000);
    outer.getContent().onTrackButtonClicked (trackIndex ("Kick"));
    ASSERT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 650, 260));

    struct Step { int width, height; float scale; };
    const Step steps[] = { { 715, 286, 1.1f }, { 780, 312, 1.2f }, { 845, 338, 1.3f }, { 910, 364, 1.4f }, { 975, 390, 1.5f } };
    advanceClock (300);
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.width);
        outer.setSize (s.width, s.height);
        EXPECT_FLOAT_EQ (outer.getScale(), s.scale);
        EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::scale (s.scale));
        advanceClock (150);
    }

    outer.storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.500");
    Access::clickBack (outer.getContent());
    EXPECT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 1140, 918));
}

namespace
{
    // The window-system side of the plug-in's window as the framework's X11
    // peer behaves inside an LV2 host. The window system holds the window's
    // size, which the host may change from its own connection; the peer
    // reads it only when it handles the host's resize event. A paint that
    // has to make a new back buffer (the framework lets it go after three
    // seconds without a paint) sends the peer's own record of the size to
    // the window system again.
    class X11LikePeer : public standin::Peer
    {
    public:
        explicit X11LikePeer (juce::Component& c) : standin::Peer (c) {}

        // Seconds without a paint: the back buffer goes.
        void idle() { performAnyPendingRepaintsNow(); hasBackBuffer = false; }
        void hostResizes (int w, int h) { windowSystemBounds = { 0, 0, w, h }; }
        void readHostResize()
        {
            if (windowSystemBounds == bounds)
                return;
            bounds = windowSystemBounds;
            handleMovedOrResized();
        }

        void setBounds (const juce::Rectangle<int>& r, bool) override { bounds = windowSystemBounds = r; }
        void repaint (const juce::Rectangle<int>&) override { dirty = true; }
        void performAnyPendingRepaintsNow() override
        {
            if (! dirty)
                return;
            dirty = false;
            if (! hasBackBuffer)
                windowSystemBounds = bounds;
            hasBackBuffer = true;
        }

    private:
        juce::Rectangle<int> windowSystemBounds;
        bool hasBackBuffer = true, dirty = false;
    };

    // The window the framework's LV2 wrapper puts the editor in: it follows
    // the editor's own size changes, after asking the host for that size, and
    // sizes the editor to whatever size the host gives the window.
    struct LV2Window : juce::Component, private juce::ComponentListener
    {
        explicit LV2Window (juce::AudioProcessorEditor& e) : editor (e)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
            addToDesktop (0);
            editor.addComponentListener (this);
            setVisible (true);
        }

        ~LV2Window() override
        {
            editor.removeComponentListener (this);
            removeFromDesktop();
            removeChildComponent (&editor);
        }

        juce::ComponentPeer* createNewPeer (int, void*) override { return peer = new X11LikePeer (*this); }

        void resized() override
        {
            const juce::ScopedValueSetter<bool> answer (hostResizing, true);
            editor.setBoundsConstrained (getLocalBounds());
        }

        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (hostResizing || ! wasResized)
                return;
            requests.push_back (editor.getLocalBounds());
            setSize (editor.getWidth(), editor.getHeight());
        }

        juce::AudioProcessorEditor& editor;
        X11LikePeer* peer = nullptr;
        bool hostResizing = false;
        std::vector<juce::Rectangle<int>> requests;
    };
}


TEST_F (EditorTest, AnIdleWindowsFirstPaintNeverUndoesTheHostsAnswer)
{
    // As in jalv, whose window has grown to 890 x 612 for the Snare page and
    // keeps that size: the editor, idle long enough for its window's back
    // buffer to go, asks for a smaller page, and the host answers with its
    // whole area. Whether the answer reaches the window system before the
    // framework's first paint of the new page or after it, the answer holds.
    BrevantPluginAudioProcessor p;
    p.setLastMixplanData (generatedReport(), {});
    BrevantScalableEditor outer (p);
    ASSERT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 760, 612));
    LV2Window window (outer);
    ASSERT_NE (window.peer, nullptr);

    const auto hostAnswers = [&]
    {
        window.peer->hostResizes (890, 612);
        window.peer->readHostResize();
    };
    hostAnswers();
    ASSERT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 890, 612));

    // Each page at scale 1, centred: (890 - w) / 2 and (612 - h) / 2.
    struct PageCase { const char* track; bool answerBeforePaint; int width, height; float x, y; };
    const PageCase cases[] = {
        { "Hihat", true, 410, 260, 240.0f, 176.0f },
        { "Master", true, 680, 590, 105.0f, 11.0f },
        { "Hihat", false, 410, 260, 240.0f, 176.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + (c.answerBeforePaint ? ", answered before the paint" : ", answered after it"));
        outer.getContent().setState (UiState::trackPage);
        hostAnswers();
        pumpMessages();
        window.peer->idle();

        window.requests.clear();
        outer.getContent().onTrackButtonClicked (trackIndex (c.track));
        if (! c.answerBeforePaint)
        {
            pumpMessages();
            window.peer->performAnyPendingRepaintsNow();
        }
        window.peer->hostResizes (890, 612);
        pumpMessages();
        window.peer->performAnyPendingRepaintsNow();
        window.peer->readHostResize();

        EXPECT_EQ (window.requests, (std::vector<juce::Rectangle<int>> { { 0, 0, c.width, c.height } }));
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 890, 612));
        EXPECT_EQ (outer.getBounds(), juce::Rectangle<int> (0, 0, 890, 612));
        EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::translation (c.x, c.y));
    }
}

TEST_F (EditorTest, AnAnswerAFewPixelsOffTheRequestIsTheHostsWhenItComes)
{
    // A VST3 host that answers 1130 x 452 for 1129 x 452, a second after the
    // request: not the user's scale, and the file keeps its bytes and its
    // time.
    const auto marked = writeScaleFileAWhileAgo ("1.737");
    HostedEditor hosted;
    auto& outer = hosted.outer;
    advanceClock (1000);

    outer.getContent().onTrackButtonClicked (trackIndex ("Kick")); // 650 x 260 at 1.737
    ASSERT_EQ (outer.getWidth(), 1129);
    ASSERT_EQ (outer.getHeight(), 452);
    advanceClock (1000);

    struct Answer { int width, height; };
    for (const auto a : { Answer { 1130, 452 }, Answer { 1127, 454 }, Answer { 1129, 452 } })
    {
        outer.setSize (a.width, a.height);
        EXPECT_FLOAT_EQ (outer.getScale(), 1.737f);
        EXPECT_FALSE (outer.hasUnstoredScale());
    }
    outer.storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.737");
    EXPECT_EQ (scaleFile().getLastModificationTime(), marked);

    // Three pixels off is the user's.
    outer.setSize (1132, 453);
    EXPECT_TRUE (outer.hasUnstoredScale());
}

TEST_F (EditorTest, ACollapsedWindowIsNoOnesScale)
{
    // A host that passes through 1 x 1, or squeezes the window below the
    // smallest scale any display forces (0.42 of the page), long after the
    // editor last asked for a size.
    writeBytes (scaleFile(), "1.250");
    BrevantPluginAudioProcessor p;
    juce::Component host;
    BrevantScalableEditor outer (p);
    host.addAndMakeVisible (outer);
    advanceClock (1000);

    for (const auto size : { juce::Rectangle<int> (1, 1), juce::Rectangle<int> (300, 600), juce::Rectangle<int> (900, 190) })
    {
        outer.setSize (size.getWidth(), size.getHeight());
        EXPECT_FLOAT_EQ (outer.getScale(), 1.25f);
        EXPECT_FALSE (outer.hasUnstoredScale());
    }
    outer.storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.250");

    host.removeChildComponent (&outer);
}

TEST_F (EditorTest, TheDisplayFitIsNeverStored)
{
    // A 400 x 300 screen shrinks the song page below the stored 1.25, and
    // below the user's own minimum of 0.7; a host that answers with that
    // minimum (532 x 329) does not make it the user's scale.
    writeBytes (scaleFile(), "1.250");
    BrevantScalableEditor::primaryUserArea = [] { return juce::Rectangle<int> (0, 0, 400, 300); };
    BrevantPluginAudioProcessor p;
    juce::Component host;
    BrevantScalableEditor outer (p);
    host.addAndMakeVisible (outer);
    EXPECT_EQ (outer.getWidth(), 380); // min (0.95 x 400 / 760, 0.9 x 300 / 470) = 0.5

    // The corner may go as small as the display made it.
    EXPECT_EQ (outer.getBoundsConstrainer().getMinimumWidth(), 380);

    outer.setSize (532, 329);
    EXPECT_FLOAT_EQ (outer.getScale(), 1.25f);
    EXPECT_FALSE (outer.hasUnstoredScale());
    EXPECT_EQ (readBytes (scaleFile()), "1.250");

    host.removeChildComponent (&outer);
}

TEST_F (EditorTest, PageChangesResizeTheWindowAtTheUsersScaleWithoutWriting)
{
    BrevantPluginAudioProcessor p;
    BrevantScalableEditor outer (p);
    outer.setSize (1140, 705);
    outer.storeSettledScale();
    ASSERT_EQ (readBytes (scaleFile()), "1.500");
    const auto written = scaleFile().getLastModificationTime();
    scaleFile().setLastModificationTime (written - juce::RelativeTime::seconds (10));
    const auto marked = scaleFile().getLastModificationTime();

    outer.getContent().setState (UiState::trackPage); // 760 x 612

    EXPECT_EQ (outer.getWidth(), 1140);
    EXPECT_EQ (outer.getHeight(), 918);
    EXPECT_FLOAT_EQ (outer.getScale(), 1.5f);
    EXPECT_EQ (readBytes (scaleFile()), "1.500");
    EXPECT_EQ (scaleFile().getLastModificationTime(), marked);

    const auto& c = outer.getBoundsConstrainer();
    EXPECT_DOUBLE_EQ (c.getFixedAspectRatio(), 760.0 / 612.0);
    EXPECT_EQ (c.getMinimumWidth(), 532);
    EXPECT_EQ (c.getMinimumHeight(), 428);
    EXPECT_EQ (c.getMaximumWidth(), 1520);
    EXPECT_EQ (c.getMaximumHeight(), 1224);

    outer.getContent().setState (UiState::songPage);
    EXPECT_EQ (outer.getBounds().getWidth(), 1140);
    EXPECT_EQ (outer.getHeight(), 705);
}

TEST_F (EditorTest, CollapsedWindowsAndEmptyContentLeaveTheScaleAlone)
{
    BrevantPluginAudioProcessor p;
    BrevantScalableEditor outer (p);
    outer.setSize (1140, 705);
    outer.storeSettledScale();

    // A host collapsing the window: nothing changes, nothing is written.
    outer.setSize (0, 0);
    EXPECT_FLOAT_EQ (outer.getScale(), 1.5f);
    EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (readBytes (scaleFile()), "1.500");

    outer.setSize (1140, 705);
    outer.getContent().setSize (0, 0);
    EXPECT_EQ (outer.getWidth(), 1140);
    EXPECT_EQ (outer.getHeight(), 705);

    // A move alone is no resize.
    outer.getContent().setBounds (0, 0, 760, 470);
    outer.getContent().setTopLeftPosition (5, 5);
    EXPECT_EQ (outer.getWidth(), 1140);
    EXPECT_EQ (outer.getHeight(), 705);
}

TEST_F (EditorTest, ASmallDisplayShrinksTheWindowButNotTheStoredScale)
{
    struct FitCase { int screenW, screenH; const char* stored; int width, height; };
    const FitCase cases[] = {
        { 800, 600, nullptr, 671, 540 },   // fit = min (760 / 760, 540 / 612) = 0.882353
        { 1024, 768, "2.000", 858, 691 },  // fit = min (1.28, 1.129412)
        { 200, 100, nullptr, 319, 257 },   // below the floor: 0.42
        { 1920, 1080, "1.250", 950, 765 }, // room enough: the user's scale
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screenW);
        folder().deleteRecursively();
        if (c.stored != nullptr)
            writeBytes (scaleFile(), c.stored);
        BrevantScalableEditor::primaryUserArea = [c] { return juce::Rectangle<int> (0, 0, c.screenW, c.screenH); };

        // A report without a track: the 760 x 612 track page.
        BrevantPluginAudioProcessor p;
        p.setLastMixplanData (generatedReport(), {});
        BrevantScalableEditor outer (p);

        EXPECT_EQ (outer.getWidth(), c.width);
        EXPECT_EQ (outer.getHeight(), c.height);
        if (c.stored != nullptr)
        {
            EXPECT_EQ (readBytes (scaleFile()), c.stored);
        }
        else
        {
            EXPECT_FALSE (scaleFile().exists());
        }
    }
}

TEST_F (EditorTest, UnwritableScaleFolderStillScales)
{
    writeBytes (folder(), "not a folder");
    BrevantPluginAudioProcessor p;
    BrevantScalableEditor outer (p);

    outer.setSize (1140, 705);
    EXPECT_FLOAT_EQ (outer.getScale(), 1.5f);
    EXPECT_EQ (outer.getContentScale(), juce::AffineTransform::scale (1.5f));
    EXPECT_TRUE (folder().existsAsFile());
}

TEST_F (EditorTest, TheProcessorHandsTheHostTheScalableEditor)
{
    BrevantPluginAudioProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto* outer = dynamic_cast<BrevantScalableEditor*> (editor.get());
    ASSERT_NE (outer, nullptr);
    EXPECT_EQ (outer->getContent().getUiState(), UiState::songPage);
    EXPECT_TRUE (p.hasEditor());
    p.editorBeingDeleted (editor.get());
}

// The corner drag, through the framework's own dispatch to the window's
// resize corner.
class CornerDrag : public EditorInAWindow
{
protected:
    // Whatever takes the pointer at the window's bottom-right corner.
    juce::Component& corner()
    {
        if (auto* c = outer->getComponentAt (outer->getWidth() - 3, outer->getHeight() - 3); c != nullptr && c != outer.get())
            return *c;
        throw std::runtime_error ("no resize corner");
    }

    // A press on the corner, four moves to (dx, dy) from it and a release
    // there; between any two of them, the host's turn.
    void dragCorner (int dx, int dy, const std::function<void()>& hostsTurn = {})
    {
        const auto turn = [&] { if (hostsTurn) hostsTurn(); };
        const auto at = centreOf (corner());
        mouse (at, {}, 700);
        mouse (at, left(), 20);
        turn();
        for (int i = 1; i <= 4; ++i)
        {
            mouse (at + juce::Point<float> ((float) (dx * i / 4), (float) (dy * i / 4)), left(), 30);
            turn();
        }
        mouse (at + juce::Point<float> ((float) dx, (float) dy), {}, 30);
        turn();
        pointerAway();
    }

    juce::Rectangle<int> shownPage()
    {
        auto& page = outer->getContent();
        return window.getLocalArea (&page, page.getLocalBounds());
    }

    // A new editor in the window, made once the scale file holds these bytes.
    void reopenWithScale (const std::string& bytes)
    {
        window.removeChildComponent (outer.get());
        outer.reset();
        writeBytes (scaleFile(), bytes);
        outer = std::make_unique<BrevantScalableEditor> (processor);
        window.addAndMakeVisible (*outer);
    }
};

TEST_F (CornerDrag, ScalesThePageShownByTheDragsOwnAmount)
{
    // As in a host whose window keeps its width: the Vocal page (1130 x 260)
    // widened it, and "< Back" shows the 760 x 612 track page in 1130 x 612,
    // at 1.0, centred.
    processor.setLastMixplanData (generatedReport(), {});
    Access::chooseOnMap (editor(), "Vocal");
    ASSERT_EQ (outer->getWidth(), 1130);
    Access::clickBack (editor());
    outer->setSize (1130, 612);
    ASSERT_EQ (shownPage(), juce::Rectangle<int> (185, 0, 760, 612));

    // +20, +16: the page's corner follows the pointer (max (780 / 760,
    // 628 / 612) = 1.0263), the window grows by as much, the margins stay.
    dragCorner (20, 16);
    EXPECT_NEAR (outer->getScale(), 780.0f / 760.0f, 1.0e-5);
    EXPECT_EQ (outer->getBounds(), juce::Rectangle<int> (0, 0, 1150, 628));
    EXPECT_TRUE (shownPage().expanded (0, 1).contains (juce::Rectangle<int> (185, 0, 780, 628))) << shownPage().toString();
    outer->storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.026");

    // Back down by the same amount (the page was 628.1 high).
    dragCorner (-20, -16);
    EXPECT_NEAR (outer->getScale(), 1.0f, 1.0e-3);
    EXPECT_EQ (outer->getBounds(), juce::Rectangle<int> (0, 0, 1130, 612));
    outer->storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.000");
}

TEST_F (CornerDrag, WithoutMarginsTheWindowIsThePageAtTheNewScale)
{
    // The song page, 760 x 470: a drag to 1.5 times its width.
    dragCorner (380, 235);
    EXPECT_FLOAT_EQ (outer->getScale(), 1.5f);
    EXPECT_EQ (outer->getBounds(), juce::Rectangle<int> (0, 0, 1140, 705));
    EXPECT_EQ (outer->getContentScale(), juce::AffineTransform::scale (1.5f));
    outer->storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.500");

    // Never below 0.7 nor above 2.0.
    dragCorner (-2000, -2000);
    EXPECT_FLOAT_EQ (outer->getScale(), 0.7f);
    dragCorner (4000, 4000);
    EXPECT_FLOAT_EQ (outer->getScale(), 2.0f);
}

TEST_F (CornerDrag, InAHostThatKeepsItsWindowMakesThePageSmallerToo)
{
    // The song page at 1.25 (950 x 588) in a host that keeps its window at
    // that size and, whenever the editor changes its size, sizes it back to
    // the window between two mouse events, as jalv and Ardour's LV2 window
    // do. A drag of -200, -150: the page's corner follows the pointer
    // (max (750 / 760, 437.5 / 470) = 0.98684), the page shows centred in
    // the kept window ((950 - 750) / 2 = 100, (588 - 463.8) / 2 = 62.1) and
    // that scale is stored.
    reopenWithScale ("1.250");
    const auto kept = outer->getBounds();
    ASSERT_EQ (kept, juce::Rectangle<int> (0, 0, 950, 588));
    bool answered = false;
    const auto sizeBackToTheWindow = [&]
    {
        if (outer->getBounds() != kept)
        {
            answered = true;
            outer->setBoundsConstrained (kept);
        }
        pump();
    };

    dragCorner (-200, -150, sizeBackToTheWindow);
    ASSERT_TRUE (answered);
    EXPECT_EQ (outer->getBounds(), kept);
    EXPECT_NEAR (outer->getScale(), 750.0f / 760.0f, 1.0e-5);
    EXPECT_EQ (outer->getContentScale(), juce::AffineTransform::scale (750.0f / 760.0f).translated (100.0f, 62.0f));
    outer->storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "0.987");
}

TEST_F (CornerDrag, NeverTakesTheWindowPastTheDisplay)
{
    // The track page, 760 x 612, on a 1920 x 1080 display: the fit an editor
    // opens with is min (1824 / 760, 972 / 612) = 1.588; a window placed
    // lower on the display stops where its bottom edge meets the display's.
    processor.setLastMixplanData (generatedReport(), {});
    BrevantScalableEditor::primaryUserArea = [] { return juce::Rectangle<int> (0, 0, 1920, 1080); };
    BrevantScalableEditor::userAreaHolding = [] (juce::Rectangle<int>) { return juce::Rectangle<int> (0, 0, 1920, 1080); };

    struct Case { juce::Point<int> windowAt; float scale; };
    const Case cases[] = {
        { { 0, 0 }, 972.0f / 612.0f },
        { { 100, 300 }, 780.0f / 612.0f },
        { { 1100, 0 }, 820.0f / 760.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.windowAt.toString());
        window.setTopLeftPosition (c.windowAt);
        editor().setState (UiState::songPage);
        editor().setState (UiState::trackPage);
        outer->setSize (760, 612);

        dragCorner (3000, 3000);
        EXPECT_NEAR (outer->getScale(), c.scale, 2.0e-3);
        const auto onScreen = outer->getScreenBounds();
        EXPECT_LE (onScreen.getRight(), 1920);
        EXPECT_LE (onScreen.getBottom(), 1080);
        EXPECT_TRUE (shownPage().getWidth() >= outer->getWidth() - 1 || shownPage().getHeight() >= outer->getHeight() - 1);
    }
}

TEST_F (CornerDrag, TakesItsLimitsFromTheDisplayThatHoldsTheWindow)
{
    // Two 1920 x 1080 displays side by side, the primary on the left; the
    // framework names the one that holds the most of the window. The song
    // page at 1.0 (760 x 470) on the right-hand one grows with the corner:
    // +76, +47 is 1.1. Near that display's right edge (x = 3000) it stops
    // where the window meets the edge: (3840 - 3000) / 760.
    const juce::Rectangle<int> left (0, 0, 1920, 1080), right (1920, 0, 1920, 1080);
    BrevantScalableEditor::primaryUserArea = [left] { return left; };
    BrevantScalableEditor::userAreaHolding = [left, right] (juce::Rectangle<int> r)
    {
        const auto onLeft = r.getIntersection (left), onRight = r.getIntersection (right);
        return onRight.getWidth() * onRight.getHeight() > onLeft.getWidth() * onLeft.getHeight() ? right : left;
    };

    struct Case { juce::Point<int> windowAt; int dx, dy; float scale; };
    const Case cases[] = {
        { { 2000, 100 }, 76, 47, 1.1f },
        { { 3000, 0 }, 100, 62, 840.0f / 760.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.windowAt.toString());
        window.setTopLeftPosition (c.windowAt);
        outer->setSize (760, 470);

        dragCorner (c.dx, c.dy);
        EXPECT_NEAR (outer->getScale(), c.scale, 2.0e-3);
        EXPECT_LE (outer->getScreenBounds().getRight(), 3840);
    }
}

TEST_F (CornerDrag, AHostsSizeInTheSameTurnAsTheNextMoveIsAppliedWholeAndCentred)
{
    // The song page at 1.25 (950 x 588) in a host that keeps its window at
    // that size and sizes the editor back to it right after a step, before
    // the drag's next move is handled (nothing runs in between). The next
    // move asks for no new size: past the drag's limit, or a pixel more
    // along the side that does not decide (the width decides -200, -150:
    // max (750 / 760, 437.5 / 470) = 0.98684). The page shows whole and
    // centred in the host's window: at 1.25 where the drag's scale does not
    // fit, else at the drag's scale ((950 - 750) / 2, (588 - 463.8) / 2).
    struct Case
    {
        const char* what;
        juce::Point<float> step, nextMove;
        float scale;
        juce::AffineTransform shown;
    };
    const Case cases[] = {
        { "past the drag's limit", { 700.0f, 700.0f }, { 800.0f, 800.0f }, 2.0f, juce::AffineTransform::scale (1.25f) },
        { "inward", { -200.0f, -150.0f }, { -200.0f, -151.0f }, 750.0f / 760.0f,
          juce::AffineTransform::scale (750.0f / 760.0f).translated (100.0f, 62.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reopenWithScale ("1.250");
        const auto kept = outer->getBounds();
        ASSERT_EQ (kept, juce::Rectangle<int> (0, 0, 950, 588));

        const auto at = centreOf (corner());
        mouse (at, {}, 700);
        mouse (at, left(), 20);
        mouse (at + c.step, left(), 30);
        ASSERT_NE (outer->getBounds(), kept);
        outer->setBoundsConstrained (kept);
        mouse (at + c.nextMove, left(), 30);
        mouse (at + c.nextMove, {}, 30);
        pointerAway();

        EXPECT_EQ (outer->getBounds(), kept);
        EXPECT_NEAR (outer->getScale(), c.scale, 1.0e-5);
        EXPECT_EQ (outer->getContentScale(), c.shown);
    }
}

TEST_F (CornerDrag, APageChangeEndsTheDragAtTheScaleItSet)
{
    // +20, +12 on the song page: max (780 / 760, 482 / 470) = 1.0263. Return
    // in the tempo field with the corner still held calculates and shows the
    // track page at that scale (760 x 612 at 1.0263 is 780 x 628); the rest
    // of the press moves nothing, and 1.026 is stored.
    auto& tempo = Access::tempoEditor (editor());
    click (tempo);
    ASSERT_EQ (focused(), &tempo);

    const auto at = centreOf (corner());
    mouse (at, {}, 700);
    mouse (at, left(), 20);
    mouse (at + juce::Point<float> (20.0f, 12.0f), left(), 30);
    ASSERT_NEAR (outer->getScale(), 780.0f / 760.0f, 1.0e-5);

    press (juce::KeyPress::returnKey);
    ASSERT_EQ (editor().getUiState(), UiState::trackPage);
    EXPECT_EQ (outer->getBounds(), juce::Rectangle<int> (0, 0, 780, 628));

    mouse (at + juce::Point<float> (120.0f, 112.0f), left(), 30);
    mouse (at + juce::Point<float> (120.0f, 112.0f), {}, 30);
    pointerAway();
    EXPECT_NEAR (outer->getScale(), 780.0f / 760.0f, 1.0e-5);
    EXPECT_EQ (outer->getBounds(), juce::Rectangle<int> (0, 0, 780, 628));
    outer->storeSettledScale();
    EXPECT_EQ (readBytes (scaleFile()), "1.026");
}

TEST_F (CornerDrag, APageChangeOnScreenFitsTheDisplayThatHoldsTheWindow)
{
    // A laptop's 1366 x 740 primary display with a 2560 x 1440 one to its
    // right, and a 2560 x 1440 primary with a 1280 x 720 one to its right.
    // The window on the right-hand display at the user's scale; CALCULATE
    // asks for the track page (760 x 612) at that scale, fitted to that
    // display (95 % of its width, 90 % of its height).
    struct Case
    {
        const char* what;
        juce::Rectangle<int> primary, other;
        std::string stored;
        juce::Point<int> dragTo;   // from the song page at the scale it opened with
        float scale;               // the user's scale after the drag
        juce::Rectangle<int> trackPage;
    };
    const Case cases[] = {
        // Opened at the primary's fit, min (1297.7 / 760, 666 / 470) = 1.417
        // (1077 x 666); dragged to 1.8 (1368 x 846) on the large display,
        // which holds the track page at 1.8 (1368 x 1102).
        { "a large second display", { 0, 0, 1366, 740 }, { 1366, 0, 2560, 1440 }, "1.800", { 291, 180 }, 1.8f, { 0, 0, 1368, 1102 } },
        // 1.5 (1140 x 705) is more than the small display holds for the
        // track page: min (1216 / 760, 648 / 612) = 1.0588, 805 x 648.
        { "a small second display", { 0, 0, 2560, 1440 }, { 2560, 0, 1280, 720 }, "1.500", { 0, 0 }, 1.5f, { 0, 0, 805, 648 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrevantScalableEditor::primaryUserArea = [c] { return c.primary; };
        BrevantScalableEditor::userAreaHolding = [c] (juce::Rectangle<int> r)
        {
            const auto onPrimary = r.getIntersection (c.primary), onOther = r.getIntersection (c.other);
            return onOther.getWidth() * onOther.getHeight() > onPrimary.getWidth() * onPrimary.getHeight() ? c.other : c.primary;
        };
        window.setTopLeftPosition (c.other.getPosition() + juce::Point<int> (40, 20));
        reopenWithScale (c.stored);
        if (c.dragTo != juce::Point<int>())
            dragCorner (c.dragTo.x, c.dragTo.y);
        ASSERT_NEAR (outer->getScale(), c.scale, 1.0e-3);

        if (editor().getUiState() != UiState::songPage)
            Access::clickBadge (editor());
        Access::clickCalculate (editor());
        ASSERT_EQ (editor().getUiState(), UiState::trackPage);
        EXPECT_EQ (outer->getBounds(), c.trackPage);
        EXPECT_NEAR (outer->getScale(), c.scale, 1.0e-3);
    }
}
