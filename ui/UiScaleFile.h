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

    // A scale file is a handful of characters, but a person may have padded it
    // with blank lines or a comment after the number; a file larger than this
    // is not one.
    constexpr size_t maxBytes = 8192;

    // The file, next to "last-song.xml"; an empty juce::File when the home
    // folder is unusable.
    juce::File location();

    // The scale a file's text stands for, from the text's leading decimal
    // number after any blanks: an optional sign, then digits with at most one
    // point among them ("1.25", "+1.25", ".5", "2."); whatever follows it is ignored
    // ("1.25abc" is 1.25, "1,5" is 1). Above 0 it is limited to 0.7..2.0; zero,
    // a negative number and text that does not start with a number give 1.0,
    // and so do "inf", "nan" and "infinity" in any case and with any sign. An
    // exponent is not part of the number: "1.2e0" is 1.2 and "5e-1" is 5, so 2.0.
    float scaleFromText (const juce::String& text);

    // The stored scale: 1.0 when the file is missing, not a regular file, larger
    // than maxBytes or not valid UTF-8, else scaleFromText of its content (a
    // leading byte-order mark left out).
    float read (const juce::File& file);

    // Replaces the file's content with the scale with three decimals, creating
    // the folder when it is missing, in one attempt that never waits (see
    // SmallFileWriter). Returns false on any failure, which callers ignore.
    bool write (const juce::File& file, float scale);
}
