// The report parser takes text that may come from a saved state written by any
// host, so besides the report's own quirks it must survive anything.

#include <gtest/gtest.h>

#include "engine/Definitions.h"
#include "engine/MixplanData.h"

#include <atomic>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps the map's own iteration order, so comparing the pairs checks the order of the keys as well
// as their contents.
Pairs toPairs (const MixplanData& m)
{
    Pairs p;
    for (const auto& [k, v] : m)
        p.emplace_back (k.toStdString(), v.toStdString());
    return p;
}

// Passes the byte length along with the bytes, and decodes them as UTF-8 so that the non-ASCII
// cases reach the parser as real characters.
MixplanData parseUtf8 (const std::string& text)
{
    return MixplanDataParser::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

struct ParseCase
{
    // Shown in the failure trace, since several of the texts are hard to recognise when printed.
    const char* what;
    std::string text;
    Pairs expected; // in map order
};

// Each text is split at line ends, then at the first colon, then trimmed on both sides of it:
// "Enek ratio: 2.6:1 " gives "Enek ratio" and "2.6:1". In the last case Ä is code point 196 and
// follows "b" at 98, while " Z " is sorted as "Z" because trimming comes first.
const std::vector<ParseCase> parseCases {
    { "empty text", "", {} },
    { "only line ends and blanks", "\n\r\n\r \t \n\t", {} },
    { "header and section lines are skipped", "BREVANT \nEnek\nEnek lowcut: 116 \n", { { "Enek lowcut", "116" } } },
    { "tab before the colon", "Labcin release\t: 11 \n", { { "Labcin release", "11" } } },
    { "inner double blank kept", "Backing Voc  Comp Attack: 5.9 \n", { { "Backing Voc  Comp Attack", "5.9" } } },
    { "value keeps later colons", "Enek ratio: 2.6:1 \n", { { "Enek ratio", "2.6:1" } } },
    { "value keeps inner blank", "Stability Release: 400 ?> \n", { { "Stability Release", "400 ?>" } } },
    { "last line without line end", "Master lim release: 37", { { "Master lim release", "37" } } },
    { "line starting with a colon gives the empty key", ":x\n", { { "", "x" } } },
    { "line ending with the colon gives the empty value", "k:\n", { { "k", "" } } },
    { "a lone colon", ":", { { "", "" } } },
    { "later line wins", "a: 1\nb: 2\na: 3\n", { { "a", "3" }, { "b", "2" } } },
    { "later empty value wins too", "a: 1\na:\n", { { "a", "" } } },
    { "blanks and tabs around key and value", " \t key one \t :\t value one \t \n", { { "key one", "value one" } } },
    { "colons only", ":::\n", { { "", "::" } } },
    { "keys are case-sensitive", "Key: 1\nkey: 2\n", { { "Key", "1" }, { "key", "2" } } },
    { "lines without a colon are skipped", "no colon here\nx: 1\nanother one\n", { { "x", "1" } } },
    { "non-ASCII text is kept whole", "\xc3\x89nek \xc5\xb1: \xc3\xa9rt\xc3\xa9k \xe2\x82\xac\n", { { "\xc3\x89nek \xc5\xb1", "\xc3\xa9rt\xc3\xa9k \xe2\x82\xac" } } },
    { "map order is code-point order", "b: 1\nB: 2\na: 3\n\xc3\x84: 4\n Z : 5\n",
      { { "B", "2" }, { "Z", "5" }, { "a", "3" }, { "b", "1" }, { "\xc3\x84", "4" } } },
};

// An independent, deliberately naive model of the parsing rules, used to
// check the parser on text too large to work out by hand.
Pairs referenceParse (const std::string& text)
{
    // Sorted by bytes, whereas the parser's map is sorted by code point. For UTF-8 the two orders
    // agree, which is what allows the results to be compared as lists.
    std::map<std::string, std::string> m;
    auto trim = [] (std::string s) {
        // Vertical tab and form feed are not in this set, so they stay in a key or value even at
        // its ends. The ASCII garbage below contains both, which holds the parser to the same
        // choice.
        const char* ws = " \t\r\n";
        const auto b = s.find_first_not_of (ws);
        // Nothing but blanks: without this return, substr would be called with npos as its start
        // and throw.
        if (b == std::string::npos)
            return std::string();
        const auto e = s.find_last_not_of (ws);
        return s.substr (b, e - b + 1);
    };
    std::string normalised;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Each style of line end becomes a single '\n'. After '\r' a following '\n' is skipped, so
        // "\r\n" is one line end, while "\n\r" becomes two.
        if (text[i] == '\r')
        {
            normalised += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
        else
            normalised += text[i];
    }
    size_t start = 0;
    // With <= the text after the last line end is handled too, even if empty. For "a\n" the second
    // pass starts at 2, the size, where substr is still allowed and gives an empty line; start
    // then becomes 3 and the loop ends.
    while (start <= normalised.size())
    {
        auto nl = normalised.find ('\n', start);
        if (nl == std::string::npos)
            nl = normalised.size();
        const auto line = trim (normalised.substr (start, nl - start));
        // The first colon splits the line, so later ones stay in the value. Assigning through the
        // map's [] replaces an earlier value, which makes the later line win.
        const auto colon = line.find (':');
        if (! line.empty() && colon != std::string::npos)
            m[trim (line.substr (0, colon))] = trim (line.substr (colon + 1));
        start = nl + 1;
    }
    return { m.begin(), m.end() };
}

std::string randomText (std::mt19937& rng, size_t length, const std::string& alphabet)
{
    // Both bounds are inclusive, hence the - 1. The alphabet must not be empty, or the upper bound
    // would wrap round to the largest size_t.
    std::uniform_int_distribution<size_t> pick (0, alphabet.size() - 1);
    std::string s;
    s.reserve (length);
    for (size_t i = 0; i < length; ++i)
        s += alphabet[pick (rng)];
    return s;
}
} // namespace

TEST (MixplanDataParser, ParsesLinesAsTheReportFormatSays)
{
    for (const auto& c : parseCases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (toPairs (parseUtf8 (c.text)), c.expected);
    }
}

TEST (MixplanDataParser, AllLineEndStylesGiveTheSameMap)
{
    const std::vector<std::string> lines { "BREVANT ", "Enek", "Enek lowcut: 116 ", "", "Labcin release\t: 11 ",
                                           "Enek ratio: 2.6:1 ", "  ", "Master lim release: 37" };
    // Puts the line end after every line, the last one included; a text that stops without one is
    // covered in parseCases.
    auto join = [&] (const std::string& eol) {
        std::string s;
        for (const auto& l : lines)
            s += l + eol;
        return s;
    };

    // Four of the eight lines carry a colon. The other four, two of them empty or blank, must
    // leave no entry.
    const Pairs expected { { "Enek lowcut", "116" }, { "Enek ratio", "2.6:1" }, { "Labcin release", "11" }, { "Master lim release", "37" } };
    for (const char* eol : { "\n", "\r", "\r\n" })
    {
        // PrintToString escapes the control characters, so the trace shows \r or \n instead of
        // breaking the output.
        SCOPED_TRACE (testing::PrintToString (std::string (eol)));
        EXPECT_EQ (toPairs (parseUtf8 (join (eol))), expected);
    }

    // Mixed within one text, and "\n\r" read as two line ends.
    EXPECT_EQ (toPairs (parseUtf8 ("a: 1\rb: 2\r\nc: 3\n\rd: 4")),
               (Pairs { { "a", "1" }, { "b", "2" }, { "c", "3" }, { "d", "4" } }));
    // A line end inside what would otherwise be a value ends the line.
    EXPECT_EQ (toPairs (parseUtf8 ("a: 1\r2")), (Pairs { { "a", "1" } }));
}

TEST (MixplanDataParser, VeryLongLinesAreKeptWhole)
{
    // Key and value together make one line of a million characters. The short lines before and
    // after it must come through as well, and the blanks around the colon must still be trimmed.
    const std::string longKey (300000, 'k');
    const std::string longValue (700000, 'v');
    const auto m = parseUtf8 ("x: 1\n" + longKey + " : " + longValue + " \ny: 2");
    ASSERT_EQ (m.size(), 3u);
    EXPECT_EQ (m.at (juce::String (longKey)).toStdString(), longValue);
    EXPECT_EQ (m.at ("x"), "1");
    EXPECT_EQ (m.at ("y"), "2");

    // A megabyte-long line without a colon leaves nothing.
    EXPECT_TRUE (parseUtf8 (std::string (1 << 20, 'z')).empty());
}

TEST (MixplanDataParser, GarbageNeverCrashesAndFollowsTheRules)
{
    // A fixed seed repeats the same texts on every run with one standard library. The
    // distributions may pick differently in another, so a failure need not reproduce there.
    std::mt19937 rng (12345);

    // Text rich in the characters the format reacts to, compared with the
    // naive model above.
    const std::string formatChars = "ab: \t\r\n:Q1.\xc3\xa9";
    for (int round = 0; round < 4; ++round)
    {
        // Multi-byte characters must stay whole, so build from whole characters.
        std::string text;
        // Indexes 0 to 10 are the single-byte characters and 11 stands for the two-byte é, added
        // as a pair below. The colon is in the list twice, so it comes up two times in twelve.
        std::uniform_int_distribution<int> pick (0, 11);
        // Counts bytes, so a text ends at 262144 or, if é came last, one byte over.
        while (text.size() < (1u << 18))
        {
            const int i = pick (rng);
            if (i == 11)
                text += "\xc3\xa9";
            else
                text += formatChars[(size_t) i];
        }
        EXPECT_EQ (toPairs (parseUtf8 (text)), referenceParse (text));
    }

    // A megabyte of arbitrary printable ASCII and control characters.
    std::string ascii;
    // Starts at 1 because juce::String is null-terminated and a zero byte cannot be part of its
    // text.
    for (int c = 1; c < 128; ++c)
        ascii += (char) c;
    const auto text = randomText (rng, 1 << 20, ascii);
    const auto m = parseUtf8 (text);
    EXPECT_EQ (toPairs (m), referenceParse (text));

    // A megabyte of arbitrary bytes, most of it not even valid UTF-8: nothing
    // is promised about the result beyond not crashing and not inventing lines.
    std::string bytes;
    for (int c = 1; c < 256; ++c)
        bytes += (char) c;
    const auto raw = randomText (rng, 1 << 20, bytes);
    const auto fromBytes = MixplanDataParser::parse (juce::String::fromUTF8 (raw.data(), (int) raw.size()));
    size_t lineEnds = 0;
    for (char c : raw)
        lineEnds += (c == '\n' || c == '\r') ? 1 : 0;
    // A line gives at most one entry, and n line ends make at most n + 1 lines. "\r\n" is counted
    // twice here, which only loosens the limit.
    EXPECT_LE (fromBytes.size(), lineEnds + 1);
}

// The prefixed key is the prefix, one blank and the key. "both" shows that it wins over the bare
// one, "bareOnly" shows the fallback, and " lead" becomes "Pre  lead" with two blanks. "Case"
// finds nothing because the source only has it in lower case.
TEST (MixplanDataParser, FilterLooksUpPrefixedKeyThenBareKeyElseEmpty)
{
    TrackTypeDef type;
    type.name = "Test";
    type.prefix = "Pre";
    type.keys = juce::StringArray { "both", "bareOnly", "prefixedOnly", "none", " lead", "Case" };

    MixplanData source {
        { "Pre both", "prefixed" }, { "both", "bare" },
        { "bareOnly", "b" },
        { "Pre prefixedOnly", "p" },
        { "Pre  lead", "two blanks" }, { " lead", "wrong" },
        { "Pre case", "wrong case" }, { "case", "wrong case" },
        { "Other none", "other type" }, { "unrelated", "x" },
    };

    // The result is stored under the bare keys and has exactly the type's six, found or not;
    // "unrelated" is not carried over.
    EXPECT_EQ (toPairs (MixplanDataParser::filterForTrackType (source, type)),
               (Pairs { { " lead", "two blanks" }, { "Case", "" }, { "bareOnly", "b" }, { "both", "prefixed" },
                        { "none", "" }, { "prefixedOnly", "p" } }));

    // The source is left untouched.
    EXPECT_EQ (source.size(), 10u);
}

TEST (MixplanDataParser, FilterOfNothingGivesEveryKeyEmpty)
{
    for (const auto& type : getAllTrackTypes())
    {
        SCOPED_TRACE (type.name.toStdString());
        const auto m = MixplanDataParser::filterForTrackType ({}, type);
        // Equal sizes also depend on the keys of a type being distinct, since equal ones would
        // fall together in the map.
        EXPECT_EQ ((int) m.size(), type.keys.size());
        for (const auto& key : type.keys)
        {
            ASSERT_EQ (m.count (key), 1u) << key;
            EXPECT_TRUE (m.at (key).isEmpty());
        }
    }

    const auto master = getAllTrackTypes()[21];
    ASSERT_EQ (master.name, "Master");
    // The text has no colon, so parsing gives an empty map, and filtering still returns all 29
    // master keys.
    EXPECT_EQ (MixplanDataParser::filterForTrackType (MixplanDataParser::parse ("not a report at all"), master).size(), 29u);
}

TEST (MixplanDataParser, SafeToUseFromSeveralThreadsAtOnce)
{
    // One text shared by all threads and only read. It holds a prefixed key, a bare one and a line
    // belonging to another track type.
    const juce::String text ("BREVANT \nEnek\nEnek lowcut: 116 \nDelay: 187.5 \nLabcin release\t: 11 \n");
    const auto vocal = getAllTrackTypes()[0];
    std::vector<std::thread> threads;
    std::atomic<int> mismatches { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&] {
            for (int n = 0; n < 500; ++n)
            {
                const auto m = MixplanDataParser::filterForTrackType (MixplanDataParser::parse (text), vocal);
                // "lowcut" is found through "Enek lowcut" and "Delay" through the bare key, while
                // "cut1" is missing from the text and must be empty. Both lookup paths are thus
                // used in every round.
                if (m.size() != 31 || m.at ("lowcut") != "116" || m.at ("Delay") != "187.5" || m.at ("cut1").isNotEmpty())
                    ++mismatches;
            }
        });
    // The lambdas refer to text, vocal and mismatches by reference, so the threads have to end
    // before these locals do.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ (mismatches.load(), 0);
}
