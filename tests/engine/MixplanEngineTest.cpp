/*
 * Runs song inputs through MixplanEngine::generate and compares the text with worked tables from
 * MixplanReportExpectations.h; the rounding, number and key-name helpers get their own tables of
 * cases. A report is cut up by linesOf, and valueOf then isolates the part of a key line that may
 * vary with the song. Line numbers in the tables and messages count from 1 while the vectors count
 * from 0, hence the frequent "- 1". Line counts are asserted before lines are indexed, so a report
 * of the wrong length stops the test instead of reading past the end.
 */
#include "engine/MixplanEngine.h"

#include "MixplanReportExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using MixplanEngine::Inputs;

// Loop bounds and index arithmetic depend on this number, so the default-song test first asserts
// that the expectation table has exactly this many entries.
constexpr int reportLineCount = 316;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Used for failure messages only. std::to_string writes six decimals, so tempos such as 1.0e-310
// and 1.0e-300 both read as 0.000000 here.
std::string describe (const Inputs& song)
{
    return std::to_string (song.tempo) + " BPM, " + std::to_string (song.tuning) + " Hz, root "
           + std::to_string (song.keyRoot) + (song.keyMajor ? " major" : " minor");
}

// Splits at line feeds; a text that does not end with one yields an extra
// (unterminated) last entry, which the line-count checks then catch.
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;

    // Stopping when start reaches the size means that a final line feed adds no empty entry and
    // that empty text gives no lines. Two line feeds in a row still give an empty entry, so line
    // numbers stay right.
    while (start < text.size())
    {
        const auto end = text.find ('\n', start);
        if (end == std::string::npos)
        {
            lines.push_back (text.substr (start));
            break;
        }
        lines.push_back (text.substr (start, end - start));
        start = end + 1;
    }

    return lines;
}

std::string expectedAMinorReport()
{
    // Each line gets a line feed, the last one included, so comparing against this text also
    // checks how the report ends.
    std::string text;
    for (const char* line : reportAMinor120)
        text += std::string (line) + '\n';
    return text;
}

// Takes a line number counted from 1. The search is linear, so computedLines need not be sorted.
bool isComputedLine (int lineNumber)
{
    return std::find (std::begin (computedLines), std::end (computedLines), lineNumber) != std::end (computedLines);
}

// The value of a key line: what follows ": ", without the trailing blank.
std::string valueOf (const std::string& line)
{
    // Expects a line that contains ": ", because the search result is used unchecked. The blank is
    // part of the pattern, so a tab before the colon stays in the key and a ratio keeps its own
    // colon: "Labcin release\t: 14 " gives "14" and "Backing Voc  Comp Ratio: 4.2:1 " gives
    // "4.2:1".
    const auto colon = line.find (": ");
    auto value = line.substr (colon + 2);
    if (! value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

// The songs that the structure checks run over: ordinary ones, every kind of
// unusable tempo, tempos far outside the usual range and odd key roots and tunings.
std::vector<Inputs> structureSongs()
{
    // The fields are tempo, tuning, key root and major. The two tiny tempos sit on either side of
    // a limit: a beat lasts 60000 / tempo ms, which overflows for 1.0e-310 but is a finite 6e304
    // for 1.0e-300. The last two songs combine roots outside 0..11 with tunings that are neither
    // 440 nor 432.
    return { { 120.0, 440, 9, false }, g432Major90, g432Minor90, cSharpMinor174, fSharpMajor432At97_3,
             aMinor144, gSharpMinor432At50, cMinor80, aMinor566, aMinor1000,
             { 0.0, 440, 9, false }, { notANumber, 432, 7, true }, { infinity, 440, 2, true }, { -infinity, 440, 5, false },
             { 1.0e-310, 432, 11, false }, { 1.0e-300, 440, 9, false }, { 1.0e300, 440, 9, false },
             { std::numeric_limits<double>::max(), 432, 3, true }, { 50.0, 0, -1, true }, { 180.0, 433, 25, false } };
}
} // namespace

//==============================================================================
TEST (RoundToPlaces, RoundsHalfAwayFromZeroAfterPreRounding)
{
    // With one place, 281.25 scales to 2812.5, adding 0.5 and flooring gives 2813, and the result
    // is 281.3. Negative values mirror this, so -1.45 becomes -1.5. 5771.1449999999995 scales to
    // 57711.45, short of the half, and stays at 5771.1.
    struct Case { double value; int places; double expected; };
    const Case cases[] = {
        { 2.4999999999999996, 0, 3.0 },      // pre-rounding to 15 digits lifts it to the half
        { -2.5, 0, -3.0 },
        { 2.5, 0, 3.0 },
        { 35.5, 0, 36.0 },                   // half-even would give 36 too; 98.5 tells them apart
        { 98.5, 0, 99.0 },
        { 27.5, 0, 28.0 },
        { 0.25, 0, 0.0 },
        { 116.49, 1, 116.5 },
        { -116.49, 1, -116.5 },
        { 281.25, 1, 281.3 },
        { 1.45, 1, 1.5 },
        { -1.45, 1, -1.5 },
        { 0.15, 1, 0.2 },                    // stored as 0.1499999999999999944
        { 0.05, 1, 0.1 },
        { -0.05, 1, -0.1 },
        { 5970.1499999999996, 1, 5970.2 },   // 199.005 x 30: printf-style rounding gives 5970.1
        { 5771.1449999999995, 1, 5771.1 },
        { 1.0e-5, 0, 0.0 },
        { 1.0e-5, 1, 0.0 },
        { 0.49999999999999994, 0, 1.0 },     // floor (x + 0.5) is applied literally
        { 999999999999999.4, 0, 999999999999999.0 },
        { 99999999999999.94, 1, 99999999999999.9 },
        { 1.0e15, 0, 1.0e15 },               // too large to scale: unchanged
        { -1.0e15, 0, -1.0e15 },
        { 1.5e15 + 0.5, 0, 1.5e15 + 0.5 },
        { 1.0e300, 1, 1.0e300 },
        { 123.456, 22, 123.456 },
        { 123.456, -1, 123.456 },            // places outside 0..22 leave the value alone
        { 123.456, 23, 123.456 },
    };

    // EXPECT_EQ allows no tolerance for doubles, so the result must be the very value that the
    // expected literal names. A result one unit off in the last place fails.
    for (const auto& c : cases)
        EXPECT_EQ (MixplanEngine::roundToPlaces (c.value, c.places), c.expected)
            << "roundToPlaces (" << c.value << ", " << c.places << ")";
}

TEST (RoundToPlaces, LeavesZeroInfinityAndNaNUnchanged)
{
    for (int places : { 0, 1 })
    {
        EXPECT_EQ (MixplanEngine::roundToPlaces (0.0, places), 0.0);
        // -0.0 == 0.0 holds, so an equality check cannot see the sign of a zero; signbit can. NaN
        // needs isnan below for a similar reason, as it does not even equal itself.
        EXPECT_FALSE (std::signbit (MixplanEngine::roundToPlaces (0.0, places)));
        EXPECT_TRUE (std::signbit (MixplanEngine::roundToPlaces (-0.0, places)));
        EXPECT_EQ (MixplanEngine::roundToPlaces (infinity, places), infinity);
        EXPECT_EQ (MixplanEngine::roundToPlaces (-infinity, places), -infinity);
        EXPECT_TRUE (std::isnan (MixplanEngine::roundToPlaces (notANumber, places)));
    }
}

TEST (Num, WritesFourteenSignificantDigitsInGeneralNotation)
{
    // General notation turns to an exponent when the decimal exponent is below -4 or reaches the
    // precision of 14. Thus 1.0e13 is written out but 1.0e14 is "1e+14", and 0.0001 is written out
    // but 0.00001 is "1e-05". Negative zero must lose its sign.
    struct Case { double value; const char* expected; };
    const Case cases[] = {
        { 116.0, "116" },   { 15.5, "15.5" },     { 187.5, "187.5" },   { 28.0, "28" },
        { 25.0, "25" },     { 5970.2, "5970.2" }, { 0.1, "0.1" },       { -3.5, "-3.5" },
        { -26.0, "-26" },   { 0.0, "0" },         { -0.0, "0" },        { 0.0001, "0.0001" },
        { 0.00001, "1e-05" }, { 1.0e13, "10000000000000" },           { 1.0e14, "1e+14" },
        { 1.0e15, "1e+15" }, { 6.0e304, "6e+304" }, { 1234567.8, "1234567.8" },
        { 2.0 / 3.0, "0.66666666666667" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MixplanEngine::num (c.value), c.expected) << "value " << c.value;
}

TEST (KeyDisplayName, NamesTheKeyAndWrapsTheRoot)
{
    // Root 0 is C, and roots wrap modulo 12 upwards from negative values: -13 + 24 = 11 gives B.
    // At the limits, INT_MIN leaves -8, which wraps to 4 (E), and INT_MAX leaves 7 (G).
    struct Case { int root; bool major; const char* expected; };
    const Case cases[] = {
        { 9, false, "Am" },  { 1, true, "C#" },  { -1, false, "Bm" }, { 13, true, "C#" },
        { 6, true, "F#" },   { -13, false, "Bm" }, { 0, true, "C" },  { 11, true, "B" },
        { 7, false, "Gm" },  { 10, false, "A#m" }, { 12, false, "Cm" }, { -12, true, "C" },
        { INT_MIN, true, "E" }, { INT_MAX, false, "Gm" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MixplanEngine::keyDisplayName (c.root, c.major), c.expected)
            << "root " << c.root << (c.major ? " major" : " minor");
}

//==============================================================================
TEST (MixplanReport, DefaultSongMatchesTheWorkedReportLineByLine)
{
    const auto text = MixplanEngine::generate ({ 120.0, 440, 9, false });
    const auto lines = linesOf (text);

    // Both sizes have to be right before the loop below, which indexes the table and the report
    // with the same counter.
    ASSERT_EQ (std::size (reportAMinor120), static_cast<size_t> (reportLineCount));
    ASSERT_EQ (lines.size(), static_cast<size_t> (reportLineCount));

    for (int i = 0; i < reportLineCount; ++i)
        EXPECT_EQ (lines[(size_t) i], reportAMinor120[i]) << "line " << i + 1;

    // The line-by-line loop names the line that differs, but it would also accept a report without
    // its final line feed. This comparison and the byte count close that gap.
    EXPECT_EQ (text, expectedAMinorReport());
    EXPECT_EQ (text.size(), 6864u);
}

TEST (MixplanReport, DefaultInputsAreTheDefaultSong)
{
    // Ties the default member values of Inputs to the worked song, so changing a default that
    // affects the report shows up here.
    EXPECT_EQ (MixplanEngine::generate (Inputs {}), expectedAMinorReport());
}

TEST (MixplanReport, WorkedLinesOfOtherSongs)
{
    for (const auto& worked : workedLines)
    {
        const auto lines = linesOf (MixplanEngine::generate (worked.song));
        ASSERT_EQ (lines.size(), static_cast<size_t> (reportLineCount)) << describe (worked.song);
        // Each entry names a song, a line number counted from 1 and that line's complete text,
        // trailing blank included.
        EXPECT_EQ (lines[(size_t) worked.line - 1], worked.text)
            << describe (worked.song) << ", line " << worked.line;
    }
}

TEST (MixplanReport, LinesOfOneFormulaCarryOneValue)
{
    for (const auto& song : structureSongs())
    {
        const auto lines = linesOf (MixplanEngine::generate (song));
        ASSERT_EQ (lines.size(), static_cast<size_t> (reportLineCount)) << describe (song);

        // Each line is held against the first of its group. Only the values are compared, because
        // the keys differ and a trailing blank may be absent.
        for (const auto& group : linesSharingAFormula)
            for (int line : group)
                EXPECT_EQ (valueOf (lines[(size_t) line - 1]), valueOf (lines[(size_t) group.front() - 1]))
                    << describe (song) << ", line " << line << " against line " << group.front();
    }
}

TEST (MixplanReport, EveryReportHasTheSameLinesAndFixedTexts)
{
    // A number dropped from computedLines would make that line count as fixed text and be held to
    // the A minor wording for other songs. The count notices a table that has lost or gained
    // entries.
    ASSERT_EQ (std::size (computedLines), 154u);

    for (const auto& song : structureSongs())
    {
        SCOPED_TRACE (describe (song));
        const auto text = MixplanEngine::generate (song);

        ASSERT_FALSE (text.empty());
        EXPECT_EQ (text.back(), '\n');
        EXPECT_EQ (text.find ('\r'), std::string::npos);
        EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), reportLineCount);

        // Where char is signed, bytes from 0x80 up are negative and fail the first bound; where it
        // is unsigned they fail the second. The cast to unsigned char makes the message show them
        // as 128 to 255.
        for (char c : text)
            EXPECT_TRUE (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f)) << "byte " << int ((unsigned char) c);

        const auto lines = linesOf (text);
        ASSERT_EQ (lines.size(), static_cast<size_t> (reportLineCount));

        // Collects the text before the first colon of each key line, to prove that no key occurs
        // twice.
        std::set<std::string> keys;
        int keyLines = 0;

        for (int n = 1; n <= reportLineCount; ++n)
        {
            const std::string& line = lines[(size_t) n - 1];
            const std::string expected = reportAMinor120[n - 1];

            if (! isComputedLine (n))
            {
                EXPECT_EQ (line, expected) << "line " << n;
                if (expected.find (':') == std::string::npos)
                    continue; // header or section line
            }
            else
            {
                // The key, its spacing and the ": " must match the A minor report exactly; only
                // what follows may differ between songs.
                const auto keyEnd = expected.find (": ") + 2;
                EXPECT_EQ (line.substr (0, keyEnd), expected.substr (0, keyEnd)) << "line " << n;

                const auto value = valueOf (line);
                EXPECT_FALSE (value.empty()) << "line " << n;
                // The permitted characters cover digits, signs, point and exponent, so "inf" or
                // "nan" fails. This matters for the songs with infinite, NaN or huge tempos.
                EXPECT_EQ (value.find_first_not_of ("-0123456789.e+"), std::string::npos) << "line " << n << ": " << line;
                EXPECT_EQ (line.back() == ' ', n != 288) << "line " << n;
            }

            ++keyLines;
            // insert reports false in second when the key is already in the set. Tabs and double
            // blanks count as part of the key here.
            EXPECT_TRUE (keys.insert (line.substr (0, line.find (':'))).second) << "key twice, line " << n;
        }

        // The remaining 20 of the 316 lines are the header and the 19 section lines.
        EXPECT_EQ (keyLines, 296);
    }
}

TEST (MixplanReport, ByteLevelDetails)
{
    const auto lines = linesOf (MixplanEngine::generate (g432Major90));
    ASSERT_EQ (lines.size(), static_cast<size_t> (reportLineCount));

    EXPECT_EQ (lines[0], "BREVANT ");
    EXPECT_EQ (lines[139], "Labcin release\t: 14 ");
    EXPECT_EQ (lines[236], "Dobbusz attack\t: 21.7 ");
    EXPECT_EQ (lines[247], "Backing Voc  Comp Attack: 5.4 ");
    EXPECT_EQ (lines[248], "Backing Voc  Comp Release: 255 ");
    EXPECT_EQ (lines[249], "Backing Voc  Comp Ratio: 4.2:1 ");
    EXPECT_EQ (lines[250], "Backing Voc Comp Knee: soft ");
    EXPECT_EQ (lines[25], "Stability Release: 400 ?> ");
    EXPECT_EQ (lines[287], "Master lim release: 34");
    EXPECT_EQ (lines[315], "Diszito room highcut Q: 6 dB/octave ");
    EXPECT_EQ (lines[19], "Enek attack: 14 "); // a rounded value whose decimal is zero has no point

    const std::pair<int, const char*> sections[] = {
        { 2, "Enek" },     { 30, "Basszus" },   { 54, "Kiseret" },   { 68, "Diszito" },
        { 82, "Labdob" },  { 104, "Pergo" },    { 130, "Labcin" },   { 144, "Tam1" },
        { 163, "Tam2" },   { 182, "Tam3" },     { 201, "Tam4" },     { 220, "Overhead" },
        { 236, "Dobbusz" }, { 242, "Backing Vocals Bus" }, { 259, "Maszter" },
        { 289, "Enek Room" }, { 296, "Kisero Room" }, { 303, "Dob Room" }, { 310, "Diszito Room" },
    };

    // The comparison is exact, so section lines carry no trailing blank, unlike the header line
    // "BREVANT ".
    for (const auto& [line, word] : sections)
        EXPECT_EQ (lines[(size_t) line - 1], word) << "line " << line;
}

//==============================================================================
TEST (MixplanReport, UnusableTempoGivesTheReportOf120Bpm)
{
    // Both signs of zero and NaN are listed because they can take different paths through
    // comparisons: NaN fails every ordered comparison, and -0.0 is not less than zero.
    const double unusable[] = { 0.0, -0.0, -5.0, -120.0, notANumber, -notANumber, infinity, -infinity,
                                // positive, but the beat would overflow to infinity
                                1.0e-310, std::numeric_limits<double>::denorm_min() };

    // The bases differ in tuning, root and mode, which shows that only the tempo is replaced and
    // the other inputs still count.
    for (const Inputs base : { Inputs { 120.0, 440, 9, false }, Inputs { 120.0, 432, 7, true }, Inputs { 120.0, 440, 1, false } })
    {
        const auto reference = MixplanEngine::generate (base);

        for (double tempo : unusable)
        {
            auto song = base;
            song.tempo = tempo;
            EXPECT_EQ (MixplanEngine::generate (song), reference) << describe (song);
        }
    }
}

TEST (MixplanReport, KeyRootWrapsAndEveryTuningBut432Means440)
{
    const Inputs base { 97.3, 440, 9, false };

    // The % operator keeps the sign of the dividend, so a negative remainder needs 12 added: -25 %
    // 12 is -1, which becomes 11, and INT_MIN % 12 is -8, which becomes 4.
    const std::pair<int, int> sameRoots[] = { { -1, 11 }, { 12, 0 }, { 21, 9 }, { -12, 0 }, { -25, 11 }, { INT_MIN, 4 }, { INT_MAX, 7 } };
    for (const auto& [odd, plain] : sameRoots)
        for (bool major : { false, true })
        {
            auto a = base, b = base;
            a.keyRoot = odd;   a.keyMajor = major;
            b.keyRoot = plain; b.keyMajor = major;
            EXPECT_EQ (MixplanEngine::generate (a), MixplanEngine::generate (b)) << odd << " against " << plain;
        }

    const auto at440 = MixplanEngine::generate (base);
    // -432 and 864 make sure that neither the sign is dropped nor a multiple of 432 accepted.
    for (int tuning : { 0, -432, 431, 433, 441, 864, INT_MIN, INT_MAX })
    {
        auto song = base;
        song.tuning = tuning;
        EXPECT_EQ (MixplanEngine::generate (song), at440) << "tuning " << tuning;
    }

    auto at432 = base;
    at432.tuning = 432;
    // Without this check, an engine that ignored the tuning altogether would pass the loop above.
    EXPECT_NE (MixplanEngine::generate (at432), at440);
}

TEST (MixplanReport, MajorAndMinorDifferOnlyForG)
{
    for (int root = 0; root < 12; ++root)
        for (int tuning : { 440, 432 })
        {
            const auto major = MixplanEngine::generate ({ 133.3, tuning, root, true });
            const auto minor = MixplanEngine::generate ({ 133.3, tuning, root, false });

            // Root 7 is G. The other eleven roots must give the same text in both modes, at either
            // tuning.
            if (root == 7)
                EXPECT_NE (major, minor) << "tuning " << tuning;
            else
                EXPECT_EQ (major, minor) << "root " << root << ", tuning " << tuning;
        }

    // The base pitches behind the difference: 30.87 Hz for G major, 29.14 Hz for G minor.
    const auto major = linesOf (MixplanEngine::generate ({ 120.0, 440, 7, true }));
    const auto minor = linesOf (MixplanEngine::generate ({ 120.0, 440, 7, false }));
    EXPECT_EQ (major[82], "Labdob lowcut: 31 ");
    EXPECT_EQ (minor[82], "Labdob lowcut: 29 ");
    EXPECT_EQ (major[2], "Enek lowcut: 131 ");   // 30.87 x 4.236 = 130.76
    EXPECT_EQ (minor[2], "Enek lowcut: 123 ");   // 29.14 x 4.236 = 123.44
}

TEST (MixplanReport, DrumBusAttackDependsOnTheTuningOnly)
{
    for (int root = 0; root < 12; ++root)
        for (double tempo : { 50.0, 97.3, 120.0, 180.0, 0.0 })
        {
            // The figures fit 100 / (tuning / 2) * 46.979: 21.35 at 440 Hz rounds to 21.4, and
            // 21.75 at 432 Hz, more exactly 21.7495, rounds to 21.7. Mode follows the parity of
            // the root, in opposite ways on the two lines, so both modes are covered at each
            // tuning.
            EXPECT_EQ (linesOf (MixplanEngine::generate ({ tempo, 440, root, root % 2 == 0 }))[236], "Dobbusz attack\t: 21.4 ");
            EXPECT_EQ (linesOf (MixplanEngine::generate ({ tempo, 432, root, root % 2 == 1 }))[236], "Dobbusz attack\t: 21.7 ");
        }
}

//==============================================================================
TEST (MixplanReport, EqualInputsGiveByteIdenticalText)
{
    for (const auto& song : structureSongs())
    {
        // Two calls in a row would expose state left over from the first. Comparing text also
        // works for the NaN tempo, where comparing numbers would not.
        const auto first = MixplanEngine::generate (song);
        const auto second = MixplanEngine::generate (song);
        EXPECT_EQ (first, second) << describe (song);
    }
}

TEST (MixplanReport, SeveralThreadsGenerateTheSameTextAsOne)
{
    const auto songs = structureSongs();

    std::vector<std::string> reference;
    // The reference is complete before the first thread starts; afterwards the threads only read
    // it and the songs, so neither needs a lock.
    for (const auto& song : songs)
        reference.push_back (MixplanEngine::generate (song));

    // Workers only count, and the single check runs after the join. A fault then gives one failure
    // instead of up to 8 x 40 x 20 = 6400.
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;

    // t is captured by value because the loop goes on changing it while threads run. The rest is
    // captured by reference, which holds because the threads are joined before these locals go
    // away.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&, t]
        {
            for (int round = 0; round < 40; ++round)
                for (size_t i = 0; i < songs.size(); ++i)
                {
                    // Each thread walks the songs from a different start so that
                    // different songs are generated at the same moment.
                    const auto k = (i + (size_t) t * 3) % songs.size();
                    // With 20 songs and a step of 3, the eight threads start at songs 0, 3, 6, 9,
                    // 12, 15, 18 and 1, all different.
                    if (MixplanEngine::generate (songs[k]) != reference[k])
                        ++mismatches;
                }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mismatches.load(), 0);
}

// A host may install a global locale whose decimal point is a comma; the
// report must still use points and no digit grouping.
TEST (MixplanReport, IgnoresTheGlobalLocale)
{
    // With this facet a stream that follows the global locale would write 5472.6 as "5.472,6";
    // "\3" asks for groups of three digits.
    struct CommaDecimals : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    // The new locale owns the facet and deletes it, so there is no matching delete here. The call
    // returns the locale to be put back later.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimals));

    const auto text = MixplanEngine::generate ({ 120.0, 440, 9, false });
    const auto number = MixplanEngine::num (5472.6);

    // Restored before the checks, so that neither their messages nor later tests run under the
    // comma locale.
    std::locale::global (previous);

    EXPECT_EQ (text, expectedAMinorReport());
    EXPECT_EQ (number, "5472.6");
}
