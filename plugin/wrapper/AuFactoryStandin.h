#pragma once

// The AudioUnit entry points on a platform without AudioUnits.
//
// A host finds an AudioUnit through its factory function, named in the
// bundle's property list: it calls the factory with the component description
// and gets back an instance interface whose Open builds one instance (here:
// one processor) and whose Close destroys it. The framework exports the same
// factory a second time as JuceAUFactory.
//
// The host keeps an AudioUnit's state in its class-info dictionary; the
// processor's state blob travels in it under the key "jucePluginState". The
// stand-in's dictionary holds byte values under text keys and follows the
// same two rules: the blob is written only when it is not empty, and restored
// only when the key is present with a non-empty value.
//
// Everything here is plain C so that a test can reach it through dlopen/dlsym
// without sharing any C++ type with the library.

#include <cstddef>
#include <cstdint>

extern "C"
{
    typedef std::int32_t BrevantOSStatus;

    struct BrevantAudioComponentDescription
    {
        std::uint32_t componentType;
        std::uint32_t componentSubType;
        std::uint32_t componentManufacturer;
        std::uint32_t componentFlags;
        std::uint32_t componentFlagsMask;
    };

    struct BrevantAudioComponentPlugInInterface
    {
        BrevantOSStatus (*Open) (void* self, void* componentInstance);
        BrevantOSStatus (*Close) (void* self);
        void* (*Lookup) (std::int16_t selector);
        void* reserved;
    };

    struct BrevantClassInfo; // the stand-in class-info dictionary

    // Factory signatures (the names are exported by the library):
    //   void* JuceAUFactory (const BrevantAudioComponentDescription*);
    //   void* BrevantPluginAUFactory (const BrevantAudioComponentDescription*);
    typedef void* (*BrevantAUFactoryFn) (const BrevantAudioComponentDescription*);

    // Class-info dictionary.
    typedef BrevantClassInfo* (*BrevantClassInfoCreateFn) ();
    typedef void (*BrevantClassInfoDestroyFn) (BrevantClassInfo*);
    typedef void (*BrevantClassInfoSetFn) (BrevantClassInfo*, const char* key, const void* data, std::size_t size);
    typedef void (*BrevantClassInfoRemoveFn) (BrevantClassInfo*, const char* key);
    // Returns the value's bytes (null when the key is absent) and its size.
    typedef const void* (*BrevantClassInfoGetFn) (const BrevantClassInfo*, const char* key, std::size_t* size);

    // Saving and restoring an opened instance through a class-info dictionary.
    typedef BrevantOSStatus (*BrevantAUSaveStateFn) (void* instance, BrevantClassInfo*);
    typedef BrevantOSStatus (*BrevantAURestoreStateFn) (void* instance, const BrevantClassInfo*);

    // Looking at an opened instance's processor.
    typedef int (*BrevantAUGetNameFn) (void* instance, char* buffer, int bufferSize);
    typedef int (*BrevantAUGetCountFn) (void* instance);
    typedef float (*BrevantAUGetParameterFn) (void* instance, int index);
    typedef void (*BrevantAUSetParameterFn) (void* instance, int index, float normalisedValue);
    typedef const char* (*BrevantAUExportPrefixFn) ();
}

// The status codes the stand-in returns.
constexpr BrevantOSStatus brevantNoErr = 0;
constexpr BrevantOSStatus brevantParamErr = -50;
