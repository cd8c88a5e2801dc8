#pragma once

// The generator's report for a song, as the text the processor keeps and the
// parser reads.

#include "engine/MixplanEngine.h"

#include <juce_core/juce_core.h>

inline juce::String generatedReport (double tempo = 120.0, int tuning = 440, int keyRoot = 9, bool major = false)
{
    MixplanEngine::Inputs in;
    in.tempo = tempo;
    in.tuning = tuning;
    in.keyRoot = keyRoot;
    in.keyMajor = major;
    const auto text = MixplanEngine::generate (in);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
