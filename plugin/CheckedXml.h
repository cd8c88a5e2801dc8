#pragma once

// Parses XML text from outside the plug-in (saved states, the files the editor
// keeps) with JUCE's XML reader, after refusing the markup that reader cannot
// be trusted with. JUCE 7's reader reads past the end of its string on a
// hexadecimal character reference cut off by the end of the text, parses some
// entities again out of their own strings where the same happens, loops for
// ever on a processing instruction followed by text inside an element, and
// recurses once per nested element. None of that markup occurs in a document
// the framework writes.
//
// Threads: free of shared state; never on the audio thread (it allocates).

#include <juce_core/juce_core.h>

#include <memory>

namespace CheckedXml
{
    // The most '<' a text may hold. Every nested element starts with its own '<',
    // so this bounds the reader's recursion (and that of the tree conversion and
    // the destructors after it) far below what a thread's stack holds. A saved
    // state opens one element per parameter and the root.
    inline constexpr int maxMarkupOpenings = 512;

    // True when the text holds markup the reader mishandles: more than
    // maxMarkupOpenings '<', a document type declaration, "&<", a processing
    // instruction after the first element's start, or a hexadecimal character
    // reference cut off by the end of the text.
    bool holdsMarkupTheReaderMishandles (const juce::String& text);

    // The document element of the text, or null when the text holds markup the
    // reader mishandles or does not parse. Check the text's bytes as UTF-8 before
    // building the juce::String (see CheckedText).
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
}
