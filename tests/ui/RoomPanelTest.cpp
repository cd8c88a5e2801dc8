// The room panel: one white label that tells the user how to use the track.

#include "plugin/PluginProcessor.h"
#include "ui/RoomControlsComponent.h"
#include "PanelTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct RoomPanel
{
    RoomPanel() : panel (processor, processor.roomDefs[0]) {}

    // Members are built in declaration order, so the processor has to stay above the panel, whose
    // constructor takes it and an entry of its roomDefs. Destruction runs in reverse, so the panel
    // goes first.
    BrevantPluginAudioProcessor processor;
    RoomControlsComponent panel;
};
} // namespace

TEST (RoomPanel, LabelTextAndLook)
{
    RoomPanel r;
    const char* expected =
        "This is a send/return reverb channel.\n\n"
        "Set this track to 100% wet and blend the desired amount into your mix by adjusting the return fader in your DAW.\n\n"
        "For best results, consider using a room tone removal plugin on your dry tracks before processing. "
        "This ensures the mixplan's computed reverb values are heard as accurately as possible, without unwanted "
        "room ambience from the original recording.";

    const auto text = r.panel.infoLabel.getText();
    EXPECT_EQ (text.toStdString(), std::string (expected));
    // The whole set of flags is compared, so an extra alignment bit beside top and left would fail
    // too.
    EXPECT_EQ (r.panel.infoLabel.getJustificationType().getFlags(), juce::Justification::topLeft);
    EXPECT_FLOAT_EQ (r.panel.infoLabel.getMinimumHorizontalScale(), 0.5f);
    EXPECT_EQ (r.panel.infoLabel.findColour (juce::Label::textColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_TRUE (r.panel.infoLabel.isVisible());
    EXPECT_EQ (r.panel.infoLabel.getParentComponent(), &r.panel);
}

TEST (RoomPanel, LabelTakesTheBoundsLessTen)
{
    // Each side loses 10 and a negative size is held at 0: 720 x 530 leaves 700 x 510, while 25 x
    // 8 leaves 5 wide and, from 8 - 20 = -12, 0 high. The corner stays at 10, 10 even when there
    // is no room.
    struct Case { int w, h; juce::Rectangle<int> label; };
    for (auto c : { Case { 720, 530, { 10, 10, 700, 510 } }, Case { 15, 15, { 10, 10, 0, 0 } },
                    Case { 25, 8, { 10, 10, 5, 0 } } })
    {
        RoomPanel r;
        r.panel.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (r.panel.infoLabel.getBounds(), c.label) << c.w << "x" << c.h;
    }
}

TEST (RoomPanel, PaintsOnlyItsWhiteHaloedText)
{
    RoomPanel r;
    r.panel.setBounds (0, 0, 720, 530);
    const auto image = PanelTest::render (r.panel);

    // Outside the label nothing is painted: the page shows through.
    for (auto pt : { juce::Point<int> (5, 5), juce::Point<int> (715, 525), juce::Point<int> (5, 300) })
        EXPECT_EQ (PanelTest::argb (image, pt.x, pt.y), 0u);

    // The text starts at the top left: white glyph pixels with a dark halo in
    // the first line, nothing in the label's lower part.
    int white = 0, dark = 0;
    // Partly blended glyph edges fall in neither count: white must be exact and opaque, dark
    // nearly opaque and below 0.2 brightness.
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 360; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() == 0xff && c.getRed() == 0xff && c.getGreen() == 0xff && c.getBlue() == 0xff)
                ++white;
            else if (c.getAlpha() > 0xc0 && c.getBrightness() < 0.2f)
                ++dark;
        }
    EXPECT_GT (white, 50);
    EXPECT_GT (dark, 50);

    // The label ends at y = 520, so these are its last 40 rows, sampled at every third column.
    // ASSERT ends the test at the first painted pixel instead of reporting thousands.
    for (int y = 480; y < 520; ++y)
        for (int x = 10; x < 710; x += 3)
            ASSERT_EQ (PanelTest::argb (image, x, y), 0u) << x << "," << y;
}
