#include "ui/GainReductionMeter.h"

#include "RepaintRecorder.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using uitest::pixelIs;

    struct Meter
    {
        GainReductionMeter meter;
        float source = 0.0f;

        Meter()
        {
            meter.stopTimer(); // the test drives the ticks
            meter.valueSource = [this] { return source; };
        }

        void ticks (int n)
        {
            for (int i = 0; i < n; ++i)
                meter.timerCallback();
        }
    };

    TEST (GainReductionMeterBallistics, TicksAtThirtyThreeMilliseconds)
    {
        GainReductionMeter meter;
        EXPECT_TRUE (meter.isTimerRunning());
        EXPECT_EQ (meter.getTimerInterval(), 33);
        EXPECT_EQ (meter.value, 0.0f);
        EXPECT_EQ (meter.velocity, 0.0f);
        EXPECT_FALSE (meter.horizontal);
    }

    TEST (GainReductionMeterBallistics, RiseToSixOvershootsAndRings)
    {
        Meter m;
        m.source = 6.0f;
        const float expected[] = { 1.512f, 3.732f, 5.901f, 7.488f, 8.256f, 8.240f, 7.664f, 6.830f, 6.020f, 5.432f, 5.152f, 5.164f };
        for (size_t i = 0; i < std::size (expected); ++i)
        {
            m.ticks (1);
            EXPECT_NEAR (m.meter.value, expected[i], 2.0e-3f) << "tick " << i + 1;
        }

        Meter ringing;
        ringing.source = 6.0f;
        for (int tick = 1; tick <= 60; ++tick)
        {
            ringing.ticks (1);
            if (tick >= 9 && tick <= 20)
            {
                EXPECT_GE (ringing.meter.value, 5.15f) << "tick " << tick;
                EXPECT_LE (ringing.meter.value, 6.32f) << "tick " << tick;
            }
            if (tick >= 25)
            {
                EXPECT_NEAR (ringing.meter.value, 6.0f, 0.1f) << "tick " << tick;
            }
        }
    }

    TEST (GainReductionMeterBallistics, FallStopsAtZeroButKeepsItsSpeed)
    {
        Meter m;
        m.meter.value = 6.0f; // settled
        m.source = 0.0f;
        const float expected[] = { 4.488f, 2.268f, 0.099f, 0.0f, 0.0f };
        m.ticks (1);
        EXPECT_NEAR (m.meter.value, expected[0], 2.0e-3f);
        m.ticks (1);
        EXPECT_NEAR (m.meter.value, expected[1], 2.0e-3f);
        m.ticks (1);
        EXPECT_NEAR (m.meter.value, expected[2], 2.0e-3f);
        m.ticks (1);
        EXPECT_EQ (m.meter.value, 0.0f);
        EXPECT_NEAR (m.meter.velocity, -1.587f, 2.0e-3f);

        // The speed is not reset at the floor: back to 6 the next tick gives
        // (2.1 - 1.587) × 0.72.
        m.source = 6.0f;
        m.ticks (1);
        EXPECT_NEAR (m.meter.value, 0.369f, 2.0e-3f);
    }

    TEST (GainReductionMeterBallistics, SourceValuesAreClampedAndNonFiniteCountsAsZero)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const struct { float source; float settlesAt; } table[] = {
            { 20.0f, 12.0f },
            { 12.0f, 12.0f },
            { -3.0f, 0.0f },
            { std::numeric_limits<float>::quiet_NaN(), 0.0f },
            { inf, 0.0f },
            { -inf, 0.0f },
        };
        for (const auto& row : table)
        {
            Meter m;
            m.meter.value = 6.0f;
            m.source = row.source;
            m.ticks (200);
            EXPECT_TRUE (std::isfinite (m.meter.value) && std::isfinite (m.meter.velocity)) << row.source;
            EXPECT_NEAR (m.meter.value, row.settlesAt, 1.0e-3f) << row.source;

            // And it still follows a good value afterwards.
            m.source = 3.0f;
            m.ticks (200);
            EXPECT_NEAR (m.meter.value, 3.0f, 1.0e-3f) << row.source;
        }

        GainReductionMeter noSource;
        noSource.stopTimer();
        noSource.value = 6.0f;
        for (int i = 0; i < 20; ++i)
            noSource.timerCallback();
        EXPECT_EQ (noSource.value, 0.0f);
    }

    juce::Image paintMeter (bool horizontal, float value, int width, int height)
    {
        GainReductionMeter meter;
        meter.stopTimer();
        meter.horizontal = horizontal;
        meter.value = value;
        meter.setSize (width, height);
        return uitest::renderComponent (meter);
    }

    TEST (GainReductionMeterPaint, VerticalColourByValue)
    {
        const struct { float value; juce::uint32 colour; } table[] = {
            { 1.51f, 0xff26e622 }, { 2.99f, 0xff26e622 }, { 3.0f, 0xfff2cd0c }, { 5.99f, 0xfff2cd0c },
            { 6.0f, 0xfff2280c },  { 8.26f, 0xfff2280c }, { 20.0f, 0xfff2280c },
        };
        for (const auto& row : table)
        {
            EXPECT_EQ (GainReductionMeter::verticalColourFor (row.value).getARGB(), row.colour) << row.value;
            // 34 × 102: the bar grows from the bottom; at 1.51 dB it is 12.8 high.
            EXPECT_TRUE (pixelIs (paintMeter (false, row.value, 34, 102), 17, 96, row.colour)) << row.value;
        }
    }

    TEST (GainReductionMeterPaint, VerticalBarHeightFieldAndFrame)
    {
        const auto half = paintMeter (false, 6.0f, 34, 102); // bar top at 51
        EXPECT_TRUE (pixelIs (half, 17, 53, 0xfff2280c));
        EXPECT_TRUE (pixelIs (half, 17, 48, 0xffffffff));
        EXPECT_TRUE (pixelIs (half, 0, 30, 0xff000000));
        EXPECT_TRUE (pixelIs (half, 17, 0, 0xff000000));

        const auto over = paintMeter (false, 14.0f, 34, 102); // at most the meter's height
        EXPECT_TRUE (pixelIs (over, 17, 3, 0xfff2280c));
        EXPECT_TRUE (pixelIs (over, 17, 0, 0xff000000));

        const auto empty = paintMeter (false, 0.0f, 34, 102);
        EXPECT_TRUE (pixelIs (empty, 17, 96, 0xffffffff));
    }

    TEST (GainReductionMeterPaint, HorizontalBarIsAlwaysYellowAndCutAtTheEdge)
    {
        for (const float value : { 1.0f, 4.0f, 6.0f, 8.0f })
        {
            const auto image = paintMeter (true, value, 144, 42);
            const int barEnd = (int) (value / 12.0f * 144.0f);
            EXPECT_TRUE (pixelIs (image, barEnd - 3, 21, 0xffffc925)) << value;
            EXPECT_TRUE (pixelIs (image, barEnd + 3, 21, 0xffffffff)) << value;
        }
        const auto six = paintMeter (true, 6.0f, 144, 42);
        EXPECT_TRUE (pixelIs (six, 70, 21, 0xffffc925));
        EXPECT_TRUE (pixelIs (six, 100, 21, 0xffffffff));

        const auto over = paintMeter (true, 13.0f, 144, 42);
        EXPECT_TRUE (pixelIs (over, 139, 21, 0xffffc925));
        EXPECT_TRUE (pixelIs (over, 143, 21, 0xff000000));
    }

    TEST (GainReductionMeterPaint, EmptyMeterPaintsNothing)
    {
        GainReductionMeter meter;
        meter.stopTimer();
        meter.value = 6.0f;
        auto image = uitest::blankImage (10, 10);
        juce::Graphics g (image);
        meter.paint (g);
        EXPECT_TRUE (uitest::isEmpty (image));
    }

    // One tick from a bar drawn at `from` (and at rest there) toward `target`:
    // the bar moves to from + (target - from) × 0.35 × 0.72. It repaints when
    // its end moves by a whole pixel of the screen, when its colour changes,
    // or when it stops short of the drawn one.
    TEST (GainReductionMeterRepaint, OnlyWhenTheDrawnBarChanges)
    {
        const struct
        {
            const char* what;
            bool horizontal;
            int width, height;
            float scale;  // of the editor around the meter
            float from, target;
            bool repaints;
        } table[] = {
            // 42 high, 3.5 px per dB: 0.252 × 1.0 dB is 0.882 px, × 1.2 dB 1.058 px.
            { "vertical, under a pixel", false, 20, 42, 1.0f, 0.0f, 1.0f, false },
            { "vertical, a pixel", false, 20, 42, 1.0f, 0.0f, 1.2f, true },
            // 120 wide, 10 px per dB: 0.252 × 0.39 dB is 0.983 px, × 0.4 dB 1.008 px.
            { "horizontal, under a pixel", true, 120, 20, 1.0f, 0.0f, 0.39f, false },
            { "horizontal, a pixel", true, 120, 20, 1.0f, 0.0f, 0.4f, true },
            // At 2x a unit is two pixels: 0.252 × 0.19 dB is 0.958 px, × 0.2 dB 1.008 px.
            { "horizontal at 2x, under a pixel", true, 120, 20, 2.0f, 0.0f, 0.19f, false },
            { "horizontal at 2x, a pixel", true, 120, 20, 2.0f, 0.0f, 0.2f, true },
            // 2.9 to 3.026 dB: 0.44 px, but green turns yellow.
            { "vertical, colour changes", false, 20, 42, 1.0f, 2.9f, 3.4f, true },
            // The same move on a 60 wide horizontal bar, 5 px per dB: 0.63 px.
            { "horizontal, no colour to change", true, 60, 20, 1.0f, 2.9f, 3.4f, false },
            // Nothing moves.
            { "at rest at 0", false, 20, 42, 1.0f, 0.0f, 0.0f, false },
            { "at rest at 6 dB", true, 120, 20, 1.0f, 6.0f, 6.0f, false },
            // Full scale is 12 dB: a move above it draws the same full bar.
            { "beyond full scale", false, 20, 42, 1.0f, 14.0f, 20.0f, false },
        };

        for (const auto& row : table)
        {
            juce::Component editor;
            editor.setSize (400, 400);
            editor.setTransform (juce::AffineTransform::scale (row.scale));
            GainReductionMeter meter;
            meter.stopTimer();
            meter.horizontal = row.horizontal;
            meter.setBounds (10, 10, row.width, row.height);
            editor.addAndMakeVisible (meter);

            meter.value = row.from;
            uitest::renderComponent (meter); // the bar on screen is the one at `from`
            ASSERT_EQ (meter.getDrawnValue(), row.from) << row.what;

            float target = row.target;
            meter.valueSource = [&target] { return target; };
            RepaintRecorder recorder (meter);
            meter.timerCallback();

            EXPECT_NEAR (meter.value, row.from + (juce::jmin (row.target, 12.0f) - row.from) * 0.252f, 1.0e-5f) << row.what;
            EXPECT_EQ (recorder.areas().size(), row.repaints ? 1u : 0u) << row.what;
            if (row.repaints)
            {
                EXPECT_EQ (recorder.areas().front(), meter.getLocalBounds()) << row.what;
                EXPECT_EQ (meter.getDrawnValue(), meter.value) << row.what;
            }
        }
    }

    // A bar that comes to rest less than a pixel from the drawn one is drawn
    // once more, so the picture left on screen is the exact value.
    TEST (GainReductionMeterRepaint, ABarAtRestIsDrawnExactly)
    {
        GainReductionMeter meter;
        meter.stopTimer();
        meter.setSize (20, 42);
        meter.setVisible (true);
        uitest::renderComponent (meter); // drawn at 0

        meter.value = 0.1f; // 0.35 px, already reached: no speed left
        meter.velocity = 0.0f;
        meter.valueSource = [] { return 0.1f; };
        RepaintRecorder recorder (meter);
        meter.timerCallback();
        EXPECT_EQ (meter.value, 0.1f);
        EXPECT_EQ (recorder.areas().size(), 1u);

        recorder.clear();
        for (int i = 0; i < 60; ++i)
            meter.timerCallback();
        EXPECT_TRUE (recorder.areas().empty());
    }

    // The meter fills every pixel of its bounds, so what lies behind it is
    // never drawn for its repaints; at any scale the picture is the one of a
    // meter that lets its background be drawn first.
    TEST (GainReductionMeterPaint, OpaqueAndTheSamePictureAtAnyScale)
    {
        for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
        {
            juce::Image pictures[2];
            for (const bool opaque : { true, false })
            {
                struct Background : juce::Component
                {
                    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e40af)); }
                } background;
                background.setSize (60, 80);
                GainReductionMeter meter;
                meter.stopTimer();
                meter.value = 4.3f;
                meter.setBounds (7, 9, 21, 43);
                background.addAndMakeVisible (meter);
                EXPECT_TRUE (meter.isOpaque());
                meter.setOpaque (opaque);

                auto& image = pictures[opaque ? 0 : 1];
                image = uitest::blankImage (juce::roundToInt (60 * scale), juce::roundToInt (80 * scale));
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                background.paintEntireComponent (g, true);
            }

            for (int y = 0; y < pictures[0].getHeight(); ++y)
                for (int x = 0; x < pictures[0].getWidth(); ++x)
                    ASSERT_EQ (pictures[0].getPixelAt (x, y).getARGB(), pictures[1].getPixelAt (x, y).getARGB())
                        << "scale " << scale << " at " << x << ", " << y;
        }
    }
}
