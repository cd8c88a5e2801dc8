/*
 * Pins down the binary form of a saved state and what a restore does with good, damaged and
 * unusual input. Some tests save from a processor and take the blob apart: an 8-byte header, one
 * line of XML and a closing zero. Others build blobs by hand, restore them and look at the report
 * text, track type, song and parameters. A refused blob must leave the processor as it was, while
 * an accepted one replaces the whole tree, with defaults for parameters it does not mention.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    std::uint32_t readLittleEndian32 (const std::vector<unsigned char>& b, size_t offset)
    {
        // Each byte is widened before the shift: left as an int, a byte of 0x80 or more shifted by
        // 24 would reach the sign bit. offset + 3 must lie inside the vector. The bytes 56 43 32
        // 21 give 0x21324356.
        return (std::uint32_t) b[offset] | ((std::uint32_t) b[offset + 1] << 8)
             | ((std::uint32_t) b[offset + 2] << 16) | ((std::uint32_t) b[offset + 3] << 24);
    }
}

TEST (StateBlob, LayoutByteByByte)
{
    BrevantPluginAudioProcessor p;
    p.setLastMixplanData ("REPORT\nline two\twith a tab & <markup>\n", "Vocal");

    const auto blob = saveState (p);
    // ASSERT, not EXPECT: the indexing below and the unsigned blob.size() - 9 need at least nine
    // bytes.
    ASSERT_GE (blob.size(), 9u);

    // Magic "VC2!" (0x21324356 little-endian).
    EXPECT_EQ (blob[0], 'V');
    EXPECT_EQ (blob[1], 'C');
    EXPECT_EQ (blob[2], '2');
    EXPECT_EQ (blob[3], '!');
    EXPECT_EQ (readLittleEndian32 (blob, 0), 0x21324356u);

    // Length of the text: everything but the 8-byte header and the final zero.
    const auto length = readLittleEndian32 (blob, 4);
    EXPECT_EQ ((size_t) length, blob.size() - 9);
    EXPECT_EQ (blob.back(), 0);

    const std::string text (blob.begin() + 8, blob.end() - 1);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    // A conforming XML reader turns a raw line break in an attribute into a space, so one left in
    // the text could spoil the report on the way back.
    EXPECT_EQ (text.find ('\n'), std::string::npos) << "one line";
    EXPECT_EQ (text.find ('\r'), std::string::npos) << "one line";

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS";
    EXPECT_EQ (text.compare (0, declaration.size(), declaration), 0) << text.substr (0, 80);
    EXPECT_EQ (text.compare (text.size() - 13, 13, "</PARAMETERS>"), 0);

    // The report's line breaks and tabs travel as character references.
    EXPECT_NE (text.find ("mixplanRawText=\"REPORT&#10;line two&#9;with a tab &amp; &lt;markup&gt;&#10;\""), std::string::npos);
    EXPECT_NE (text.find ("activeTrackType=\"Vocal\""), std::string::npos);
}

TEST (StateBlob, EveryParameterIsSavedAsAParamChild)
{
    BrevantPluginAudioProcessor p;
    const auto blob = saveState (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.data(), (int) blob.size());
    ASSERT_NE (xml, nullptr);

    juce::StringArray saved;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        saved.add (child->getStringAttribute ("id"));

    juce::StringArray expected;
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            expected.add (withId->paramID);

    // The order of the children does not matter here. Sorting keeps duplicates, so a parameter
    // saved twice still fails the comparison.
    saved.sort (false);
    expected.sort (false);
    EXPECT_EQ (saved, expected);
}

namespace
{
    struct MalformedCase
    {
        const char* what;
        std::vector<unsigned char> blob;
    };

    std::vector<MalformedCase> malformedBlobs()
    {
        const std::string valid = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS activeTrackType=\"Master\" mixplanRawText=\"X\"/>";

        std::vector<MalformedCase> cases;
        cases.push_back ({ "empty", {} });
        cases.push_back ({ "one byte", { 'V' } });
        cases.push_back ({ "magic only", { 'V', 'C', '2', '!' } });
        cases.push_back ({ "eight bytes, length zero", { 'V', 'C', '2', '!', 0, 0, 0, 0 } });
        // The one text byte is the zero itself, so the text is read as empty, and it is the lack
        // of XML that gets the blob refused.
        cases.push_back ({ "nine bytes, length one, empty text", { 'V', 'C', '2', '!', 1, 0, 0, 0, 0 } });

        auto wrongMagic = makeBlob (valid);
        wrongMagic[3] = '?';
        cases.push_back ({ "wrong magic", wrongMagic });

        auto zeroLength = makeBlob (valid);
        zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
        cases.push_back ({ "length zero", zeroLength });

        auto negativeLength = makeBlob (valid);
        // Little-endian 0x80000000, the lowest value of a signed 32-bit length.
        negativeLength[4] = 0; negativeLength[5] = 0; negativeLength[6] = 0; negativeLength[7] = 0x80;
        cases.push_back ({ "negative length", negativeLength });

        auto minusOne = makeBlob (valid);
        minusOne[4] = minusOne[5] = minusOne[6] = minusOne[7] = 0xff;
        cases.push_back ({ "length -1", minusOne });

        // 17 is the 14 letters of the name, the equals sign, the opening quote and the X, so the
        // text stops just before the closing quote.
        const auto cut = valid.substr (0, valid.find ("mixplanRawText") + 17);
        cases.push_back ({ "XML cut inside an attribute", makeBlob (cut) });

        auto shortLength = makeBlob (valid);
        // Twenty characters reach only to the space after version="1.0", inside the declaration.
        // The rest of the XML is still in the buffer but must not be used.
        shortLength[4] = 20; shortLength[5] = shortLength[6] = shortLength[7] = 0;
        cases.push_back ({ "length field cuts the XML", shortLength });

        cases.push_back ({ "not XML at all", makeBlob ("this is no state") });
        // The explicit 8 keeps the zero and the zz behind it, which a plain literal would lose.
        cases.push_back ({ "binary noise", makeBlob (std::string ("\x01\xff\xfe<\x80\x00zz", 8)) });
        return cases;
    }
}

TEST (StateBlob, MalformedBlobsChangeNothing)
{
    SessionSongGuard guard;

    for (const auto& c : malformedBlobs())
        expectRefusedBlobChangesNothing (c.what, [&] (BrevantPluginAudioProcessor& p)
        {
            p.setStateInformation (c.blob.empty() ? nullptr : c.blob.data(), (int) c.blob.size());
        });
}

TEST (StateBlob, NegativeOrNullSizeIsIgnored)
{
    BrevantPluginAudioProcessor p;
    p.setLastMixplanData ("kept", "");
    const auto before = saveState (p);
    const auto valid = makeBlob ("<PARAMETERS mixplanRawText=\"other\"/>");

    // Each call has one bad argument: real data with a negative size, then null with a positive
    // size.
    p.setStateInformation (valid.data(), -5);
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveState (p), before);
}

TEST (StateBlob, LengthFieldLargerThanTheDataReadsWhatIsThere)
{
    auto blob = makeBlob ("<PARAMETERS mixplanRawText=\"from a long length\" activeTrackType=\"\"/>");
    // 0x7fffffff is the largest length that is not negative; with 0x80 as the top byte the blob
    // would be refused instead.
    blob[4] = 0xff; blob[5] = 0xff; blob[6] = 0xff; blob[7] = 0x7f;

    BrevantPluginAudioProcessor p;
    restoreState (p, blob);
    EXPECT_EQ (p.mixplanRawText, "from a long length");
}

TEST (StateBlob, ForeignRootTagStillReplacesTheWholeTree)
{
    SessionSongGuard guard;

    BrevantPluginAudioProcessor p;
    p.setLastMixplanData ("old text", "Kick");
    if (! p.getParameters().isEmpty())
            p.getParameters()[0]->setValueNotifyingHost (0.25f);
    const auto defaultValue = p.getParameters().isEmpty() ? 0.0f : p.getParameters()[0]->getDefaultValue();
    const auto sessionBefore = SessionSongGuard::get();

    // The root has neither attributes nor children, so the empty texts, the default song and the
    // default parameter checked below all follow from what is absent. The session's song is
    // separate and must stay.
    restoreState (p, makeBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OTHER/>"));

    EXPECT_EQ (p.parameters.state.getType().toString(), "OTHER");
    EXPECT_TRUE (p.mixplanRawText.isEmpty());
    EXPECT_TRUE (p.activeTrackType.isEmpty());
    EXPECT_EQ (p.currentSong, SongSettings());
    EXPECT_EQ (SessionSongGuard::get(), sessionBefore);

    // A restore is total: a parameter the tree does not mention is back at its default.
    if (! p.getParameters().isEmpty())
    {
        EXPECT_FLOAT_EQ (p.getParameters()[0]->getValue(), defaultValue);
    }

    // And the tag stays with the instance.
    const auto again = saveState (p);
    const std::string text (again.begin() + 8, again.end() - 1);
    EXPECT_NE (text.find ("<OTHER"), std::string::npos);
}

TEST (StateBlob, UnknownOrEmptyTrackTypeLeavesTheActiveModule)
{
    for (const char* stored : { "", "master", "Foo", "Vocal " })
    {
        BrevantPluginAudioProcessor p;
        // Gives the active module a known value, so that a track type matched too loosely could be
        // noticed.
        p.setActiveModule (3, -1, -1);

        const auto xml = juce::String ("<PARAMETERS activeTrackType=\"") + stored + "\" mixplanRawText=\"T\"/>";
        restoreState (p, makeBlob (xml.toStdString()));

        // The string is kept as stored even when it selects nothing. Matching is exact: a
        // lower-case m or a trailing space is enough to miss.
        EXPECT_EQ (p.activeTrackType, stored);
        EXPECT_EQ (p.mixplanRawText, "T") << "no song: the stored text is kept";
        EXPECT_EQ (p.activeKind.load(), 3) << stored;
    }
}

TEST (StateBlob, StoredParameterValuesGoThroughTheParameters)
{
    // The stored member is the whole attribute, not just its value, so that a row can leave it
    // out.
    struct Row { const char* param; std::string stored; float expected; };
    const std::string zeros (5000, '0');
    // The expected numbers follow the plugin's parameter ranges, steps and defaults, and have to
    // change along with them.
    const Row rows[] = {
        { "master_outputGain", "value=\"99\"", 24.0f },            // above the range
        { "vocal_threshold", "value=\"-75\"", -60.0f },            // below it
        { "vocal_deesserAmount", "value=\"0.123\"", 0.12f },       // onto the step
        { "melodyBus_duckAttackMs", "value=\"abc\"", 1.0f },       // unreadable: 0, then the range
        { "kick_blendLevel", "", 0.5f },                           // no value: the default
        { "vocal_levelFollowOn", "value=\"0.7\"", 1.0f },          // a switch is on or off
        { "snare_phaseInvert", "value=\"0.2\"", 0.0f },
        // Overflow is infinite and the parameter holds it at an end of its
        // range; underflow is 0; "nan" is no value, so the default.
        { "bass_threshold", "value=\"1e99999999999\"", 0.0f },
        { "instrumentBus_threshold", "value=\"-1e99999999999\"", -60.0f },
        { "overhead_phaseInvert", "value=\"1e99999999999\"", 1.0f },
        { "snare_blendLevel", "value=\"1e-99999999999\"", 0.0f },
        { "melodyBus_vocalDuck", "value=\"1" + zeros + "\"", 6.0f },
        { "melodyBus_duckReleaseMs", "value=\"nan\"", 25.0f },
        // A long run of digits still reads as its value: 10^-5001 x 10^5000.
        { "kick_subAmount", "value=\"0." + zeros + "1e5000\"", 0.1f },
    };

    juce::String xml ("<PARAMETERS>");
    for (const auto& r : rows)
        xml << "<PARAM id=\"" << r.param << "\" " << r.stored << "/>";
    xml << "<PARAM id=\"no_such_parameter\" value=\"3\"/></PARAMETERS>";

    BrevantPluginAudioProcessor p;
    restoreState (p, makeBlob (xml.toStdString()));

    // getRawParameterValue gives the value in the parameter's own units, not 0 to 1, and null for
    // an unknown id, so each id in the table must exist. The message shows only 40 characters
    // because some stored values run to thousands.
    for (const auto& r : rows)
        EXPECT_NEAR (p.parameters.getRawParameterValue (r.param)->load(), r.expected, 1.0e-5f) << r.param << " " << r.stored.substr (0, 40);
}
