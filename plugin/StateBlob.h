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

    // The most '<' a state's text may hold. A state of ours opens one element per
    // parameter and the root. JUCE's XML reader, the tree conversion and the
    // destructors all recurse once per nested element, so a text nesting tens of
    // thousands of elements would exhaust the thread's stack; every nested element
    // starts with its own '<', which bounds the depth.
    inline constexpr int maxMarkupOpenings = 512;

    // The state tree held by a blob, or an invalid tree when
    // - the blob is malformed (see readText);
    // - its text holds markup that JUCE 7's XML reader mishandles and that no
    //   state the framework writes contains: more than maxMarkupOpenings '<', a
    //   document type declaration, "&<", or a hexadecimal character reference
    //   cut off by the end of the text (the reader would read past the end of
    //   its string);
    // - it yields no XML element;
    // - an element carries the same attribute twice (the tree would read the
    //   first and save the last);
    // - a text the processor takes from the tree ("mixplanRawText",
    //   "activeTrackType") is not valid text once its character references are
    //   decoded.
    juce::ValueTree readTree (const void* data, int sizeInBytes);

    // True when the text, as JUCE stores it, is well-formed UTF-8. XML character
    // references can put any 32-bit value into a juce::String (surrogates, values
    // above U+10FFFF), which the byte check of the blob cannot see.
    bool isValidText (const juce::String& text);
}
