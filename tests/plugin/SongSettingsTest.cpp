/*
 * Checks how a song's tempo, tuning and key root are brought to permitted values, and where the
 * session's song and the last song file live. Tables of inputs and expected outputs feed the
 * static normalisers; tempo also goes through normalised(), the route that corrects a whole record
 * and marks it applied. The store tests compare addresses to show that one record is shared, then
 * resolve paths through HOME, which a scoped helper changes and puts back because the environment
 * belongs to the whole process.
 */
#include "plugin/SongSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

namespace
{
    struct TempoCase { double in; double out; };

    const TempoCase tempoCases[] = {
        { 49.94, 50.0 },    // below the range
        { 180.06, 180.0 },  // above the range
        { 120.05, 120.1 },  // 1200.5 rounds up
        { 120.04, 120.0 },
        { 99.95, 100.0 },
        { 100.25, 100.3 },  // an exact half goes away from zero, not to the even neighbour
        { 72.25, 72.3 },
        { 50.05, 50.1 },
        { 179.95, 180.0 },
        { -5.0, 50.0 },
        { 0.0, 50.0 },
        { 1.0e9, 180.0 },
        { 97.3, 97.3 },
        { std::numeric_limits<double>::quiet_NaN(), 120.0 },
        { std::numeric_limits<double>::infinity(), 120.0 },
        { -std::numeric_limits<double>::infinity(), 120.0 }, // not the lower limit
    };

    struct IntCase { int in; int out; };

    // There is no nearest match: 431 and 433 lie one away from 432 and still become 440.
    const IntCase tuningCases[] = {
        { 432, 432 }, { 440, 440 }, { 431, 440 }, { 433, 440 }, { 0, 440 }, { -432, 440 }, { 880, 440 },
    };

    // Negative roots wrap upwards, while % in C++ keeps the sign: -13 % 12 is -1, and adding 12
    // gives 11. The remainder has to be taken first, since INT_MAX + 12 would overflow.
    const IntCase keyRootCases[] = {
        { 0, 0 }, { 11, 11 }, { -1, 11 }, { -12, 0 }, { 12, 0 }, { 23, 11 }, { 25, 1 }, { -13, 11 }, { 14, 2 },
        { INT_MIN, 4 },  // -2147483648 = -178956970 * 12 - 8
        { INT_MAX, 7 },  //  2147483647 =  178956970 * 12 + 7
    };
}

TEST (SongSettings, DefaultsAreOneHundredTwentyBpmA440AMinorNotApplied)
{
    const SongSettings s;
    EXPECT_EQ (s.tempo, 120.0);
    EXPECT_EQ (s.tuning, 440);
    EXPECT_EQ (s.keyRoot, 9);
    EXPECT_FALSE (s.keyMajor);
    EXPECT_FALSE (s.applied);
}

TEST (SongSettings, TempoNormalisation)
{
    for (const auto& c : tempoCases)
    {
        // Exact comparison of doubles: the result must be the very double the literal names, so a
        // tenth that is off in its last bit fails.
        EXPECT_EQ (SongSettings::normaliseTempo (c.in), c.out) << "tempo " << c.in;

        SongSettings s;
        s.tempo = c.in;
        EXPECT_EQ (s.normalised().tempo, c.out) << "tempo " << c.in;
    }
}

TEST (SongSettings, TuningAndKeyRootNormalisation)
{
    for (const auto& c : tuningCases)
        EXPECT_EQ (SongSettings::normaliseTuning (c.in), c.out) << "tuning " << c.in;

    for (const auto& c : keyRootCases)
        EXPECT_EQ (SongSettings::normaliseKeyRoot (c.in), c.out) << "key root " << c.in;
}

TEST (SongSettings, NormalisedSongIsAppliedAndKeepsTheMode)
{
    for (const bool major : { false, true })
    {
        // Tempo, tuning, root and the applied flag all start with values that must change, while
        // the mode has to pass through.
        SongSettings s { 200.0, 431, -1, major, false };
        const auto n = s.normalised();
        EXPECT_EQ (n, (SongSettings { 180.0, 440, 11, major, true }));
    }
}

TEST (SongSettingsStore, SessionSongIsOneProcessWideRecordBehindOneMutex)
{
    EXPECT_EQ (&SongSettingsStore::getMutex(), &SongSettingsStore::getMutex());
    EXPECT_EQ (&SongSettingsStore::sessionValue(), &SongSettingsStore::sessionValue());

    // Seen from another thread too: it is one record for the process.
    const SongSettings* seenElsewhere = nullptr;
    // join() ends the thread before the pointer is read, so there is no race. A thread_local
    // record would show up as a different address.
    std::thread ([&] { seenElsewhere = &SongSettingsStore::sessionValue(); }).join();
    EXPECT_EQ (seenElsewhere, &SongSettingsStore::sessionValue());
}

//==============================================================================
namespace
{
    // Sets HOME for one test and gives the previous value back.
    struct ScopedHome
    {
        explicit ScopedHome (const char* value)
        {
            // Copied into a string before HOME is changed, because setenv may invalidate the
            // pointer from getenv. The comma puts both assignments under the if.
            if (const char* old = std::getenv ("HOME"))
                previous = old, hadPrevious = true;
            if (value != nullptr)
                ::setenv ("HOME", value, 1);
            else
                ::unsetenv ("HOME");
        }
        ~ScopedHome()
        {
            if (hadPrevious)
                ::setenv ("HOME", previous.c_str(), 1);
            else
                ::unsetenv ("HOME");
        }
        std::string previous;
        // Tells a HOME that was unset from one that was set but empty, so the destructor can
        // restore either.
        bool hadPrevious = false;
    };
}

TEST (SongSettingsStore, LastSongFileLivesInTheBrevantFolderOfTheApplicationData)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (home.isDirectory());

    const auto file = SongSettingsStore::getFile();
    // The home directory must not hold a .config/Brevant folder beforehand, or the last check
    // fails although getFile() created nothing.
    EXPECT_EQ (file.getFullPathName(), home.getChildFile (".config/Brevant/last-song.xml").getFullPathName());

    // Only the path: nothing is created.
    EXPECT_FALSE (file.getParentDirectory().exists());
}

TEST (SongSettingsStore, UnusableHomeGivesNoFileAndNothingCanBeWrittenThere)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Worked out before HOME is altered. The string has to outlive the loop, as the list holds
    // only its c_str().
    const auto missing = scratch.getChildFile ("not-there").getFullPathName().toStdString();

    for (const char* home : { "", "relative/home", "./here", missing.c_str() })
    {
        const ScopedHome scopedHome (home);
        const auto file = SongSettingsStore::getFile();
        EXPECT_EQ (file, juce::File()) << "HOME=\"" << home << "\"";
        EXPECT_EQ (SongSettingsStore::getFolder(), juce::File()) << "HOME=\"" << home << "\"";

        // Creating its folder fails without touching the disk.
        EXPECT_TRUE (file.getParentDirectory().createDirectory().failed());
    }

}
