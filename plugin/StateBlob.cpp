#include "plugin/StateBlob.h"

#include "engine/CheckedNumber.h"
#include "plugin/CheckedText.h"
#include "plugin/CheckedXml.h"

#include <cmath>
#include <cstring>
#include <limits>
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

        enum class NumberKind
        {
            real,        // a double; not-a-number removes the property, so its default applies
            presentReal, // a double whose presence means something: not-a-number becomes infinity
            integer,     // saturated at int's range
            flag         // as the framework reads a text as bool: a non-zero number, "true" or "yes"
        };

        struct NumberProperty
        {
            const char* name;
            NumberKind kind;
        };

        // Every property of the root that the processor reads as a number. The
        // song's tempo marks that a song was stored at all, so it stays.
        const NumberProperty rootNumbers[] = {
            { "songTempo", NumberKind::presentReal },
            { "songTuning", NumberKind::integer },
            { "songKeyRoot", NumberKind::integer },
            { "songKeyMajor", NumberKind::flag },
            { "masterEQ0_freq", NumberKind::real }, { "masterEQ0_gain", NumberKind::real },
            { "masterEQ1_freq", NumberKind::real }, { "masterEQ1_gain", NumberKind::real },
            { "masterEQ2_freq", NumberKind::real }, { "masterEQ2_gain", NumberKind::real },
        };

        // The stored text of a property, replaced by the number it reads as.
        // The tree's text would otherwise reach the framework's own number
        // reading, in the parameter tree and in every var conversion.
        // Not-a-number never goes into the tree: the framework's writer casts
        // a double to int when it saves one, undefined for a NaN.
        void storeAsNumber (juce::ValueTree& node, const juce::Identifier& name, NumberKind kind)
        {
            const auto* stored = node.getPropertyPointer (name);
            if (stored == nullptr || ! stored->isString())
                return;

            const auto text = stored->toString();
            juce::var number;

            switch (kind)
            {
                case NumberKind::real:
                case NumberKind::presentReal:
                {
                    const double value = CheckedNumber::leadingDouble (text, CheckedNumber::Syntax::scientific);
                    if (std::isnan (value) && kind == NumberKind::real)
                    {
                        node.removeProperty (name, nullptr);
                        return;
                    }
                    number = std::isnan (value) ? std::numeric_limits<double>::infinity() : value;
                    break;
                }

                case NumberKind::integer:
                    number = CheckedNumber::leadingInt (text);
                    break;

                case NumberKind::flag:
                {
                    const auto word = text.trim();
                    number = CheckedNumber::leadingInt (text) != 0 || word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes");
                    break;
                }
            }

            node.setProperty (name, number, nullptr);
        }

        void storeNumbers (juce::ValueTree& root)
        {
            for (const auto& property : rootNumbers)
                storeAsNumber (root, property.name, property.kind);

            // The parameter tree reads "value" from every child of the root
            // whose id names a parameter; whatever the id, it is a number.
            // An infinity is held at an end of the parameter's range by the
            // parameter itself; not-a-number leaves the parameter's default.
            for (auto child : root)
                storeAsNumber (child, "value", NumberKind::real);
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

        const auto xml = CheckedXml::parse (text);
        if (xml == nullptr)
            return {};

        auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid() || anyNodeRepeatsAProperty (tree))
            return {};

        for (const auto* key : { "mixplanRawText", "activeTrackType" })
            if (! isValidText (tree.getProperty (key).toString()))
                return {};

        storeNumbers (tree);
        return tree;
    }

    bool isValidText (const juce::String& text)
    {
        return CheckedText::isValidUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}
