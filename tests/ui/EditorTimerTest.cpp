/*
 * Drives the main editor by hand to check what changes on a timer tick and what a mouse swipe
 * does. The tests call timerCallback, mouseDown and mouseUp directly, so each step happens exactly
 * when a test asks for it, and they read the result back through the editor's getters and Access.
 * The key text and the swipe both depend on the page shown, so those tests first move the editor
 * between its song, track and module pages.
 */
#include "EditorTestSupport.h"

#include "support/GeneratedReport.h"

namespace
{
    // Builds the event for a press or a release on c: position is where the pointer is now, downAt
    // where the button went down. A press therefore passes the same point twice, and a release
    // passes the two ends of the swipe.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, 1, true);
    }

    // The label's text when there is no key to name. It is not ASCII, so it goes through fromUTF8
    // instead of a plain literal.
    const juce::String enDash = juce::String::fromUTF8 ("\xe2\x80\x93");
}

TEST_F (EditorTest, FlashFadesByASixthOfItsStartEveryTick)
{
    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor e (p);

    Access::setFlashLevel (e, 0.6f);
    const float fromModulePage[] = { 0.54f, 0.48f, 0.42f, 0.36f, 0.30f, 0.24f, 0.18f, 0.12f, 0.06f };
    // A tick takes off a fixed 0.06 whatever the start: 0.6 falls to 0.54 here, and 0.2 falls to
    // 0.14 further down.
    for (float expected : fromModulePage)
    {
        e.timerCallback();
        EXPECT_NEAR (e.getFlashLevel(), expected, 1.0e-6f);
    }
    e.timerCallback(); // the 10th: a residue below the threshold
    EXPECT_GT (e.getFlashLevel(), 0.0f);
    EXPECT_LT (e.getFlashLevel(), 0.001f);
    // The 11th tick turns the rounding residue into exactly 0, so this check needs no tolerance.
    e.timerCallback();
    EXPECT_EQ (e.getFlashLevel(), 0.0f);

    Access::setFlashLevel (e, 0.2f);
    const float fromTrackPage[] = { 0.14f, 0.08f, 0.02f };
    for (float expected : fromTrackPage)
    {
        e.timerCallback();
        EXPECT_NEAR (e.getFlashLevel(), expected, 1.0e-6f);
    }
    // 0.02 less 0.06 would be negative; the level stops at 0 instead and stays there on the next
    // tick.
    e.timerCallback();
    EXPECT_EQ (e.getFlashLevel(), 0.0f);
    e.timerCallback();
    EXPECT_EQ (e.getFlashLevel(), 0.0f);
}

TEST_F (EditorTest, KeyTextFollowsTheKeyFinderOnTheSongPage)
{
    struct KeyCase { bool signal; int blocks; int key; juce::String text; };
    // A key is named only with a signal, at least 54 blocks and a key other than -1. Minor keys
    // sit 12 above the major ones: 21 - 12 = 9, and 9 is A Major below.
    const KeyCase cases[] = {
        { false, 0, -1, enDash },
        { false, 60, 21, enDash },      // no signal wins
        { true, 0, -1, "Analyzing..." },
        { true, 53, 21, "Analyzing..." },
        { true, 54, 21, "A Minor" },
        { true, 54, 0, "C Major" },
        { true, 54, 13, "C# Minor" },
        { true, 54, -1, enDash },
    };

    BrevantPluginAudioProcessor p;
    BrevantPluginAudioProcessorEditor e (p);
    EXPECT_EQ (Access::keyResultLabel (e).getText(), enDash);
    EXPECT_EQ (Access::keyHintLabel (e).getText(), "Don't know the key? Play your chorus on bass or vocal.");

    auto& finder = p.keyFinder;
    for (const auto& c : cases)
    {
        finder.hasSignal = c.signal;
        finder.blockCount = c.blocks;
        finder.detectedKey = c.key;
        e.timerCallback();
        EXPECT_EQ (Access::keyResultLabel (e).getText(), c.text) << c.blocks << " " << c.key;
    }

    // Other pages leave the text alone; the song page catches up at its next tick.
    finder.hasSignal = true;
    finder.blockCount = 60;
    finder.detectedKey = 9;
    // The last row of the table left the dash on the label, so an update made away from the song
    // page would show up as a changed text.
    e.onCalculateClicked();
    ASSERT_EQ (e.getUiState(), UiState::trackPage);
    e.timerCallback();
    EXPECT_EQ (Access::keyResultLabel (e).getText(), enDash);
    Access::clickBadge (e);
    EXPECT_EQ (Access::keyResultLabel (e).getText(), enDash);
    e.timerCallback();
    EXPECT_EQ (Access::keyResultLabel (e).getText(), "A Major");
}

TEST_F (EditorTest, ASwipeToTheRightLeavesTheModulePage)
{
    struct SwipeCase { juce::Point<float> from, to; bool back; };
    // The release must lie more than 80 to the right of the press: 181 - 100 = 81 is enough. With
    // that 81, a vertical move of 39 still counts and 40 does not.
    const SwipeCase cases[] = {
        { { 100, 100 }, { 181, 139 }, true },
        { { 100, 100 }, { 180, 100 }, false }, // exactly 80 is not enough
        { { 100, 100 }, { 181, 140 }, false }, // too steep
        { { 100, 100 }, { 19, 100 }, false },  // to the left
        { { 5, 150 }, { 95, 150 }, true },
    };

    BrevantPluginAudioProcessor p;
    p.setLastMixplanData (generatedReport(), {});
    BrevantPluginAudioProcessorEditor e (p);

    for (const auto& c : cases)
    {
        Access::chooseOnMap (e, "Kick");
        ASSERT_EQ (e.getUiState(), UiState::modulePage);
        // Cleared so that the 0.2 expected below can only come from the swipe, not from opening
        // the module page.
        Access::setFlashLevel (e, 0.0f);
        e.mouseDown (mouseAt (e, c.from, c.from));
        e.mouseUp (mouseAt (e, c.to, c.from));
        EXPECT_EQ (e.getUiState(), c.back ? UiState::trackPage : UiState::modulePage) << c.to.x << "," << c.to.y;
        if (c.back)
        {
            EXPECT_FLOAT_EQ (e.getFlashLevel(), 0.2f);
        }
        // A rejected swipe leaves the editor on the module page; Back takes it to the track page
        // before the next case.
        Access::clickBack (e);
    }

    // A release with no press on the editor (it went to a child), and a
    // second release after a completed swipe, do nothing.
    Access::chooseOnMap (e, "Kick");
    // The event itself describes a long enough drag, 81 to the right, so it is the missing
    // mouseDown that keeps the page.
    e.mouseUp (mouseAt (e, { 181, 100 }, { 100, 100 }));
    EXPECT_EQ (e.getUiState(), UiState::modulePage);
    e.mouseDown (mouseAt (e, { 100, 100 }, { 100, 100 }));
    e.mouseUp (mouseAt (e, { 181, 100 }, { 100, 100 }));
    Access::chooseOnMap (e, "Kick");
    e.mouseUp (mouseAt (e, { 181, 100 }, { 100, 100 }));
    EXPECT_EQ (e.getUiState(), UiState::modulePage);

    // The same swipe on the song page or the track page does nothing.
    Access::clickBack (e);
    e.mouseDown (mouseAt (e, { 100, 100 }, { 100, 100 }));
    e.mouseUp (mouseAt (e, { 181, 100 }, { 100, 100 }));
    EXPECT_EQ (e.getUiState(), UiState::trackPage);
    Access::clickBadge (e);
    e.mouseDown (mouseAt (e, { 100, 100 }, { 100, 100 }));
    e.mouseUp (mouseAt (e, { 181, 100 }, { 100, 100 }));
    EXPECT_EQ (e.getUiState(), UiState::songPage);
}
