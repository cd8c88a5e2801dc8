// Saved states from damaged or crafted project files: text that is not
// well-formed UTF-8, markup nested deep enough to exhaust the stack, repeated
// attributes. Such a blob is ignored like any other malformed one, and nothing
// outside it is read. Every blob sits in a heap buffer of exactly its own size,
// so that AddressSanitizer reports any read past its end.

#include "ProcessorTestSupport.h"

#include "plugin/CheckedXml.h"
#include "plugin/StateBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
    // Takes unsigned char so that bytes from 0x80 up can be written without a narrowing error; the
    // iterator range keeps zero bytes as well.
    std::string b (std::initializer_list<unsigned char> list)
    {
        return std::string (list.begin(), list.end());
    }

    // "VC2!", the given length field and the bytes, with no terminator: the
    // blob ends exactly where the bytes do.
    std::vector<unsigned char> rawBlob (std::uint32_t lengthField, const std::string& bytes)
    {
        std::vector<unsigned char> blob { 'V', 'C', '2', '!' };
        // Low byte first: a length field of 100 becomes 64 00 00 00. It is written as given, so a
        // row can claim a size that differs from the bytes that follow.
        for (int i = 0; i < 4; ++i)
            blob.push_back ((unsigned char) ((lengthField >> (8 * i)) & 0xff));
        blob.insert (blob.end(), bytes.begin(), bytes.end());
        return blob;
    }

    // Works on its own copy and needs at least the 8 header bytes. The text stays whole, so bytes
    // beyond the new length are still in the buffer.
    std::vector<unsigned char> withLength (std::vector<unsigned char> blob, std::uint32_t lengthField)
    {
        for (int i = 0; i < 4; ++i)
            blob[(size_t) (4 + i)] = (unsigned char) ((lengthField >> (8 * i)) & 0xff);
        return blob;
    }

    void restoreFromExactBuffer (BrevantPluginAudioProcessor& p, const std::vector<unsigned char>& blob)
    {
        // A vector may own spare capacity behind its last element, where a read past the end could
        // go unnoticed. The copy is freed on return, so the pointer is valid only during the call.
        std::unique_ptr<unsigned char[]> exact (new unsigned char[blob.size()]);
        std::copy (blob.begin(), blob.end(), exact.get());
        p.setStateInformation (exact.get(), (int) blob.size());
    }

    // A root holding the given number of empty children: children + 2 '<'.
    std::string childrenBlobText (int children)
    {
        std::string text = "<PARAMETERS mixplanRawText=\"many\">";
        for (int i = 0; i < children; ++i)
            text += "<PARAM id=\"x\"/>";
        return text + "</PARAMETERS>";
    }

    struct BadTextCase
    {
        const char* what;
        std::vector<unsigned char> blob;
    };

    std::vector<BadTextCase> badTextBlobs()
    {
        const std::string open = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS mixplanRawText=\"";
        const std::string close = "\" activeTrackType=\"Master\"/>";
        const auto inReport = [&] (const std::string& bytes) { return makeBlob (open + bytes + close); };

        // "caf" + e acute (C3 A9): a length field that stops after C3.
        const std::string cafe = open + "caf" + b ({ 0xc3, 0xa9 }) + close;
        // C3 is at index 70 (67 characters of opening plus "caf"), so the length becomes 71 and
        // ends on the lead byte. A9 still follows in the buffer, where a decoder that looked
        // beyond the length would find a whole character.
        const auto cutAfterLead = (std::uint32_t) cafe.find ((char) 0xc3) + 1;

        // F4 and F0 announce four bytes, E2 three and C3 two, so a lone one at the end tempts a
        // decoder to read on past the buffer. Overlong forms spend more bytes than the character
        // needs: C0 AF carries just 2F, a slash. The character references in the last rows are
        // plain ASCII, so a check of the bytes alone would let them through; &#55296; is D800, a
        // surrogate.
        return {
            { "15 bytes: length 7, <A b=\" and a lone F4", rawBlob (7, "<A b=\"" + b ({ 0xf4 })) },
            { "length 7, <A b=\" and a lone F4, length larger than the data", rawBlob (100, "<A b=\"" + b ({ 0xf4 })) },
            { "lone lead byte at the end of the text", makeBlob ("<PARAMETERS mixplanRawText=\"x\"/>" + b ({ 0xc3 })) },
            { "lone lead byte at the very end of the blob", rawBlob (33, "<PARAMETERS mixplanRawText=\"x\"/>" + b ({ 0xe2 })) },
            { "lone F4 inside a quoted attribute", inReport (b ({ 0xf4 })) },
            { "lone F0 before the closing quote", inReport ("ab" + b ({ 0xf0 })) },
            { "0xFF between attributes", makeBlob ("<PARAMETERS a=\"1\" " + b ({ 0xff, 0xff, 0xff }) + " mixplanRawText=\"x\"/>") },
            { "0xFF run in an unterminated attribute, blob ends there", rawBlob (14, "<A b=\"" + std::string (8, (char) 0xff)) },
            { "0xFF run inside the report text", inReport (std::string (32, (char) 0xff)) },
            { "0xFE inside the tag name", makeBlob ("<PARAM" + b ({ 0xfe }) + "ETERS/>") },
            { "stray continuation byte", inReport (b ({ 'a', 0x80, 'b' })) },
            { "overlong slash C0 AF", inReport (b ({ 0xc0, 0xaf })) },
            { "overlong slash E0 80 AF", inReport (b ({ 0xe0, 0x80, 0xaf })) },
            { "overlong < C0 BC that would close nothing", makeBlob ("<PARAMETERS mixplanRawText=\"x\"/>" + b ({ 0xc0, 0xbc }) + "B/>") },
            { "overlong zero C0 80", inReport (b ({ 0xc0, 0x80 })) },
            { "surrogate ED A0 80", inReport (b ({ 0xed, 0xa0, 0x80 })) },
            { "above U+10FFFF, F4 90 80 80", inReport (b ({ 0xf4, 0x90, 0x80, 0x80 })) },
            { "F5 lead", inReport (b ({ 0xf5, 0x80, 0x80, 0x80 })) },
            { "length field cuts a sequence in half", withLength (makeBlob (cafe), cutAfterLead) },
            { "blob ends in the middle of a sequence", rawBlob (9, "<A b=\"" + b ({ 0xf0, 0x9f, 0x98 })) },
            { "character reference to a surrogate in the report", makeBlob ("<PARAMETERS mixplanRawText=\"a&#55296;b\"/>") },
            { "character reference above U+10FFFF in the report", makeBlob ("<PARAMETERS mixplanRawText=\"&#x110000;\"/>") },
            { "character reference 0xFFFFFFFF in the report", makeBlob ("<PARAMETERS mixplanRawText=\"&#xFFFFFFFF;\"/>") },
            { "character reference to a surrogate in the track type", makeBlob ("<PARAMETERS activeTrackType=\"&#xDC00;\"/>") },
        };
    }
}

namespace
{
    // These are all valid UTF-8, so they have to be refused for their structure. Some are legal
    // XML too, which means the reader must be stricter than the standard.
    std::vector<BadTextCase> badStructureBlobs()
    {
        std::string deep = "<PARAMETERS mixplanRawText=\"deep\">";
        for (int i = 0; i < 200000; ++i)
            deep += "<a>";

        std::string deepClosed = "<PARAMETERS mixplanRawText=\"deep\">";
        for (int i = 0; i < 5000; ++i)
            deepClosed += "<a>";
        // With every element closed the document is well formed. It holds 10002 '<', so a limit
        // and not a syntax error must turn it away.
        for (int i = 0; i < 5000; ++i)
            deepClosed += "</a>";
        deepClosed += "</PARAMETERS>";

        // childrenBlobText (511) holds 513 '<', one above the 512 accepted further down. The text
        // <PARAMETERS>&#x1 is 16 characters, so its raw blob ends on a digit, and a search for the
        // closing semicolon would run off the buffer. The document type row keeps its extra markup
        // in an entity, where it turns into an element only on expansion.
        return {
            { "200000 nested elements, never closed", makeBlob (deep) },
            { "5000 nested elements, all closed", makeBlob (deepClosed) },
            { "one more '<' than a state may hold", makeBlob (childrenBlobText (511)) },
            { "hex character reference cut by the end of the text", makeBlob ("<PARAMETERS>&#x1") },
            { "hex character reference, no digits, at the end", makeBlob ("<PARAMETERS>text &#x") },
            { "hex character reference, eight digits, at the end", makeBlob ("<PARAMETERS>&#X0000003C") },
            { "hex character reference cut in an attribute", makeBlob ("<PARAMETERS mixplanRawText=\"&#x1F3B") },
            { "hex character reference cut, blob ends there", rawBlob (16, "<PARAMETERS>&#x1") },
            { "entity named like markup", makeBlob ("<PARAMETERS mixplanRawText=\"x\">&<a>&#x1;</PARAMETERS>") },
            { "entity from a document type declaration",
              makeBlob ("<!DOCTYPE r [<!ENTITY e \"<a>&#x1\">]><PARAMETERS mixplanRawText=\"x\">&e;</PARAMETERS>") },
            { "processing instruction followed by text inside the root",
              makeBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS mixplanRawText=\"x\"><?pi?>text</PARAMETERS>") },
            { "report text given twice", makeBlob ("<PARAMETERS mixplanRawText=\"a\" activeTrackType=\"Master\" mixplanRawText=\"b\"/>") },
            { "parameter value given twice",
              makeBlob ("<PARAMETERS><PARAM id=\"bass_boost2Gain\" value=\"0yBus_duckReleaseMs\" value=\"25.0\"/></PARAMETERS>") },
        };
    }
}

TEST (StateBlobCheck, MalformedBlobsChangeNothing)
{
    SessionSongGuard guard;

    auto cases = badTextBlobs();
    // The loop keeps the temporary vector alive, and its blobs can be moved out because nothing
    // reads them again.
    for (auto& c : badStructureBlobs())
        cases.push_back (std::move (c));

    for (const auto& c : cases)
        expectRefusedBlobChangesNothing (c.what, [&] (BrevantPluginAudioProcessor& p) { restoreFromExactBuffer (p, c.blob); });
}

TEST (StateBlobCheck, WellFormedNonAsciiTextIsRestored)
{
    // The literal is split after \xb3 because a hex escape swallows every hex digit that follows:
    // \xb3ba would be read as one escape. The text covers sequences of one to four bytes.
    const auto report = juce::String::fromUTF8 ("\xc3\x89nek \xc2\xb7 pr\xc3\xb3" "ba \xe2\x80\x93 \xf0\x9f\x8e\xb5");

    struct Row { const char* what; std::string xml; };
    // Both spellings must yield the same string: &#201; is U+00C9, stored as C3 89, and &#x1F3B5;
    // takes the four bytes F0 9F 8E B5.
    const Row rows[] = {
        { "raw UTF-8", "<PARAMETERS mixplanRawText=\"" + report.toStdString() + "\"/>" },
        { "character references", "<PARAMETERS mixplanRawText=\"&#201;nek &#183; pr&#xF3;ba &#8211; &#x1F3B5;\"/>" },
    };

    for (const auto& r : rows)
    {
        BrevantPluginAudioProcessor p;
        restoreFromExactBuffer (p, makeBlob (r.xml));
        EXPECT_EQ (p.mixplanRawText, report) << r.what;
    }
}

TEST (StateBlobCheck, TextEndsAtTheFirstZeroByte)
{
    // Whatever follows the zero, valid or not, is not part of the text.
    auto blob = makeBlob ("<PARAMETERS mixplanRawText=\"before zero\"/>" + std::string (1, '\0') + b ({ 0xff, 0xf4 }));

    BrevantPluginAudioProcessor p;
    restoreFromExactBuffer (p, blob);
    // FF never occurs in UTF-8, so a check that ran on beyond the zero would refuse the blob and
    // this text would not arrive.
    EXPECT_EQ (p.mixplanRawText, "before zero");
}

TEST (StateBlobCheck, ReadTextTakesExactlyTheCheckedBytes)
{
    struct Row { const char* what; std::vector<unsigned char> blob; bool ok; const char* text; };
    // The length is cut to the bytes present, so 2 becomes 1 when only x is there, but a value
    // with the top bit set is refused. Eight bytes are a header without text and fail, whereas a
    // lone zero succeeds with empty text: whether the text is XML is not decided here. The
    // explicit 5 keeps the zero inside the string, where a plain literal would stop.
    const Row rows[] = {
        { "eight bytes", rawBlob (0, ""), false, "" },
        { "length 1, text x", rawBlob (1, "x"), true, "x" },
        { "length 2 cut to the one byte there", rawBlob (2, "x"), true, "x" },
        { "length 1 of two bytes", rawBlob (1, "xy"), true, "x" },
        { "text up to the zero", rawBlob (5, std::string ("ab\0cd", 5)), true, "ab" },
        { "only a zero", rawBlob (1, std::string (1, '\0')), true, "" },
        { "length 0x7FFFFFFF", rawBlob (0x7fffffffu, "abc"), true, "abc" },
        { "length 0x80000000", rawBlob (0x80000000u, "abc"), false, "" },
        { "wrong magic", [] { auto v = rawBlob (3, "abc"); v[0] = 'W'; return v; }(), false, "" },
        { "lone lead", rawBlob (3, "ab" + b ({ 0xc3 })), false, "" },
    };

    for (const auto& r : rows)
    {
        std::unique_ptr<unsigned char[]> exact (new unsigned char[r.blob.size()]);
        std::copy (r.blob.begin(), r.blob.end(), exact.get());

        // The marker shows that a refused blob leaves the output alone; had it started empty, a
        // cleared string would look the same.
        juce::String text ("untouched");
        EXPECT_EQ (StateBlob::readText (exact.get(), (int) r.blob.size(), text), r.ok) << r.what;
        EXPECT_EQ (text, r.ok ? juce::String (r.text) : juce::String ("untouched")) << r.what;
    }
}

TEST (StateBlobCheck, AsManyElementsAsAStateMayHoldAreRead)
{
    // 510 children, the root's opening and its closing: 512 '<'.
    BrevantPluginAudioProcessor p;
    restoreFromExactBuffer (p, makeBlob (childrenBlobText (510)));
    EXPECT_EQ (p.mixplanRawText, "many");
}

TEST (StateBlobCheck, AStateWithASongAndItsReportStaysWellWithinTheLimits)
{
    SessionSongGuard guard;

    BrevantPluginAudioProcessor p;
    SongSettings song;
    song.tempo = 97.3;
    song.tuning = 432;
    song.keyRoot = 2;
    song.keyMajor = true;
    p.applySongSettingsInternal (song);
    // Passes the processor's own report back in, so that the track type is the only new value.
    p.setLastMixplanData (p.mixplanRawText, "Vocal");

    const auto saved = saveState (p);
    // Counts over the whole blob, so a length byte that happens to be 3C is included, which can
    // only make the check stricter. A '<' within the report is saved as &lt; and does not count.
    EXPECT_LE (std::count (saved.begin(), saved.end(), '<'), CheckedXml::maxMarkupOpenings);

    BrevantPluginAudioProcessor q;
    restoreFromExactBuffer (q, saved);
    EXPECT_EQ (q.mixplanRawText, p.mixplanRawText);
    EXPECT_EQ (q.activeTrackType, "Vocal");
}
