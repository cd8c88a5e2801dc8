#pragma once

// Helpers shared by the processor tests.

#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The session song is process-wide; every test that changes it gives the
// previous value back, so tests stay independent of their order.
struct SessionSongGuard
{
    SessionSongGuard()
    {
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        saved = SongSettingsStore::sessionValue();
    }
    ~SessionSongGuard() { set (saved); }

    static void set (const SongSettings& s)
    {
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        SongSettingsStore::sessionValue() = s;
    }
    static SongSettings get()
    {
        const std::lock_guard<std::mutex> lock (SongSettingsStore::getMutex());
        return SongSettingsStore::sessionValue();
    }

    SongSettings saved;
};

inline std::vector<unsigned char> saveState (BrevantPluginAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    return std::vector<unsigned char> (bytes, bytes + block.getSize());
}

inline void restoreState (BrevantPluginAudioProcessor& p, const std::vector<unsigned char>& blob)
{
    p.setStateInformation (blob.data(), (int) blob.size());
}

// A blob in the framework's binary XML layout around any text.
inline std::vector<unsigned char> makeBlob (const std::string& xmlText)
{
    std::string raw = std::string ("VC2!") + std::string (4, '\0') + xmlText + std::string (1, '\0');
    const auto length = (std::uint32_t) xmlText.size();
    for (int i = 0; i < 4; ++i)
        raw[(size_t) (4 + i)] = (char) ((length >> (8 * i)) & 0xff);
    return std::vector<unsigned char> (raw.begin(), raw.end());
}

// Gives a processor with known text, module and parameter a blob it must
// refuse (through restore), and checks that nothing changed: the saved state,
// the text, the active module and the session song. what names the blob in
// failure messages.
inline void expectRefusedBlobChangesNothing (const std::string& what,
                                             const std::function<void (BrevantPluginAudioProcessor&)>& restore)
{
    BrevantPluginAudioProcessor p;
    p.setLastMixplanData ("kept text", "Kick");
    p.setActiveModule (2, -1, 4);
    ASSERT_FALSE (p.getParameters().isEmpty());
    p.getParameters()[0]->setValueNotifyingHost (0.25f);

    const auto before = saveState (p);
    const auto sessionBefore = SessionSongGuard::get();

    restore (p);

    EXPECT_EQ (saveState (p), before) << what;
    EXPECT_EQ (p.mixplanRawText, "kept text") << what;
    EXPECT_EQ (p.activeTrackType, "Kick") << what;
    EXPECT_EQ (p.activeKind.load(), 2) << what;
    EXPECT_EQ (p.activeRoomIndex.load(), 4) << what;
    EXPECT_EQ (SessionSongGuard::get(), sessionBefore) << what;
}

inline std::vector<float> parameterValues (juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

// Fills a stereo buffer with a reproducible signal that no test expects to be
// left untouched by accident: different on each channel, never zero.
inline void fillTestSignal (juce::AudioBuffer<float>& buffer, int offset = 0)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.25f * std::sin (0.031f * (float) (i + offset) * (float) (c + 1)) + 0.01f * (float) (c + 1));
}

inline bool buffersBitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
