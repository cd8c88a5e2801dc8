// Feeds arbitrary bytes to the processor's state restore, the way a damaged or
// crafted project file would reach it. Whatever a restore accepts is saved and
// restored once more: a state the processor writes must always read back.

#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace
{
    BrevantPluginAudioProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Both live until the process ends and are never destroyed: the fuzzer
    // leaves through exit(), and JUCE's shutdown must not run after the static
    // objects it relies on are gone.
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    processor = new BrevantPluginAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return -1;

    const auto treeBefore = processor->parameters.state;
    processor->setStateInformation (data, (int) size);

    if (processor->parameters.state != treeBefore)
    {
        // The blob was taken: what the processor now saves must restore unchanged.
        juce::MemoryBlock after;
        processor->getStateInformation (after);
        processor->setStateInformation (after.getData(), (int) after.getSize());

        juce::MemoryBlock again;
        processor->getStateInformation (again);
        if (again != after)
            std::abort();
    }

    return 0;
}
