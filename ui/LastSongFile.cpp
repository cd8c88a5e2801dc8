#include "ui/LastSongFile.h"

#include "engine/CheckedNumber.h"
#include "plugin/CheckedText.h"
#include "plugin/CheckedXml.h"
#include "plugin/SmallFileWriter.h"

#include <juce_core/juce_core.h>

namespace
{
    // The file may hold anything a person typed; the framework's attribute
    // getters overflow on a long exponent or digit run, so its numbers go
    // through the checked reader.
    double tempoAttribute (const juce::XmlElement& xml)
    {
        return xml.hasAttribute ("tempo")
                   ? CheckedNumber::leadingDouble (xml.getStringAttribute ("tempo"), CheckedNumber::Syntax::scientific)
                   : 120.0;
    }

    int integerAttribute (const juce::XmlElement& xml, const char* name, int whenMissing)
    {
        return xml.hasAttribute (name) ? CheckedNumber::leadingInt (xml.getStringAttribute (name)) : whenMissing;
    }
}

namespace LastSongFile
{
    juce::File location()
    {
        return SongSettingsStore::getFile();
    }

    bool write (const juce::File& file, const SongSettings& song)
    {
        juce::XmlElement element ("SONG");
        element.setAttribute ("tempo", juce::String (song.tempo, 1));
        element.setAttribute ("tuning", juce::String (song.tuning));
        element.setAttribute ("keyRoot", juce::String (song.keyRoot));
        element.setAttribute ("major", song.keyMajor ? "1" : "0");

        // The framework's default document format, the bytes its own file
        // writer would produce; only the replacing is ours.
        juce::MemoryOutputStream document;
        element.writeTo (document, juce::XmlElement::TextFormat());
        return SmallFileWriter::replace (file, document.getData(), document.getDataSize());
    }

    SongSettings read (const juce::File& file)
    {
        SongSettings song; // 120, 440, A minor
        song.applied = false;

        juce::String text;
        if (file == juce::File() || ! CheckedText::readSmallTextFile (file, maxBytes, text))
            return song;

        const auto xml = CheckedXml::parse (text);
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("SONG"))
            return song;

        song.tempo = SongSettings::normaliseTempo (tempoAttribute (*xml));
        song.tuning = SongSettings::normaliseTuning (integerAttribute (*xml, "tuning", 440));
        song.keyRoot = SongSettings::normaliseKeyRoot (integerAttribute (*xml, "keyRoot", 9));
        song.keyMajor = xml->getBoolAttribute ("major", false);
        return song;
    }
}
