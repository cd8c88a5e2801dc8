// The AudioUnit factory and class-info state rules, for platforms without
// AudioUnits (see AuFactoryStandin.h). Built as a shared library whose only
// visible symbols are the ones below.

#include "plugin/wrapper/AuFactoryStandin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The factory that JUCE plug-ins define for their wrapper. Only declared here, so the library must
// be linked with exactly one definition.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// C linkage keeps the names unmangled, so they can be looked up by name, and the visibility
// attribute exports them even when the build hides symbols by default.
#define BREVANT_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
    // The key under which the host's class-info dictionary carries the
    // processor's state, as every AudioUnit built on the framework writes it.
    constexpr const char* pluginStateKey = "jucePluginState";

    // One plug-in instance as the host sees it. Members are destroyed in reverse order, so the
    // processor goes before the JUCE initialiser it depends on; keep this declaration order.
    struct Instance
    {
        BrevantAudioComponentPlugInInterface itf; // first: the host holds a pointer to it
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
        std::unique_ptr<juce::AudioProcessor> processor;
    };

    // The cast holds only while itf is the first member and self is the pointer that JuceAUFactory
    // returned. Null stays null.
    Instance* instanceOf (void* self)
    {
        return static_cast<Instance*> (self);
    }

    // Null both for a null self and for an instance not yet opened, so one test in each exported
    // call covers both cases.
    juce::AudioProcessor* processorOf (void* self)
    {
        auto* instance = instanceOf (self);
        return instance != nullptr ? instance->processor.get() : nullptr;
    }

    BrevantOSStatus openInstance (void* self, void*)
    {
        auto* instance = instanceOf (self);
        // A second open is refused, which keeps the running processor and its state.
        if (instance == nullptr || instance->processor != nullptr)
            return brevantParamErr;

        // JUCE's message manager must exist before the processor is constructed, as its
        // constructor may already use it.
        instance->juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

        // The AudioProcessor constructor picks up this type, so it has to be set before the
        // factory call. It is reset afterwards so that a processor created later by other code
        // does not inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AudioUnit);
        instance->processor.reset (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        // AudioUnit hosts see every bus the processor declares.
        instance->processor->enableAllBuses();
        return brevantNoErr;
    }

    BrevantOSStatus closeInstance (void* self)
    {
        auto* instance = instanceOf (self);
        if (instance == nullptr)
            return brevantParamErr;

        // Same order as the implicit destruction: processor first, while JUCE is still
        // initialised. On an instance that was never opened both resets do nothing. After the
        // delete the host's pointer is dead.
        instance->processor.reset();
        instance->juceInitialiser.reset();
        delete instance;
        return brevantNoErr;
    }

    void* lookupSelector (std::int16_t)
    {
        return nullptr; // no AudioUnit dispatch here: the processor is reached directly
    }
}

struct BrevantClassInfo
{
    // Keys and bytes are copies owned by the dictionary, so callers may free theirs after a set.
    std::map<std::string, std::vector<unsigned char>> values;
};

//==============================================================================
BREVANT_EXPORT void* JuceAUFactory (const BrevantAudioComponentDescription*)
{
    // Ownership passes to the caller and ends only with Close. No processor exists until Open
    // succeeds.
    auto* instance = new Instance();
    instance->itf.Open = openInstance;
    instance->itf.Close = closeInstance;
    instance->itf.Lookup = lookupSelector;
    instance->itf.reserved = nullptr;
    return &instance->itf;
}

// JUCE_CONCAT expands the prefix macro before joining, so the symbol carries the prefix's value; a
// bare ## would paste the macro's own name.
BREVANT_EXPORT void* JUCE_CONCAT (JucePlugin_AUExportPrefix, Factory) (const BrevantAudioComponentDescription* description)
{
    return JuceAUFactory (description);
}

BREVANT_EXPORT const char* brevantAUExportPrefix()
{
    return JucePlugin_AUExportPrefixQuoted;
}

//==============================================================================
BREVANT_EXPORT BrevantClassInfo* brevantClassInfoCreate()
{
    return new BrevantClassInfo();
}

BREVANT_EXPORT void brevantClassInfoDestroy (BrevantClassInfo* info)
{
    delete info;
}

BREVANT_EXPORT void brevantClassInfoSet (BrevantClassInfo* info, const char* key, const void* data, std::size_t size)
{
    if (info == nullptr || key == nullptr || (data == nullptr && size > 0))
        return;

    const auto* bytes = static_cast<const unsigned char*> (data);
    // Replaces any earlier value under the key. Null data with size 0 stores an empty value, which
    // is still present.
    info->values[key] = std::vector<unsigned char> (bytes, bytes + size);
}

BREVANT_EXPORT void brevantClassInfoRemove (BrevantClassInfo* info, const char* key)
{
    if (info != nullptr && key != nullptr)
        info->values.erase (key);
}

BREVANT_EXPORT const void* brevantClassInfoGet (const BrevantClassInfo* info, const char* key, std::size_t* size)
{
    // Cleared first, so every path that returns null also reports a size of 0.
    if (size != nullptr)
        *size = 0;

    if (info == nullptr || key == nullptr)
        return nullptr;

    const auto found = info->values.find (key);
    if (found == info->values.end())
        return nullptr;

    if (size != nullptr)
        *size = found->second.size();

    // An empty value is present but has no bytes: hand out a valid pointer anyway.
    static const unsigned char none = 0;
    // The pointer belongs to the dictionary and stays valid until this key is set again or
    // removed, or the dictionary is destroyed. Changes to other keys do not move it.
    return found->second.empty() ? &none : found->second.data();
}

//==============================================================================
BREVANT_EXPORT BrevantOSStatus brevantAUSaveState (void* self, BrevantClassInfo* info)
{
    auto* processor = processorOf (self);
    if (processor == nullptr || info == nullptr)
        return brevantParamErr;

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    if (state.getSize() > 0)
        brevantClassInfoSet (info, pluginStateKey, state.getData(), state.getSize());

    return brevantNoErr;
}

BREVANT_EXPORT BrevantOSStatus brevantAURestoreState (void* self, const BrevantClassInfo* info)
{
    auto* processor = processorOf (self);
    if (processor == nullptr || info == nullptr)
        return brevantParamErr;

    std::size_t size = 0;
    const void* data = brevantClassInfoGet (info, pluginStateKey, &size);

    // setStateInformation takes an int, so a size above INT_MAX cannot be passed on. An absent or
    // empty state leaves the processor as it is and still counts as success.
    if (data != nullptr && size > 0 && size <= (std::size_t) INT_MAX)
        processor->setStateInformation (data, (int) size);

    return brevantNoErr;
}

//==============================================================================
BREVANT_EXPORT int brevantAUGetName (void* self, char* buffer, int bufferSize)
{
    auto* processor = processorOf (self);
    if (processor == nullptr || buffer == nullptr || bufferSize <= 0)
        return 0;

    const auto name = processor->getName().toStdString();
    // One byte is kept for the terminator: a 10-byte name in a buffer of 8 copies min (10, 7) = 7
    // bytes, puts the zero at index 7 and returns 7. With a buffer of 1 only the zero is written.
    const auto length = std::min ((int) name.size(), bufferSize - 1);
    std::memcpy (buffer, name.data(), (size_t) length);
    buffer[length] = 0;
    return length;
}

BREVANT_EXPORT int brevantAUGetNumParameters (void* self)
{
    auto* processor = processorOf (self);
    return processor != nullptr ? processor->getParameters().size() : 0;
}

BREVANT_EXPORT int brevantAUGetNumInputChannels (void* self)
{
    auto* processor = processorOf (self);
    // Sums the channels of all enabled input buses, which openInstance has switched on.
    return processor != nullptr ? processor->getTotalNumInputChannels() : 0;
}

BREVANT_EXPORT float brevantAUGetParameter (void* self, int index)
{
    auto* processor = processorOf (self);
    // Accepts 0 up to the count minus one. The value returned is normalised to 0..1, so 0 can also
    // be a genuine reading.
    if (processor == nullptr || ! juce::isPositiveAndBelow (index, processor->getParameters().size()))
        return 0.0f;
    return processor->getParameters()[index]->getValue();
}

BREVANT_EXPORT void brevantAUSetParameter (void* self, int index, float normalisedValue)
{
    auto* processor = processorOf (self);
    if (processor == nullptr || ! juce::isPositiveAndBelow (index, processor->getParameters().size()))
        return;
    // Unlike plain setValue, this also informs the parameter's listeners.
    processor->getParameters()[index]->setValueNotifyingHost (normalisedValue);
}
