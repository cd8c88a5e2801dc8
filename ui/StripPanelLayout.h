#pragma once

// Where the channel-strip panel's controls go: pure integer arithmetic on the
// panel's size and the number of its columns, so every rectangle can be worked
// out by hand. Sizes never come out negative; on a panel too small for its
// columns the last ones get what is left, down to nothing.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace StripPanelLayout
{
enum class Toggle { none, phase, stability };

struct Input
{
    int width = 0;
    int height = 0;
    int columns = 0;          // every knob column, compressor and de-esser included
    bool hasCompressor = false;
    bool hasDeEsser = false;
    Toggle toggle = Toggle::none;
    int listenButtons = 0;    // the cut section's first (when it has one), then the boost bands'
};

struct Column
{
    juce::Rectangle<int> caption;
    juce::Rectangle<int> knob;
};

struct Result
{
    int columnWidth = 0;
    std::vector<Column> columns;   // left to right; empty when there is nothing to lay out
    juce::Rectangle<int> compMeter;
    juce::Rectangle<int> deesserMeter;
    juce::Rectangle<int> toggle;
    std::vector<juce::Rectangle<int>> listenButtons;
};

// Columns run compressor, de-esser, then the rest; a meter column follows the
// compressor column (42 wide) and the de-esser column (28 wide).
Result compute (const Input& input);
} // namespace StripPanelLayout
