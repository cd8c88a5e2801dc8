#pragma once

// Reads the processor's saved state back from the framework's binary XML
// layout: the magic "VC2!", a 32-bit little-endian text length, the XML text in
// UTF-8 and a zero byte. A blob comes from a project file, which may be damaged
// or crafted, so every byte is checked before JUCE's string and XML functions
// walk any of it.
//
// Threads: free of shared state; runs on whichever thread the host restores on.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace StateBlob
{
    // The blob's text, or false when the blob is malformed: shorter than 9 bytes,
    // another magic, a length field of 0 or less (as a signed 32-bit value), or text
    // that is not well-formed UTF-8. A length larger than the data is cut to the
    // data, and the text ends at the first zero byte. Reads nothing outside
    // [data, data + sizeInBytes).
    bool readText (const void* data, int sizeInBytes, juce::String& text);

    // The state tree held by a blob, or an invalid tree when
    // - the blob is malformed (see readText);
    // - its text holds markup that JUCE's XML reader mishandles and that no
    //   state the framework writes contains, or yields no XML element (see
    //   CheckedXml::parse);
    // - an element carries the same attribute twice (the tree would read the
    //   first and save the last);
    // - a text the processor takes from the tree ("mixplanRawText",
    //   "activeTrackType") is not valid text once its character references are
    //   decoded.
    // In a valid tree every property that the processor or the parameter tree
    // reads as a number holds the number its text reads as (CheckedNumber,
    // exponents allowed): the song's tempo and the master equaliser points as
    // doubles, the tuning and key root as ints (saturated), the key's mode as a
    // bool (a non-zero number, "true" or "yes"), and "value" of each child of
    // the root as a double. A text that reads as not-a-number removes the
    // property (its default applies), except the tempo, which becomes infinity
    // (not finite either way). Every other property keeps its text.
    juce::ValueTree readTree (const void* data, int sizeInBytes);

    // True when the text, as JUCE stores it, is well-formed UTF-8. XML character
    // references can put any 32-bit value into a juce::String (surrogates, values
    // above U+10FFFF), which the byte check of the blob cannot see.
    bool isValidText (const juce::String& text);
}
