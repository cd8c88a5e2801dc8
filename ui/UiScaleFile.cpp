#include "ui/UiScaleFile.h"

#include "plugin/CheckedText.h"
#include "plugin/SmallFileWriter.h"
#include "plugin/SongSettings.h"

namespace
{
    bool isAsciiDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    // The number of bytes the text's leading decimal number takes: an optional
    // sign, then digits with at most one point among them, at least one digit.
    // 0 when the text does not start with one. The framework's own number
    // reading also takes "inf", "nan" and exponents; none of those is a scale
    // a person writes, and its exponent reading overflows on a long digit run.
    size_t leadingDecimalNumberLength (const char* s) noexcept
    {
        size_t i = 0, digits = 0;
        bool point = false;

        if (s[i] == '+' || s[i] == '-')
            ++i;

        for (;; ++i)
        {
            if (isAsciiDigit (s[i]))
                ++digits;
            else if (s[i] == '.' && ! point)
                point = true;
            else
                break;
        }

        return digits > 0 ? i : 0;
    }
}

namespace UiScaleFile
{
    juce::File location()
    {
        const auto folder = SongSettingsStore::getFolder();
        return folder == juce::File() ? juce::File() : folder.getChildFile ("ui_scale.txt");
    }

    float scaleFromText (const juce::String& text)
    {
        const auto trimmed = text.trim();
        const char* s = trimmed.toRawUTF8();
        const size_t length = leadingDecimalNumberLength (s);
        if (length == 0)
            return 1.0f;

        const double value = juce::String (s, length).getDoubleValue();
        if (! (value > 0.0))
            return 1.0f;
        return (float) juce::jlimit ((double) minimumScale, (double) maximumScale, value);
    }

    float read (const juce::File& file)
    {
        juce::String text;
        if (file == juce::File() || ! CheckedText::readSmallTextFile (file, maxBytes, text))
            return 1.0f;
        return scaleFromText (text);
    }

    bool write (const juce::File& file, float scale)
    {
        const auto text = juce::String (scale, 3);
        return SmallFileWriter::replace (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}
