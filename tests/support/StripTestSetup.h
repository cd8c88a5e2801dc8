#pragma once

// Building channel strips for tests: their definition rows, the generated
// report for a song, and knob settings.

#include "engine/Definitions.h"
#include "engine/MixplanData.h"
#include "engine/MixplanEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace StripTestSetup
{
    inline ChannelStripDef stripRow (const juce::String& id)
    {
        for (const auto& row : getAllChannelStripTypes())
            if (row.id == id)
                return row;

        return {};
    }

    // The whole parsed report; 120 BPM, 440 Hz, A minor unless told otherwise.
    inline MixplanData report (double tempo = 120.0, int tuning = 440, int keyRoot = 9, bool major = false)
    {
        MixplanEngine::Inputs inputs;
        inputs.tempo = tempo;
        inputs.tuning = tuning;
        inputs.keyRoot = keyRoot;
        inputs.keyMajor = major;
        return MixplanDataParser::parse (juce::String::fromUTF8 (MixplanEngine::generate (inputs).c_str()));
    }

    // The whole report narrowed to the track type of a strip (equal names).
    inline MixplanData narrowedFor (const MixplanData& whole, const ChannelStripDef& row)
    {
        for (const auto& type : getAllTrackTypes())
            if (type.name == row.name)
                return MixplanDataParser::filterForTrackType (whole, type);

        return {};
    }

    // Writes the live value directly, so values between parameter steps work.
    inline void setKnob (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        if (auto* raw = tree.getRawParameterValue (id))
            raw->store (value);
    }

    // Every knob of a strip away from its off value, every switch on.
    inline void turnEverythingOn (juce::AudioProcessorValueTreeState& tree, const ChannelStripDef& row)
    {
        const auto& id = row.id;
        const std::pair<const char*, float> features[] = {
            { "_threshold", -20.0f }, { "_cutGain", -3.0f }, { "_deesserAmount", 0.5f },
            { "_duckAmount", 3.0f }, { "_pocket", 1.5f }, { "_vocalDuck", 3.0f },
            { "_duckAttackMs", 5.0f }, { "_duckReleaseMs", 25.0f }, { "_subAmount", 3.0f },
            { "_snapAmount", 1.5f }, { "_tubeAmount", 1.5f }, { "_airAmount", 1.5f },
            { "_levelFollowOn", 1.0f }, { "_stabilityOn", 1.0f }, { "_layerLevel", 0.5f },
            { "_delayLevel", 0.3f }, { "_roomLevel", 0.3f }, { "_phaseInvert", 1.0f },
        };

        for (const auto& [suffix, value] : features)
            setKnob (tree, id + suffix, value);

        for (const auto& band : row.boostBands)
            setKnob (tree, id + "_" + band.freqKey + "Gain", 3.0f);
    }

    // Every parameter back to its default.
    inline void resetKnobs (juce::AudioProcessorValueTreeState& tree)
    {
        for (auto* parameter : tree.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (auto* raw = tree.getRawParameterValue (ranged->paramID))
                    raw->store (ranged->convertFrom0to1 (ranged->getDefaultValue()));
    }
}
