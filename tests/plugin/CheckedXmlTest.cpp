// Outside XML text goes to JUCE's XML reader only without the markup that
// reader overruns or hangs on; what the framework writes still parses. Each
// text sits in a juce::String of its own, as the callers build it, so that
// AddressSanitizer sees a read past its end.

#include "plugin/CheckedXml.h"

#include <gtest/gtest.h>

namespace
{
    struct XmlCase
    {
        const char* what;
        std::string text;
        const char* rootTag; // nullptr: refused or not parsed
    };

    std::string manyChildren (int children)
    {
        std::string text = "<ROOT>";
        for (int i = 0; i < children; ++i)
            text += "<C/>";
        return text + "</ROOT>";
    }

    const XmlCase xmlCases[] = {
        { "the framework's one-line document", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS a=\"&#10;&amp;&lt;\"><PARAM id=\"x\" value=\"1.0\"/></PARAMETERS>", "PARAMETERS" },
        { "a file the framework writes, CR LF lines", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SONG tempo=\"97.5\" tuning=\"432\" keyRoot=\"10\" major=\"0\"/>\r\n", "SONG" },
        { "hex reference closed at the end", "<A>&#x41;</A>", "A" },
        { "comment followed by text inside an element", "<A><!-- c -->text</A>", "A" },
        { "512 '<'", manyChildren (510), "ROOT" },

        { "513 '<'", manyChildren (511), nullptr },
        { "hex reference cut by the end, in text", "<SONG>&#x1", nullptr },
        { "hex reference cut by the end, in an attribute", "<SONG tempo=\"&#x", nullptr },
        { "hex reference of eight digits cut by the end", "<SONG>&#X0000003C", nullptr },
        { "entity named like markup", "<SONG>&<a>&#x1;</SONG>", nullptr },
        { "entity from a document type declaration", "<!DOCTYPE r [<!ENTITY e \"<a>&#x1\">]><SONG>&e;</SONG>", nullptr },
        { "processing instruction followed by text", "<?xml version=\"1.0\"?><SONG><?p?>x</SONG>", nullptr },
        { "empty", "", nullptr },
    };
}

TEST (CheckedXml, ParsesWhatTheFrameworkWritesAndRefusesWhatItsReaderMishandles)
{
    for (const auto& c : xmlCases)
    {
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        const auto xml = CheckedXml::parse (text);

        if (c.rootTag == nullptr)
        {
            EXPECT_EQ (xml, nullptr) << c.what;
        }
        else
        {
            ASSERT_NE (xml, nullptr) << c.what;
            EXPECT_EQ (xml->getTagName(), c.rootTag) << c.what;
        }
    }
}
