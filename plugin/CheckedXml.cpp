#include "plugin/CheckedXml.h"

#include <string_view>

namespace CheckedXml
{
    namespace
    {
        bool isHexDigit (char c) noexcept
        {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }
    }

    bool holdsMarkupTheReaderMishandles (const juce::String& text)
    {
        const auto* s = text.toRawUTF8();
        const auto n = text.getNumBytesAsUTF8();

        // Too many elements to nest safely.
        int openings = 0;
        for (size_t i = 0; i < n; ++i)
            if (s[i] == '<' && ++openings > maxMarkupOpenings)
                return true;

        const std::string_view view (s, n);

        // The reader parses an entity whose name starts with '<', and the entity
        // texts of a document type declaration, once more as markup out of their
        // own strings, where the last case below runs past those strings' ends.
        if (view.find ("&<") != std::string_view::npos || view.find ("<!DOCTYPE") != std::string_view::npos)
            return true;

        // A processing instruction inside an element: when text follows it, the
        // reader skips it, steps back to it and skips it again, without end. Only
        // the declaration before the first element may use one.
        for (size_t i = 0; i + 1 < n; ++i)
        {
            if (s[i] == '<' && s[i + 1] != '?' && s[i + 1] != '!')
            {
                if (view.find ("<?", i) != std::string_view::npos)
                    return true;
                break;
            }
        }

        // A hexadecimal character reference cut off by the end of the text: after
        // at most eight digits the reader skips the character that stopped them,
        // and when that is the terminator it goes on reading past it.
        size_t digitsStart = n;
        while (digitsStart > 0 && n - digitsStart <= 8 && isHexDigit (s[digitsStart - 1]))
            --digitsStart;
        return n - digitsStart <= 8 && digitsStart >= 3
            && (s[digitsStart - 1] == 'x' || s[digitsStart - 1] == 'X')
            && s[digitsStart - 2] == '#' && s[digitsStart - 3] == '&';
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        if (text.isEmpty() || holdsMarkupTheReaderMishandles (text))
            return nullptr;

        return juce::XmlDocument (text).getDocumentElement();
    }
}
