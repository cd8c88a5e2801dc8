#include "plugin/SongSettings.h"

#include <cmath>
#include <cstdlib>

double SongSettings::normaliseTempo (double t)
{
    if (! std::isfinite (t))
        return 120.0;

    t = std::max (50.0, std::min (t, 180.0));
    return std::round (t * 10.0) / 10.0; // std::round takes halves away from zero
}

int SongSettings::normaliseTuning (int t)
{
    return t == 432 ? 432 : 440;
}

int SongSettings::normaliseKeyRoot (int k)
{
    const int r = k % 12;
    return r < 0 ? r + 12 : r;
}

SongSettings SongSettings::normalised() const
{
    SongSettings s;
    s.tempo = normaliseTempo (tempo);
    s.tuning = normaliseTuning (tuning);
    s.keyRoot = normaliseKeyRoot (keyRoot);
    s.keyMajor = keyMajor;
    s.applied = true;
    return s;
}

std::mutex& SongSettingsStore::getMutex()
{
    static std::mutex mutex;
    return mutex;
}

SongSettings& SongSettingsStore::sessionValue()
{
    static SongSettings value;
    return value;
}

juce::File SongSettingsStore::getFolder()
{
    // The framework takes the home folder from HOME when it is set, and would
    // turn an empty or relative value into a folder at the file-system root or
    // under the current directory. Such a home is refused here.
    if (const char* env = std::getenv ("HOME"))
    {
        const juce::String homeText = juce::String::fromUTF8 (env);
        if (homeText.isEmpty() || ! homeText.startsWithChar ('/'))
            return {};
    }

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home == juce::File() || ! home.isDirectory())
        return {};

    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Brevant");

    if (! folder.isAChildOf (home))
        return {};

    return folder;
}

juce::File SongSettingsStore::getFile()
{
    const auto folder = getFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("last-song.xml");
}
