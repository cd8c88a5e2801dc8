#pragma once

// Helpers for the interface tests: rendering into images with the software
// renderer, pixel comparison, and mouse events a test can hand to a component.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace uitest
{
    inline juce::Image blankImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        auto image = blankImage (width, height);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    // Paints a component (and its children) at its current size.
    inline juce::Image renderComponent (juce::Component& component)
    {
        return render (component.getWidth(), component.getHeight(),
                       [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
    }

    inline juce::String hex (juce::Colour c)
    {
        return "0x" + juce::String::toHexString ((juce::int64) c.getARGB()).paddedLeft ('0', 8).toUpperCase();
    }

    // Every channel (alpha included) within tolerance.
    inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::uint32 expected, int tolerance = 0)
    {
        const juce::Colour e (expected);
        const int channels[4][2] = { { actual.getAlpha(), e.getAlpha() }, { actual.getRed(), e.getRed() },
                                     { actual.getGreen(), e.getGreen() }, { actual.getBlue(), e.getBlue() } };
        for (const auto& c : channels)
            if (std::abs (c[0] - c[1]) > tolerance)
                return ::testing::AssertionFailure() << hex (actual) << " is not " << hex (e) << " (tolerance " << tolerance << ")";
        return ::testing::AssertionSuccess();
    }

    inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::uint32 expected, int tolerance = 0)
    {
        auto result = colourNear (image.getPixelAt (x, y), expected, tolerance);
        if (! result)
            result << " at (" << x << ", " << y << ")";
        return result;
    }

    inline bool isTransparent (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getAlpha() == 0;
    }

    // True when every pixel of the image is fully transparent.
    inline bool isEmpty (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    // The smallest rectangle of a width × height grid holding every position
    // for which the predicate holds (empty when none does).
    inline juce::Rectangle<int> boundsWhere (int width, int height, const std::function<bool (int x, int y)>& predicate)
    {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (predicate (x, y))
                {
                    left = juce::jmin (left, x);
                    top = juce::jmin (top, y);
                    right = juce::jmax (right, x);
                    bottom = juce::jmax (bottom, y);
                }
        if (right < 0)
            return {};
        return { left, top, right - left + 1, bottom - top + 1 };
    }

    // The smallest rectangle holding every pixel for which the predicate holds
    // (empty when none does).
    inline juce::Rectangle<int> boundsOf (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
    {
        return boundsWhere (image.getWidth(), image.getHeight(),
                            [&] (int x, int y) { return predicate (image.getPixelAt (x, y)); });
    }

    // The smallest rectangle holding every pixel where two images of one size differ.
    inline juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b)
    {
        return boundsWhere (a.getWidth(), a.getHeight(),
                            [&] (int x, int y) { return a.getPixelAt (x, y) != b.getPixelAt (x, y); });
    }

    inline bool imagesEqual (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // A mouse event at a position of the component; wasDragged drives
    // mouseWasDraggedSinceMouseDown().
    inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, bool wasDragged = false,
                                     juce::Point<float> downPosition = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &component, &component, now, wasDragged ? downPosition : position, now, 1,
                                 wasDragged);
    }

    // The release of a press at downPosition. A press held longer than the
    // framework's 300 ms counts as "dragged" to it even without a move.
    inline juce::MouseEvent releaseAt (juce::Component& component, juce::Point<float> position,
                                       juce::Point<float> downPosition, bool heldLong = false)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto down = heldLong ? now - juce::RelativeTime::milliseconds (500) : now;
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &component, &component, now, downPosition, down, 1,
                                 heldLong || downPosition != position);
    }
}
