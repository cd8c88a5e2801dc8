// Feeds arbitrary bytes to the processor's state restore, the way a damaged or
// crafted project file would reach it. Whatever a restore accepts is saved and
// restored once more, and must give the instance back as it was: a state the
// processor writes must always read back. (The saved bytes themselves may
// differ: the framework keeps a stored parameter text that lies outside the
// parameter's range in the tree until the parameter next changes.)

#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
    BrevantPluginAudioProcessor* processor = nullptr;

    struct Snapshot
    {
        std::vector<float> parameters;
        juce::String report, trackType;
        SongSettings song;
        int kind = 0, strip = -1, room = -1;
        MasterUserEq userEq;

        static bool same (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); }

        bool operator== (const Snapshot& o) const
        {
            if (parameters.size() != o.parameters.size())
                return false;
            for (size_t i = 0; i < parameters.size(); ++i)
                if (! same (parameters[i], o.parameters[i]))
                    return false;
            for (int i = 0; i < 3; ++i)
                if (! same (userEq.freq[i], o.userEq.freq[i]) || ! same (userEq.gainDb[i], o.userEq.gainDb[i]))
                    return false;
            return report == o.report && trackType == o.trackType && song == o.song
                && kind == o.kind && strip == o.strip && room == o.room;
        }
    };

    Snapshot snapshot (BrevantPluginAudioProcessor& p)
    {
        Snapshot s;
        for (auto* param : p.getParameters())
            s.parameters.push_back (param->getValue());
        s.report = p.mixplanRawText;
        s.trackType = p.activeTrackType;
        s.song = p.currentSong;
        s.kind = p.activeKind.load();
        s.strip = p.activeStripIndex.load();
        s.room = p.activeRoomIndex.load();
        if (p.master != nullptr)
            s.userEq = p.master->getUserEq();
        return s;
    }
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
        const auto restored = snapshot (*processor);

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        processor->setStateInformation (saved.getData(), (int) saved.getSize());

        if (! (snapshot (*processor) == restored))
            std::abort();
    }

    return 0;
}
