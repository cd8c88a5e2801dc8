#include "ui/UiScaleFile.h"

#include "plugin/CheckedText.h"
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
        const double value = text.trim().getDoubleValue();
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
        if (file == juce::File())
            return false;

        const auto folder = file.getParentDirectory();
        if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
            return false;

        return file.replaceWithText (juce::String (scale, 3), false, false, "\r\n");
    }
}
