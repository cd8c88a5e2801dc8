#include "ui/GainReductionMeter.h"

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
}
