#pragma once

// The host parameters. Identifiers, order, ranges and defaults are a contract
// with saved states and with every module and panel that looks a parameter up
// by identifier: change none of them lightly.

#include <juce_audio_processors/juce_audio_processors.h>

// The 92 parameters in host order: every channel strip's parameters, strip by
// strip in channel-strip table order, then the master's. Builds a fresh layout
// from the channel-strip table at every call; keeps no state.
juce::AudioProcessorValueTreeState::ParameterLayout createBrevantParameterLayout();
