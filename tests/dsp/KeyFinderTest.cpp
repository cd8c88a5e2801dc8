/*
 * Drives the key finder from its parts up to whole signals: key names, the key estimate from
 * twelve pitch-class sums, the vote over recent estimates, the sums themselves, then sound fed
 * sample by sample. Feeder pushes a generated signal into a finder, which analyses a block each
 * time 8192 samples have been collected; the tests then read blockCount, hasSignal, detectedKey
 * and the chroma. Blocks under the level gate are not counted, and a key appears only from the
 * 54th counted block on, so many tests feed 53 blocks and then one more. The last groups cover
 * reset, also from another thread, unusable input, and allocation on the audio path.
 */
#include "dsp/KeyFinder.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Has to equal the finder's own analysis length. The block counts and the on-bin sines below both
// rest on it.
constexpr int blockLength = 8192;
constexpr double twoPi = 6.283185307179586;

// Built from the code point, so the comparison does not depend on the encoding of the source file.
const juce::String enDash = juce::String::charToString ((juce::juce_wchar) 0x2013);

// Equal temperament with note 69 at 440 Hz; twelve notes lower, note 57 gives 220 Hz.
double noteFrequency (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

using Signal = std::function<double (long sampleIndex)>;

// Feeds whole blocks of a signal that starts at sample 0 of the first block.
struct Feeder
{
    // Held by reference, so the finder must outlive the feeder. Several feeders may share one
    // finder to alternate between signals.
    KeyFinder& finder;
    Signal signal;
    // Runs on across calls, so a signal resumes at its own phase after another feeder has had its
    // turn.
    long position = 0;

    void samples (long count)
    {
        for (long i = 0; i < count; ++i)
            finder.pushSample ((float) signal (position++));
    }

    void blocks (int count) { samples ((long) count * blockLength); }
};

Signal aMinorTriad (double sampleRate)
{
    // A3, C4, E4
    return [sampleRate] (long n)
    {
        // Three sines at 0.1 have a mean square of about 0.015, far above the level gate near
        // 1e-6.
        const double t = (double) n / sampleRate;
        return 0.1 * (std::sin (twoPi * noteFrequency (57) * t)
                      + std::sin (twoPi * noteFrequency (60) * t)
                      + std::sin (twoPi * noteFrequency (64) * t));
    };
}

// An eight-note scale, half a second per note, repeated.
Signal scale (double sampleRate, std::vector<int> notes, int transpose = 0, int harmonics = 1)
{
    return [sampleRate, notes, transpose, harmonics] (long n)
    {
        const double t = (double) n / sampleRate;
        // Half-second slots, wrapped at the end of the list: at t = 2.6 s the slot is 5, the sixth
        // note.
        const auto index = (size_t) ((long) (t / 0.5) % (long) notes.size());
        const double f = noteFrequency (notes[index] + transpose);
        double sum = 0.0;

        // Harmonic h has amplitude 1 / h, so the fundamental stays the strongest.
        for (int h = 1; h <= harmonics; ++h)
            sum += std::sin (twoPi * h * f * t) / h;

        // Eight harmonics add up to at most about 2.72, so a factor of 0.2 keeps the peak near
        // 0.54.
        return (harmonics > 1 ? 0.2 : 0.3) * sum;
    };
}

// Both scales end on the octave, so the tonic sounds twice per round and weighs more than the
// other notes.
const std::vector<int> cMajorScale { 60, 62, 64, 65, 67, 69, 71, 72 };
const std::vector<int> aMajorScale { 57, 59, 61, 62, 64, 66, 68, 69 };

// A sine that completes a whole number of cycles in every block.
Signal onBinSine (int bin, double amplitude)
{
    return [bin, amplitude] (long n)
    {
        // The remainder restarts the phase at each block boundary. As the cycles are whole there
        // is no jump, and the argument stays small however long the signal runs.
        return amplitude * std::sin (twoPi * (double) bin * (double) (n % blockLength) / blockLength);
    };
}

Signal silence()
{
    return [] (long) { return 0.0; };
}

std::unique_ptr<KeyFinder> preparedFinder (double sampleRate)
{
    auto finder = std::make_unique<KeyFinder>();
    finder->prepare (sampleRate);
    finder->reset();
    return finder;
}

// The weight of a bin at frequency f: a Gaussian in octaves around 100 * 2^1.6 Hz.
double binWeight (double f)
{
    // The centre is about 303 Hz and the deviation 1.5 octaves. At 439.45 Hz, h is about 0.357 and
    // the weight about 0.938.
    const double h = (std::log2 (f / 100.0) - 1.6) / 1.5;
    return std::exp (-h * h / 2.0);
}
} // namespace

//==============================================================================
// Key names

struct NameCase
{
    int blockCount;
    // 0 to 11 are the major keys from C upwards, 12 to 23 the minor keys in the same order, and -1
    // means no key.
    int key;
    const char* expected; // nullptr: the en dash
};

TEST (KeyFinderName, FollowsTheKeyNumberAndTheBlockCount)
{
    // Both conditions are needed for a name: at least 54 blocks and a key of 0 or more. The pair
    // 53, 21 fails on the count, the pair 100, -1 on the key.
    const NameCase cases[] = {
        { 54, 0, "C Major" },   { 54, 21, "A Minor" },  { 54, 9, "A Major" },
        { 60, 1, "C# Major" },  { 60, 13, "C# Minor" }, { 70, 11, "B Major" },
        { 70, 23, "B Minor" },  { 99, 12, "C Minor" },  { 54, 6, "F# Major" },
        { 53, 21, nullptr },    { 0, 0, nullptr },      { 54, -1, nullptr },
        { 100, -1, nullptr },
    };

    KeyFinder finder;

    for (const auto& c : cases)
    {
        // The two atomics are set directly, so the naming is tested without any audio.
        finder.blockCount.store (c.blockCount);
        finder.detectedKey.store (c.key);
        const juce::String expected = c.expected != nullptr ? juce::String (c.expected) : enDash;
        EXPECT_EQ (finder.getDetectedKeyName(), expected) << "blocks " << c.blockCount << ", key " << c.key;
    }
}

TEST (KeyFinderName, NoResultIsASingleEnDash)
{
    KeyFinder finder;
    const auto name = finder.getDetectedKeyName();
    ASSERT_EQ (name.length(), 1);
    EXPECT_EQ (name[0], (juce::juce_wchar) 0x2013);
    // The same character as UTF-8, which takes three bytes.
    EXPECT_EQ (name.toStdString(), "\xe2\x80\x93");
}

TEST (KeyFinderName, StartsWithNoKeyAndNoSignal)
{
    // Neither prepare nor reset has run here: these are the values a newly built finder shows.
    KeyFinder finder;
    EXPECT_EQ (finder.detectedKey.load(), -1);
    EXPECT_FALSE (finder.hasSignal.load());
    EXPECT_EQ (finder.blockCount.load(), 0);
    for (float c : finder.getChroma())
        EXPECT_EQ (c, 0.0f);
}

//==============================================================================
// Estimating a key from a chroma vector

namespace
{
// Krumhansl-Kessler ratings, tonic first.
const std::array<float, 12> majorRatings { 6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                           2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f };
const std::array<float, 12> minorRatings { 6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                           2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f };

// Moves a profile that starts on its tonic to another root. With root 9 the tonic lands on index 9
// (A) and the minor third, entry 3, wraps round to index 0 (C).
std::array<float, 12> rotated (const std::array<float, 12>& profile, int root)
{
    std::array<float, 12> result {};
    for (int i = 0; i < 12; ++i)
        result[(size_t) ((i + root) % 12)] = profile[(size_t) i];
    return result;
}

// The numbers index the array directly, so they must lie within 0 to 11. A repeated class still
// gives 1.
std::array<float, 12> classes (std::initializer_list<int> pitchClasses)
{
    std::array<float, 12> result {};
    for (int pc : pitchClasses)
        result[(size_t) pc] = 1.0f;
    return result;
}
} // namespace

TEST (KeyFinderEstimate, AProfileAsChromaGivesItsOwnKeyInEveryTransposition)
{
    for (int root = 0; root < 12; ++root)
    {
        // A profile correlates with itself at exactly 1 apart from rounding. That makes its own
        // key the best match and also checks the direction of the rotation.
        const auto major = rotated (majorRatings, root);
        const auto minor = rotated (minorRatings, root);

        EXPECT_EQ (KeyFinder::estimateKey (major), root) << "major root " << root;
        EXPECT_EQ (KeyFinder::estimateKey (minor), root + 12) << "minor root " << root;
        EXPECT_NEAR (KeyFinder::keyCorrelation (major, root), 1.0f, 1.0e-5f);
        EXPECT_NEAR (KeyFinder::keyCorrelation (minor, root + 12), 1.0f, 1.0e-5f);
    }
}

TEST (KeyFinderEstimate, IdealChordAndScaleVectors)
{
    struct Case
    {
        std::array<float, 12> chroma;
        int expectedKey;
        int key;               // a key whose correlation is checked
        float correlation;     // worked out with the profiles in double precision
    };

    // Cases come in pairs with one chroma: first the winning key, then a close rival, so the
    // margin between them is pinned as well. Key 16 is 12 + 4, E minor.
    const Case cases[] = {
        { classes ({ 9, 0, 4 }), 21, 21, 0.8886f },                // A C E: A minor
        { classes ({ 9, 0, 4 }), 21, 0, 0.6007f },                 //        C major behind it
        { classes ({ 0, 4, 7 }), 0, 0, 0.8338f },                  // C E G: C major
        { classes ({ 0, 4, 7 }), 0, 16, 0.7602f },                 //        E minor behind it
        { classes ({ 0, 2, 4, 5, 7, 9, 11 }), 0, 0, 0.7564f },     // C major scale
        { classes ({ 0, 2, 4, 5, 7, 9, 11 }), 0, 21, 0.7121f },    //        A minor behind it
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (KeyFinder::estimateKey (c.chroma), c.expectedKey);
        EXPECT_NEAR (KeyFinder::keyCorrelation (c.chroma, c.key), c.correlation, 1.0e-4f);
    }
}

TEST (KeyFinderEstimate, EqualCorrelationsGoToTheEarliestCandidate)
{
    // No spread: every correlation is 0, and C major comes first.
    std::array<float, 12> flat {};
    // Twelve equal values have no variance, which would make a plain correlation 0 / 0; the finder
    // must return exactly 0 instead. The level of 0.3 keeps this apart from the empty vector,
    // which gives -1.
    flat.fill (0.3f);
    EXPECT_EQ (KeyFinder::estimateKey (flat), 0);
    EXPECT_EQ (KeyFinder::keyCorrelation (flat, 5), 0.0f);

    // Scaling the vector changes nothing.
    const auto aceLoud = classes ({ 9, 0, 4 });
    // A millionth of the level is still well above the limit under which a vector counts as empty.
    std::array<float, 12> aceQuiet {};
    for (size_t i = 0; i < 12; ++i)
        aceQuiet[i] = aceLoud[i] * 1.0e-6f;
    EXPECT_EQ (KeyFinder::estimateKey (aceQuiet), 21);
}

TEST (KeyFinderEstimate, AnEmptyVectorGivesNoKey)
{
    std::array<float, 12> zeros {};
    EXPECT_EQ (KeyFinder::estimateKey (zeros), -1);

    // This chord scaled to 0.9e-8 is treated as empty, and scaled to 1.1e-8 it gives its usual
    // key, so the limit is held between the two.
    auto tiny = classes ({ 9, 0, 4 });
    for (auto& c : tiny)
        c *= 0.9e-8f;
    EXPECT_EQ (KeyFinder::estimateKey (tiny), -1);

    auto justEnough = classes ({ 9, 0, 4 });
    for (auto& c : justEnough)
        c *= 1.1e-8f;
    EXPECT_EQ (KeyFinder::estimateKey (justEnough), 21);
}

//==============================================================================
// Voting over the recent estimates

TEST (KeyFinderVote, MostFrequentKeyWithLowestKeyOnTies)
{
    struct Case
    {
        // Oldest first; the last entry is the newest estimate.
        std::vector<int> pushed;
        int expected;
    };

    // An estimate of -1 takes a place but is no candidate while a real key is present: one 4 beats
    // three of them. On ties the lower number wins whatever the order, so 23 followed by 0 gives
    // 0.
    const Case cases[] = {
        { {}, -1 },
        { { -1, -1, -1 }, -1 },
        { { -1, -1, -1, 4 }, 4 },
        { { 21 }, 21 },
        { { 2, 2, 2, 9, 9, 9, 14 }, 2 },
        { { 9, 9, 9, 14, 2, 2, 2 }, 2 },
        { { 14, 14, 2, 2 }, 2 },
        { { 23, 0 }, 0 },
        { { 5, -1, 7, -1, 7 }, 7 },
        // Only the last seven count: the first 1 has dropped out, leaving 3 x 1
        // against 4 x 3 (with eight kept it would be a 4 : 4 tie won by 1).
        { { 1, 3, 3, 3, 3, 1, 1, 1 }, 3 },
        { { 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8 }, 8 },
    };

    for (const auto& c : cases)
    {
        KeyFinder::History history;
        for (int key : c.pushed)
            history.push (key);

        EXPECT_EQ (history.vote(), c.expected);
        EXPECT_LE (history.size(), 7);
    }
}

TEST (KeyFinderVote, KeepsTheSevenNewestInOrder)
{
    KeyFinder::History history;
    for (int key = 0; key < 10; ++key)
        history.push (key);

    // Ten pushes of 0 to 9 drop 0, 1 and 2. Index 0 is the oldest one kept, hence i + 3.
    ASSERT_EQ (history.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (history[i], i + 3);

    history.clear();
    EXPECT_EQ (history.size(), 0);
    EXPECT_EQ (history.vote(), -1);
}

TEST (KeyFinderVote, ANewKeyNeedsFourConsecutiveEstimates)
{
    KeyFinder::History history;
    for (int i = 0; i < 7; ++i)
        history.push (5);

    // After three new estimates the seven places hold four 5s and three 7s; the fourth turns that
    // into three against four. This is the delay a listener sees before a key change shows.
    const int expectedAfterEachNewEstimate[] = { 5, 5, 5, 7, 7, 7, 7 };
    for (int expected : expectedAfterEachNewEstimate)
    {
        history.push (7);
        EXPECT_EQ (history.vote(), expected);
    }
}

//==============================================================================
// The pitch-class sums

namespace
{
struct Contribution
{
    // The bin's frequency is this number times the sample rate over the block length.
    int bin;
    double magnitudeFactor;  // of the amplitude times the block length
    int pitchClass;
};

struct ChromaCase
{
    const char* what;
    double sampleRate;
    int sineBin;
    // Bins outside the range the finder uses are left out. An empty list means that every sum
    // stays near zero.
    std::vector<Contribution> contributions;
};

// A periodic Hann window spreads an on-bin sine of amplitude A over its own bin
// (A N / 4) and its two neighbours (A N / 8 each), and nowhere else.
std::array<double, 12> expectedChroma (const ChromaCase& c, double amplitude)
{
    std::array<double, 12> result {};
    for (const auto& part : c.contributions)
    {
        // For bin 75 at 48 kHz: 75 * 48000 / 8192 = 439.45 Hz, and at amplitude 0.5 the magnitude
        // is 0.25 * 0.5 * 8192 = 1024. With its two neighbours at 512 each and the weights
        // applied, A collects roughly 1920.
        const double f = part.bin * c.sampleRate / blockLength;
        result[(size_t) part.pitchClass] += binWeight (f) * part.magnitudeFactor * amplitude * blockLength;
    }
    return result;
}

const std::vector<ChromaCase>& chromaCases()
{
    // Built once and kept for the whole run, so callers may hold references to single cases. The
    // odd rates give round bin widths: 163840 / 8192 = 20 Hz and 40960 / 8192 = 5 Hz, which puts a
    // bin exactly on each edge of the range.
    static const std::vector<ChromaCase> cases {
        // 439.45 Hz; its neighbours 433.6 and 445.3 Hz also round to A.
        { "48 kHz, bin 75", 48000.0, 75, { { 74, 0.125, 9 }, { 75, 0.25, 9 }, { 76, 0.125, 9 } } },
        // 258.4 Hz rounds to C, 263.8 Hz to C, 253.0 Hz to B.
        { "44.1 kHz, bin 48", 44100.0, 48, { { 47, 0.125, 11 }, { 48, 0.25, 0 }, { 49, 0.125, 0 } } },
        // Bin 2 lies exactly on 40 Hz (D#); bin 1 is never used; bin 3 is 60 Hz (B).
        { "lowest edge", 163840.0, 2, { { 2, 0.25, 3 }, { 3, 0.125, 11 } } },
        // Bin 400 lies exactly on 2000 Hz (B); bin 401 at 2005 Hz is left out.
        { "highest edge", 40960.0, 400, { { 399, 0.125, 11 }, { 400, 0.25, 11 } } },
        // Everything above 2 kHz is left out.
        { "above the range", 48000.0, 400, {} },
    };
    return cases;
}
} // namespace

TEST (KeyFinderChroma, AnOnBinSineFillsTheExpectedPitchClasses)
{
    const double amplitude = 0.5;

    for (const auto& c : chromaCases())
    {
        SCOPED_TRACE (c.what);
        auto finder = preparedFinder (c.sampleRate);
        Feeder feed { *finder, onBinSine (c.sineBin, amplitude) };
        // One block only, so no leak has touched the sums and they equal the spectrum of that
        // block.
        feed.blocks (1);

        ASSERT_TRUE (finder->hasSignal.load());
        ASSERT_EQ (finder->blockCount.load(), 1);

        const auto expected = expectedChroma (c, amplitude);
        const auto& chroma = finder->getChroma();

        for (size_t pc = 0; pc < 12; ++pc)
        {
            // The transform's rounding leaves small values in the other bins.
            const double tolerance = 1.0e-4 * amplitude * blockLength / 4;
            // The absolute part is about 0.1 here and covers classes that should be empty. For a
            // sum near 1920 the relative part, about 0.19, takes over.
            EXPECT_NEAR (chroma[pc], expected[pc], std::max (tolerance, expected[pc] * 1.0e-4)) << "pitch class " << pc;
        }
    }
}

TEST (KeyFinderChroma, SumsLeakBeforeEachNewBlockAndFreezeInSilence)
{
    const double amplitude = 0.5;
    const auto& c = chromaCases()[0];
    const double single = expectedChroma (c, amplitude)[9];

    auto finder = preparedFinder (c.sampleRate);
    // Both feeders push whole blocks into one finder, so each analysed block holds either sine or
    // silence and never a mixture.
    Feeder sine { *finder, onBinSine (c.sineBin, amplitude) };
    Feeder quiet { *finder, silence() };

    sine.blocks (1);
    EXPECT_NEAR (finder->getChroma()[9], single, single * 1.0e-4);

    sine.blocks (1);
    // The old sum is scaled by 0.995 before the new block is added, giving 1.995 times a single
    // block. Leaking after the addition would give 0.995 times that.
    const double afterTwo = 0.995 * single + single;
    EXPECT_NEAR (finder->getChroma()[9], afterTwo, afterTwo * 1.0e-4);

    // Silent blocks neither leak the sums nor count.
    quiet.blocks (3);
    EXPECT_FALSE (finder->hasSignal.load());
    EXPECT_EQ (finder->blockCount.load(), 2);
    EXPECT_NEAR (finder->getChroma()[9], afterTwo, afterTwo * 1.0e-4);

    sine.blocks (1);
    EXPECT_TRUE (finder->hasSignal.load());
    EXPECT_EQ (finder->blockCount.load(), 3);
    // Only one further leak despite three silent blocks in between: 0.995 * 1.995 + 1 = 2.985
    // times a single block.
    const double afterThree = 0.995 * afterTwo + single;
    EXPECT_NEAR (finder->getChroma()[9], afterThree, afterThree * 1.0e-4);
}

//==============================================================================
// Whole signals

TEST (KeyFinderSignal, FirstResultAfterTheFiftyFourthBlockWithSignal)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        auto finder = preparedFinder (rate);
        Feeder feed { *finder, aMinorTriad (rate) };

        feed.blocks (53);
        // Stops one sample short of the 54th block, to show that a partly filled block changes
        // nothing.
        feed.samples (blockLength - 1);
        EXPECT_EQ (finder->blockCount.load(), 53);
        EXPECT_EQ (finder->detectedKey.load(), -1);
        EXPECT_EQ (finder->getDetectedKeyName(), enDash);

        // The analysis runs inside the call that completes the block, so the result can be read
        // straight away.
        feed.samples (1);
        EXPECT_EQ (finder->blockCount.load(), 54);
        EXPECT_EQ (finder->detectedKey.load(), 21);
        EXPECT_EQ (finder->getDetectedKeyName(), "A Minor");

        // 54 blocks of 8192 samples: about 10.0 s at 44.1 kHz, 9.2 s at 48 kHz.
        EXPECT_NEAR ((double) feed.position / rate, rate == 44100.0 ? 10.03 : 9.216, 0.005);
    }
}

TEST (KeyFinderSignal, SilentBlocksDoNotCountTowardsTheFirstResult)
{
    auto finder = preparedFinder (44100.0);
    Feeder triad { *finder, aMinorTriad (44100.0) };
    Feeder quiet { *finder, silence() };

    // 106 blocks pass here, but only the 53 with sound may count. Silence in between must not
    // restart the count either.
    for (int i = 0; i < 53; ++i)
    {
        triad.blocks (1);
        quiet.blocks (1);
    }

    EXPECT_EQ (finder->blockCount.load(), 53);
    EXPECT_EQ (finder->detectedKey.load(), -1);

    triad.blocks (1);
    EXPECT_EQ (finder->blockCount.load(), 54);
    EXPECT_EQ (finder->getDetectedKeyName(), "A Minor");
}

struct SongCase
{
    const char* what;
    double sampleRate;
    // Takes the sample rate, so that the signal is generated at the same rate the finder was
    // prepared with.
    std::function<Signal (double)> make;
    const char* expected;
};

TEST (KeyFinderSignal, RecognisesChordsAndScales)
{
    // Each scale is checked against its relative minor, which shares all its notes. The bass case
    // starts at note 57 - 24 = 33, 55 Hz, not far above the 40 Hz edge.
    const SongCase cases[] = {
        { "A C E triad", 44100.0, aMinorTriad, "A Minor" },
        { "A C E triad", 48000.0, aMinorTriad, "A Minor" },
        { "C major scale", 44100.0, [] (double fs) { return scale (fs, cMajorScale); }, "C Major" },
        { "C major scale", 48000.0, [] (double fs) { return scale (fs, cMajorScale); }, "C Major" },
        { "A major scale", 44100.0, [] (double fs) { return scale (fs, aMajorScale); }, "A Major" },
        { "A major scale", 48000.0, [] (double fs) { return scale (fs, aMajorScale); }, "A Major" },
        // Two octaves lower, with eight harmonics, as a bass would play it.
        { "A major bass scale", 44100.0, [] (double fs) { return scale (fs, aMajorScale, -24, 8); }, "A Major" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (c.sampleRate));
        auto finder = preparedFinder (c.sampleRate);
        Feeder feed { *finder, c.make (c.sampleRate) };

        // The result holds from the first estimate on, through a minute of music.
        feed.blocks (54);
        EXPECT_EQ (finder->getDetectedKeyName(), c.expected);

        // Checked after each block, because a brief flip to another key would go unnoticed at the
        // end. At 44.1 kHz this runs to block 323.
        while ((double) feed.position < 60.0 * c.sampleRate)
        {
            feed.blocks (1);
            ASSERT_EQ (finder->getDetectedKeyName(), c.expected) << "after " << finder->blockCount.load() << " blocks";
        }
    }
}

TEST (KeyFinderSignal, NearSilenceShowsNoSignalAndNoKey)
{
    struct Case
    {
        double amplitude;   // of an on-bin 440 Hz-ish sine: mean square = amplitude^2 / 2
        bool signal;
    };

    // The two amplitudes sit just either side of a mean square of 1e-6, which pins the gate.
    const Case cases[] = {
        { 0.0, false },
        { 0.00141, false },  // mean square 0.994e-6
        { 0.00142, true },   // mean square 1.008e-6
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amplitude);
        auto finder = preparedFinder (48000.0);
        Feeder feed { *finder, onBinSine (75, c.amplitude) };
        // More than the 54 blocks a first result needs, so a missing key comes from the gate and
        // not from too short a signal.
        feed.blocks (60);

        EXPECT_EQ (finder->hasSignal.load(), c.signal);
        EXPECT_EQ (finder->blockCount.load(), c.signal ? 60 : 0);

        if (! c.signal)
        {
            EXPECT_EQ (finder->detectedKey.load(), -1);
            EXPECT_EQ (finder->getDetectedKeyName(), enDash);
        }
    }
}

TEST (KeyFinderSignal, SilenceKeepsTheKeyAndMusicBringsItBackAtOnce)
{
    auto finder = preparedFinder (44100.0);
    Feeder triad { *finder, aMinorTriad (44100.0) };
    Feeder quiet { *finder, silence() };

    triad.blocks (60);
    ASSERT_EQ (finder->detectedKey.load(), 21);
    // A copy, not a reference to the finder's own array; otherwise the comparison below would hold
    // whatever happened.
    const auto chromaBefore = finder->getChroma();

    quiet.blocks (20);
    EXPECT_FALSE (finder->hasSignal.load());
    EXPECT_EQ (finder->detectedKey.load(), 21);
    EXPECT_EQ (finder->blockCount.load(), 60);
    // Exact equality: not even one leak may have been applied during the silence.
    EXPECT_EQ (finder->getChroma(), chromaBefore);

    // The count is still 60 from before, so one block is enough and no new wait for 54 begins.
    triad.blocks (1);
    EXPECT_TRUE (finder->hasSignal.load());
    EXPECT_EQ (finder->getDetectedKeyName(), "A Minor");
}

//==============================================================================
// Reset

TEST (KeyFinderReset, ClearsTheShownStateAtOnce)
{
    auto finder = preparedFinder (44100.0);
    Feeder triad { *finder, aMinorTriad (44100.0) };
    triad.blocks (60);
    ASSERT_EQ (finder->getDetectedKeyName(), "A Minor");
    ASSERT_TRUE (finder->hasSignal.load());

    // No sample is pushed between this call and the checks: what the display reads must change in
    // the call itself, not with the next analysis.
    finder->reset();

    EXPECT_EQ (finder->detectedKey.load(), -1);
    EXPECT_FALSE (finder->hasSignal.load());
    EXPECT_EQ (finder->blockCount.load(), 0);
    EXPECT_EQ (finder->getDetectedKeyName(), enDash);
}

TEST (KeyFinderReset, StartsTheAnalysisAfresh)
{
    // Without the reset, 54 blocks of a C major scale after 100 blocks of an
    // A minor triad still read as A minor: the old sums fade too slowly.
    for (const bool withReset : { true, false })
    {
        SCOPED_TRACE (withReset ? "with reset" : "without reset");
        auto finder = preparedFinder (44100.0);
        Feeder triad { *finder, aMinorTriad (44100.0) };
        Feeder scaleFeed { *finder, scale (44100.0, cMajorScale) };

        triad.blocks (100);
        ASSERT_EQ (finder->getDetectedKeyName(), "A Minor");

        if (withReset)
            finder->reset();

        // With a leak of 0.995 per block, 100 triad blocks have built up a weight of about 79, and
        // 54 blocks later some 60 of it remain against about 47 for the scale. That is why the old
        // key survives without a reset.
        scaleFeed.blocks (53);
        if (withReset)
        {
            EXPECT_EQ (finder->blockCount.load(), 53);
            EXPECT_EQ (finder->detectedKey.load(), -1);
        }

        scaleFeed.blocks (1);
        EXPECT_EQ (finder->getDetectedKeyName(), withReset ? "C Major" : "A Minor");
    }
}

TEST (KeyFinderReset, KeepsTheBlockBeingCollected)
{
    auto finder = preparedFinder (48000.0);
    Feeder feed { *finder, onBinSine (75, 0.5) };

    // Half a block before the reset and half after it make one whole block. Had the reset dropped
    // the collected samples, the count would still be 0.
    feed.samples (blockLength / 2);
    finder->reset();
    feed.samples (blockLength / 2);

    EXPECT_EQ (finder->blockCount.load(), 1);
    EXPECT_TRUE (finder->hasSignal.load());
}

TEST (KeyFinderReset, FromAnotherThreadNeverLeavesAPartialState)
{
    const double rate = 44100.0;
    auto finder = preparedFinder (rate);
    const auto triad = aMinorTriad (rate);

    // Shared by the three threads, hence atomic. The assertion on badValue waits until the threads
    // have been joined.
    std::atomic<bool> stop { false };
    std::atomic<bool> badValue { false };

    // The only thread that pushes samples while the resets run. It looks at the stop flag once per
    // 512 samples, so it may end in the middle of an analysis block.
    std::thread audio ([&]
    {
        long n = 0;
        while (! stop.load())
            for (int i = 0; i < 512; ++i)
                finder->pushSample ((float) triad (n++));
    });

    std::thread reader ([&]
    {
        while (! stop.load())
        {
            // Key and count are two separate loads and a reset may fall between them. Only the
            // range of each is checked, not whether they belong together.
            const int key = finder->detectedKey.load();
            const int count = finder->blockCount.load();
            if (key < -1 || key > 23 || count < 0)
                badValue = true;
            (void) finder->getDetectedKeyName();
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        // Resets from a third thread while samples arrive; yielding lets them fall at varied
        // points of the analysis.
        finder->reset();
        std::this_thread::yield();
    }

    stop = true;
    // Both threads must have ended before prepare is called below, as that call is not part of
    // what runs concurrently here.
    audio.join();
    reader.join();
    EXPECT_FALSE (badValue.load());

    // Once the resets have settled the analysis starts from nothing again.
    finder->prepare (rate);
    finder->reset();
    Feeder feed { *finder, triad };
    // Samples left over from the audio thread could not upset this count: fewer than 8192 of them
    // plus 53 full blocks still complete only 53.
    feed.blocks (53);
    EXPECT_EQ (finder->blockCount.load(), 53);
    EXPECT_EQ (finder->detectedKey.load(), -1);
    feed.blocks (1);
    EXPECT_EQ (finder->getDetectedKeyName(), "A Minor");
}

//==============================================================================
// Bad input

TEST (KeyFinderBadInput, NonFiniteAndHugeSamplesDoNotPoisonTheSums)
{
    struct Case
    {
        const char* what;
        Signal bad;
        bool counts;  // a block with a usable (if absurd) level is analysed
    };

    // Sparse on purpose: a few bad samples among zeros must be enough to reject the whole block.
    const auto every100th = [] (double value) { return [value] (long n) { return n % 100 == 0 ? value : 0.0; }; };

    // 1e30 fits a float but its square, 1e60, does not. With 1.5e17 the squares of a block sum to
    // about 9e37, still finite, while the peak magnitude of about 3e20 overflows when squared.
    const Case cases[] = {
        { "not a number", every100th (std::numeric_limits<double>::quiet_NaN()), false },
        { "infinity", every100th (std::numeric_limits<double>::infinity()), false },
        { "minus infinity", every100th (-std::numeric_limits<double>::infinity()), false },
        { "squares overflow", every100th (1.0e30), false },
        // The level is finite, but the transform's magnitudes overflow.
        { "magnitudes overflow", onBinSine (48, 1.5e17), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto finder = preparedFinder (44100.0);
        Feeder triad { *finder, aMinorTriad (44100.0) };
        Feeder bad { *finder, c.bad };

        // Ten good blocks first, so there are real sums that the bad blocks could spoil.
        triad.blocks (10);
        bad.blocks (2);
        EXPECT_EQ (finder->blockCount.load(), c.counts ? 12 : 10);

        for (float v : finder->getChroma())
            EXPECT_TRUE (std::isfinite (v));

        // After rejected blocks the finder must carry on as if they had not come: 10 + 60 counted
        // blocks give the usual key.
        if (! c.counts)
        {
            triad.blocks (60);
            EXPECT_EQ (finder->getDetectedKeyName(), "A Minor");
        }
    }
}

TEST (KeyFinderBadInput, UnusableSampleRatesGiveNoKey)
{
    // The last rate is positive and finite, yet its bins are so far apart that none falls within
    // 40 to 2000 Hz.
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), 1.0e300 })
    {
        SCOPED_TRACE (rate);
        auto finder = preparedFinder (rate);
        // The triad is generated at a usable rate throughout; only the rate given to the finder is
        // bad.
        Feeder triad { *finder, aMinorTriad (44100.0) };
        triad.blocks (60);

        // The level gate looks at samples alone, so the signal is seen although no key can be
        // worked out.
        EXPECT_TRUE (finder->hasSignal.load());
        EXPECT_EQ (finder->detectedKey.load(), -1);
        EXPECT_EQ (finder->getDetectedKeyName(), enDash);

        // A usable rate afterwards works as usual.
        finder->prepare (44100.0);
        finder->reset();
        Feeder again { *finder, aMinorTriad (44100.0) };
        again.blocks (54);
        EXPECT_EQ (finder->getDetectedKeyName(), "A Minor");
    }
}

//==============================================================================
// Real-time safety

TEST (KeyFinderRealTime, PushingSamplesAndResettingNeverAllocate)
{
    // Preparing comes before the counting scope, so it may allocate.
    auto finder = preparedFinder (48000.0);
    const auto triad = aMinorTriad (48000.0);

    // The signal is worked out in advance, so that the counted loops contain nothing but calls to
    // the finder.
    std::vector<float> samples ((size_t) (70 * blockLength));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) triad ((long) i);

    // Counting starts here. Nothing after this line may allocate or free until the counts are
    // read.
    AllocationCounter::Scope scope;

    // Blocks that only fill the sums, then estimates and votes, a silent
    // block, and the analysis that honours a reset.
    for (int i = 0; i < 60 * blockLength; ++i)
        finder->pushSample (samples[(size_t) i]);

    for (int i = 0; i < blockLength; ++i)
        finder->pushSample (0.0f);

    finder->reset();

    // Blocks 60 to 69 of the prepared signal, the first ones after the reset.
    for (int i = 60 * blockLength; i < 70 * blockLength; ++i)
        finder->pushSample (samples[(size_t) i]);

    EXPECT_EQ (scope.count(), 0);
    EXPECT_EQ (scope.frees(), 0);
    // Ten, not 70: the reset was really carried out within the counted stretch, so its cost is
    // covered too.
    EXPECT_EQ (finder->blockCount.load(), 10);
}
