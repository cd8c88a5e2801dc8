#include "plugin/StateBlob.h"

#include "plugin/CheckedText.h"

#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace StateBlob
{
    namespace
    {
        constexpr unsigned char magic[4] = { 'V', 'C', '2', '!' };
        constexpr int headerSize = 8;

        std::int32_t readLittleEndianInt32 (const unsigned char* bytes) noexcept
        {
            const auto value = (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8)
                             | ((std::uint32_t) bytes[2] << 16) | ((std::uint32_t) bytes[3] << 24);
            std::int32_t signedValue;
            std::memcpy (&signedValue, &value, sizeof (signedValue));
            return signedValue;
        }

        bool isHexDigit (char c) noexcept
        {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }

        // Markup that JUCE's XML reader cannot be trusted with; none of it occurs in
        // a state the framework writes.
        bool holdsMarkupTheReaderMishandles (const juce::String& text)
        {
            const auto* s = text.toRawUTF8();
            const auto n = text.getNumBytesAsUTF8();

            // Too many elements to nest safely (see maxMarkupOpenings).
            int openings = 0;
            for (size_t i = 0; i < n; ++i)
                if (s[i] == '<' && ++openings > maxMarkupOpenings)
                    return true;

            const std::string_view view (s, n);

            // The reader parses an entity whose name starts with '<', and the entity
            // texts of a document type declaration, once more as markup out of their
            // own strings, where the case below runs past those strings' ends.
            if (view.find ("&<") != std::string_view::npos || view.find ("<!DOCTYPE") != std::string_view::npos)
                return true;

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

        bool anyNodeRepeatsAProperty (const juce::ValueTree& root)
        {
            std::vector<juce::ValueTree> pending { root };
            std::unordered_set<const void*> names;

            while (! pending.empty())
            {
                const auto node = pending.back();
                pending.pop_back();

                // Identifiers are pooled: one name, one address.
                names.clear();
                for (int i = 0; i < node.getNumProperties(); ++i)
                    if (! names.insert (node.getPropertyName (i).getCharPointer().getAddress()).second)
                        return true;

                for (const auto& child : node)
                    pending.push_back (child);
            }

            return false;
        }
    }

    bool readText (const void* data, int sizeInBytes, juce::String& text)
    {
        if (data == nullptr || sizeInBytes <= headerSize)
            return false;

        const auto* bytes = static_cast<const unsigned char*> (data);
        if (std::memcmp (bytes, magic, sizeof (magic)) != 0)
            return false;

        const auto length = readLittleEndianInt32 (bytes + 4);
        if (length <= 0)
            return false;

        const auto* start = bytes + headerSize;
        auto numBytes = (size_t) juce::jmin (sizeInBytes - headerSize, (int) length);

        if (const auto* zero = static_cast<const unsigned char*> (std::memchr (start, 0, numBytes)))
            numBytes = (size_t) (zero - start);

        if (! CheckedText::isValidUtf8 (start, numBytes))
            return false;

        text = juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) numBytes);
        return true;
    }

    juce::ValueTree readTree (const void* data, int sizeInBytes)
    {
        juce::String text;
        if (! readText (data, sizeInBytes, text) || text.isEmpty())
            return {};

        if (holdsMarkupTheReaderMishandles (text))
            return {};

        const auto xml = juce::XmlDocument (text).getDocumentElement();
        if (xml == nullptr)
            return {};

        auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid() || anyNodeRepeatsAProperty (tree))
            return {};

        for (const auto* key : { "mixplanRawText", "activeTrackType" })
            if (! isValidText (tree.getProperty (key).toString()))
                return {};

        return tree;
    }

    bool isValidText (const juce::String& text)
    {
        return CheckedText::isValidUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}
