#pragma once

// "ui_scale.txt": the editor's scale factor, shared by every instance and kept
// between runs of the host. One decimal number with three decimals ("1.250"),
// no line ending; a reader trims, so a trailing line feed is accepted too.
// Message thread only.

#include <juce_core/juce_core.h>

namespace UiScaleFile
{
    constexpr float minimumScale = 0.7f;
    constexpr float maximumScale = 2.0f;

    // A scale file is a handful of characters; anything longer is not one.
    constexpr size_t maxBytes = 48;

    // The file, next to "last-song.xml"; an empty juce::File when the home
    // folder is unusable.
    juce::File location();

    // The scale a file's text stands for: the trimmed text's leading decimal
    // number, limited to 0.7..2.0 when it is above 0; 1.0 for anything else
    // (nothing readable, zero, negative, not a number).
    float scaleFromText (const juce::String& text);

    // The stored scale: 1.0 when the file is missing, a folder, too long or
    // not valid UTF-8, else scaleFromText of its content.
    float read (const juce::File& file);

    // Replaces the file's content with the scale with three decimals, creating
    // the folder when it is missing. Failures are ignored (false).
    bool write (const juce::File& file, float scale);
}
