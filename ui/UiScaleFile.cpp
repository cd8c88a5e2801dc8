/*
 * Converts the editor's scale to a short decimal text and back; a read that fails and text without
 * a usable number both come back as a scale of 1.0.
 */
#include "ui/UiScaleFile.h"

#include "engine/CheckedNumber.h"
#include "plugin/CheckedText.h"
#include "plugin/SmallFileWriter.h"
#include "plugin/SongSettings.h"

namespace UiScaleFile
{
    juce::File location()
    {
        const auto folder = SongSettingsStore::getFolder();
        return folder == juce::File() ? juce::File() : folder.getChildFile ("ui_scale.txt");
    }

    float scaleFromText (const juce::String& text)
    {
        // No exponent, "inf" or "nan": none of those is a scale a person writes.
        const double value = CheckedNumber::leadingDouble (text, CheckedNumber::Syntax::decimal);
        // Written as a negation so that a NaN would also take this branch, since every comparison
        // with NaN is false.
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
        // The raw pointer belongs to text, which therefore has to outlive this call.
        return SmallFileWriter::replace (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}
