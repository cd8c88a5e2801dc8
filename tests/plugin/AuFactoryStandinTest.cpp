// Loads the AudioUnit stand-in library the way a host loads a bundle and
// drives it only through its exported C entry points.

#include "ProcessorTestSupport.h"
#include "plugin/wrapper/AuFactoryStandin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#ifdef BREVANT_AU_STANDIN_PATH

namespace
{
    struct Library
    {
        // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps
        // the library's symbols out of later global lookups, apart from the processor code linked
        // into the test program itself.
        Library() : handle (::dlopen (BREVANT_AU_STANDIN_PATH, RTLD_NOW | RTLD_LOCAL)) {}
        ~Library()
        {
            if (handle != nullptr)
                ::dlclose (handle);
        }

        // A name the library does not export gives a null pointer, not an error. The cast is
        // unchecked, so Fn must match the exported signature.
        template <typename Fn>
        Fn get (const char* name) const { return reinterpret_cast<Fn> (::dlsym (handle, name)); }

        void* handle;
    };

    // One library for the whole test program: a host, too, loads a bundle once.
    Library& library()
    {
        static Library lib;
        return lib;
    }

    struct Api
    {
        BrevantAUFactoryFn brevantFactory = library().get<BrevantAUFactoryFn> ("BrevantPluginAUFactory");
        BrevantAUFactoryFn juceFactory = library().get<BrevantAUFactoryFn> ("JuceAUFactory");
        BrevantClassInfoCreateFn infoCreate = library().get<BrevantClassInfoCreateFn> ("brevantClassInfoCreate");
        BrevantClassInfoDestroyFn infoDestroy = library().get<BrevantClassInfoDestroyFn> ("brevantClassInfoDestroy");
        BrevantClassInfoSetFn infoSet = library().get<BrevantClassInfoSetFn> ("brevantClassInfoSet");
        BrevantClassInfoRemoveFn infoRemove = library().get<BrevantClassInfoRemoveFn> ("brevantClassInfoRemove");
        BrevantClassInfoGetFn infoGet = library().get<BrevantClassInfoGetFn> ("brevantClassInfoGet");
        BrevantAUSaveStateFn save = library().get<BrevantAUSaveStateFn> ("brevantAUSaveState");
        BrevantAURestoreStateFn restore = library().get<BrevantAURestoreStateFn> ("brevantAURestoreState");
        BrevantAUGetNameFn name = library().get<BrevantAUGetNameFn> ("brevantAUGetName");
        BrevantAUGetCountFn numParameters = library().get<BrevantAUGetCountFn> ("brevantAUGetNumParameters");
        BrevantAUGetCountFn numInputs = library().get<BrevantAUGetCountFn> ("brevantAUGetNumInputChannels");
        BrevantAUGetParameterFn getParameter = library().get<BrevantAUGetParameterFn> ("brevantAUGetParameter");
        BrevantAUSetParameterFn setParameter = library().get<BrevantAUSetParameterFn> ("brevantAUSetParameter");
        BrevantAUExportPrefixFn exportPrefix = library().get<BrevantAUExportPrefixFn> ("brevantAUExportPrefix");
    };

    // An opened instance, closed again at the end of its scope.
    struct OpenedInstance
    {
        explicit OpenedInstance (BrevantAUFactoryFn factory)
        {
            BrevantAudioComponentDescription description { 0x61756678 /* aufx */, 0, 0, 0, 0 };
            itf = static_cast<BrevantAudioComponentPlugInInterface*> (factory (&description));
            if (itf != nullptr)
                status = itf->Open (itf, nullptr);
        }
        // Close follows whatever Open returned. The object must not be copied, or the same
        // instance would be closed twice.
        ~OpenedInstance()
        {
            if (itf != nullptr)
                itf->Close (itf);
        }

        BrevantAudioComponentPlugInInterface* itf = nullptr;
        // Only Open replaces this, so -1 remains when the factory returns null.
        BrevantOSStatus status = -1;
    };

    struct ClassInfo
    {
        // Keeps a reference, so the Api must outlive the object. The library both creates and
        // destroys the info.
        explicit ClassInfo (const Api& a) : api (a), info (a.infoCreate()) {}
        ~ClassInfo() { api.infoDestroy (info); }

        // Copies the bytes, so the result stays usable after the key is removed or the info
        // destroyed. A missing key and an empty entry both give an empty vector; has tells them
        // apart.
        std::vector<unsigned char> value (const char* key) const
        {
            size_t size = 0;
            const auto* data = static_cast<const unsigned char*> (api.infoGet (info, key, &size));
            return data == nullptr ? std::vector<unsigned char>() : std::vector<unsigned char> (data, data + size);
        }
        bool has (const char* key) const
        {
            size_t size = 0;
            return api.infoGet (info, key, &size) != nullptr;
        }

        const Api& api;
        BrevantClassInfo* info;
    };

    std::vector<float> parametersOf (const Api& api, void* itf)
    {
        std::vector<float> values;
        for (int i = 0; i < api.numParameters (itf); ++i)
            values.push_back (api.getParameter (itf, i));
        return values;
    }
}

class AuFactoryStandin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (library().handle, nullptr) << ::dlerror();
    }
    Api api;
};

TEST_F (AuFactoryStandin, ExportsBothFactoryNamesAndTheConfiguredPrefix)
{
    EXPECT_NE (api.brevantFactory, nullptr);
    EXPECT_NE (api.juceFactory, nullptr);
    ASSERT_NE (api.exportPrefix, nullptr);
    EXPECT_STREQ (api.exportPrefix(), "BrevantPluginAU");

    // Nothing of the framework leaks out of the library.
    EXPECT_EQ (::dlsym (library().handle, "createPluginFilter"), nullptr);
}

TEST_F (AuFactoryStandin, EachFactoryCallGivesItsOwnInstanceWithOneProcessor)
{
    for (const auto factory : { api.brevantFactory, api.juceFactory })
    {
        OpenedInstance a (factory), b (factory);
        ASSERT_NE (a.itf, nullptr);
        ASSERT_NE (b.itf, nullptr);
        // Both are still open here, so equal pointers would mean one shared instance.
        EXPECT_NE (a.itf, b.itf);
        EXPECT_EQ (a.status, brevantNoErr);
        EXPECT_EQ (b.status, brevantNoErr);
        EXPECT_EQ (a.itf->reserved, nullptr);
        EXPECT_EQ (a.itf->Lookup (0), nullptr);

        // Opening an already opened instance is refused.
        EXPECT_NE (a.itf->Open (a.itf, nullptr), brevantNoErr);

        char name[64] = {};
        api.name (a.itf, name, (int) sizeof (name));
        EXPECT_STREQ (name, "Brevant Plugin");

        BrevantPluginAudioProcessor reference;
        EXPECT_EQ (api.numParameters (a.itf), reference.getParameters().size());

        // The AudioUnit side enables every bus: main input and sidechain.
        EXPECT_EQ (api.numInputs (a.itf), 4);
    }
}

TEST_F (AuFactoryStandin, StateTravelsUnderJucePluginStateAndRestoresIntoAnotherInstance)
{
    OpenedInstance a (api.brevantFactory), b (api.juceFactory);
    ASSERT_EQ (a.status, brevantNoErr);
    ASSERT_EQ (b.status, brevantNoErr);

    // Switches take 0 or 1; the knobs anything in between.
    BrevantPluginAudioProcessor reference;
    const int count = api.numParameters (a.itf);
    // Must come before the loop, which uses the library's count to index the reference's
    // parameters.
    ASSERT_EQ (count, reference.getParameters().size());
    for (int i = 0; i < count; ++i)
    {
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (reference.getParameters()[i]) != nullptr;
        // Steps of 37 modulo 100 give a hundred different knob values before repeating: index 3
        // gives 0.11 and index 4 gives 0.48. Switches at odd indices are on.
        api.setParameter (a.itf, i, isSwitch ? (float) (i % 2) : (float) ((i * 37) % 100) / 100.0f);
    }

    ClassInfo info (api);
    ASSERT_EQ (api.save (a.itf, info.info), brevantNoErr);

    const auto blob = info.value ("jucePluginState");
    // JUCE's binary XML form has four magic bytes, a four-byte length and text ended by a zero, so
    // nine bytes is the least. The assertion also protects the reads below from a short blob.
    ASSERT_GE (blob.size(), 9u);
    EXPECT_EQ (std::string (blob.begin(), blob.begin() + 4), "VC2!");
    EXPECT_EQ (blob.back(), 0);

    ASSERT_EQ (api.restore (b.itf, info.info), brevantNoErr);
    EXPECT_EQ (parametersOf (api, b.itf), parametersOf (api, a.itf));

    // The blob the stand-in stored is the processor's own, byte for byte.
    ClassInfo again (api);
    api.save (b.itf, again.info);
    EXPECT_EQ (again.value ("jucePluginState"), blob);
}

TEST_F (AuFactoryStandin, AbsentOrEmptyStateLeavesTheInstanceAlone)
{
    OpenedInstance a (api.brevantFactory);
    ASSERT_EQ (a.status, brevantNoErr);
    if (api.numParameters (a.itf) > 0)
        api.setParameter (a.itf, 0, 0.3f);
    const auto before = parametersOf (api, a.itf);

    ClassInfo absent (api);
    EXPECT_EQ (api.restore (a.itf, absent.info), brevantNoErr);
    EXPECT_EQ (parametersOf (api, a.itf), before);

    ClassInfo empty (api);
    // Here the key exists with no bytes, which is a different case from the absent key above.
    api.infoSet (empty.info, "jucePluginState", nullptr, 0);
    EXPECT_TRUE (empty.has ("jucePluginState"));
    EXPECT_EQ (api.restore (a.itf, empty.info), brevantNoErr);
    EXPECT_EQ (parametersOf (api, a.itf), before);

    // A state under another key is not ours to read.
    ClassInfo other (api);
    api.save (a.itf, other.info);
    // Copied before the key is removed, as the same bytes go back in under the other key.
    const auto blob = other.value ("jucePluginState");
    api.infoRemove (other.info, "jucePluginState");
    api.infoSet (other.info, "data", blob.data(), blob.size());
    if (api.numParameters (a.itf) > 0)
        api.setParameter (a.itf, 0, 0.9f);
    // Parameter 0, if there is one, is now 0.9 while the blob was saved at 0.3, so a restore that
    // read the other key would show.
    const auto changed = parametersOf (api, a.itf);
    api.restore (a.itf, other.info);
    EXPECT_EQ (parametersOf (api, a.itf), changed);
}

TEST_F (AuFactoryStandin, GarbageStateNeverCrashes)
{
    OpenedInstance a (api.brevantFactory);
    ASSERT_EQ (a.status, brevantNoErr);
    const auto before = parametersOf (api, a.itf);

    // A single byte, the magic alone, a header claiming 2147483647 bytes with one byte behind it,
    // and 1000 bytes without the magic.
    for (const std::string& bytes : { std::string ("x"), std::string ("VC2!"), std::string ("VC2!\xff\xff\xff\x7f<", 9), std::string (1000, '\x80') })
    {
        ClassInfo info (api);
        api.infoSet (info.info, "jucePluginState", bytes.data(), bytes.size());
        // Restore still reports success here; the refusal shows only as unchanged parameters. One
        // instance takes all four inputs, so each also meets whatever the previous one left.
        EXPECT_EQ (api.restore (a.itf, info.info), brevantNoErr);
        EXPECT_EQ (parametersOf (api, a.itf), before);
    }
}

#endif
