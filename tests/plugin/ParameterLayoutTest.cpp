// The host parameters are a contract with saved sessions: every row below is
// typed in by hand, in host order, and compared with what a processor built
// from the layout exposes.

#include <gtest/gtest.h>

#include "plugin/ParameterLayout.h"
#include "support/TestProcessor.h"

#include <set>
#include <string>
#include <vector>

namespace
{
// One expected parameter. A row's position in expectedRows is its host index, so it carries no
// index of its own. In bool rows the four numbers are filler: the bool branch below never reads
// them and checks against false and 0 directly.
struct Row
{
    // The only text in a row that has to be unique, and the key for every lookup through raw and
    // setValue.
    const char* id;
    // Names may repeat: vocal_boost1Gain, vocal_boost2Gain and vocal_boost3Gain all show as "Vocal
    // Character", so a name can't identify a parameter.
    const char* name;
    bool isBool;
    // In the parameter's own units, not the normalised 0..1 that hosts exchange.
    // melodyBus_duckReleaseMs, for example, runs from 5 to 500 in steps of 1 and starts at 25.
    float start, end, step, defaultValue;
};

// Short forms for the isBool column that keep the table narrow: F expects a
// juce::AudioParameterFloat, B a juce::AudioParameterBool.
constexpr bool F = false;
constexpr bool B = true;

// clang-format off
const std::vector<Row> expectedRows {
    { "vocal_threshold",               "Vocal Threshold",               F, -60, 0, 0.1f, 0 },
    { "vocal_cutGain",                 "Vocal Cut",                     F, -6, 0, 0.1f, 0 },
    { "vocal_deesserAmount",           "Vocal DeEsser",                 F, 0, 1, 0.01f, 0 },
    { "vocal_airAmount",               "Vocal Air",                     F, 0, 3, 0.1f, 0 },
    { "vocal_levelFollowOn",           "Vocal Comp Rider",              B, 0, 0, 0, 0 },
    { "vocal_stabilityOn",             "Vocal Stability",               B, 0, 0, 0, 0 },
    { "vocal_delayLevel",              "Vocal Delay",                   F, 0, 1, 0.01f, 0 },
    { "vocal_roomLevel",               "Vocal Room",                    F, 0, 1, 0.01f, 0 },
    { "vocal_boost1Gain",              "Vocal Character",               F, -6, 6, 0.1f, 0 },
    { "vocal_boost2Gain",              "Vocal Character",               F, -6, 6, 0.1f, 0 },
    { "vocal_boost3Gain",              "Vocal Character",               F, -6, 6, 0.1f, 0 },

    { "backingVocalBus_threshold",     "Backing Vocals Bus Threshold",  F, -60, 0, 0.1f, 0 },
    { "backingVocalBus_deesserAmount", "Backing Vocals Bus DeEsser",    F, 0, 1, 0.01f, 0 },
    { "backingVocalBus_airAmount",     "Backing Vocal Air",             F, 0, 3, 0.1f, 0 },
    { "backingVocalBus_levelFollowOn", "Backing Vocals Bus Comp Rider", B, 0, 0, 0, 0 },
    { "backingVocalBus_stabilityOn",   "Backing Vocals Bus Stability",  B, 0, 0, 0, 0 },
    { "backingVocalBus_roomLevel",     "Backing Vocals Bus Room",       F, 0, 1, 0.01f, 0 },

    { "bass_threshold",                "Bass Threshold",                F, -60, 0, 0.1f, 0 },
    { "bass_cutGain",                  "Bass Cut",                      F, -6, 0, 0.1f, 0 },
    { "bass_pocket",                   "Bass Pocket",                   F, 0, 3, 0.1f, 0 },
    { "bass_tubeAmount",               "Bass Tube",                     F, 0, 3, 0.1f, 0 },
    { "bass_phaseInvert",              "Bass Phase",                    B, 0, 0, 0, 0 },
    { "bass_boost1Gain",               "Bass Character",                F, -6, 6, 0.1f, 0 },
    { "bass_boost2Gain",               "Bass Character",                F, -6, 6, 0.1f, 0 },

    { "instrumentBus_threshold",       "Instrument Bus Threshold",      F, -60, 0, 0.1f, 0 },
    { "instrumentBus_cutGain",         "Instrument Bus Cut",            F, -6, 0, 0.1f, 0 },
    { "instrumentBus_roomLevel",       "Instrument Bus Room",           F, 0, 1, 0.01f, 0 },
    { "instrumentBus_boostGain",       "Instrument Bus Character",      F, -6, 6, 0.1f, 0 },

    { "melodyBus_threshold",           "Melody Bus Threshold",          F, -60, 0, 0.1f, 0 },
    { "melodyBus_vocalDuck",           "Melody Vocal Duck",             F, 0, 6, 0.1f, 0 },
    { "melodyBus_duckAttackMs",        "Melody Duck Attack",            F, 1, 100, 0.1f, 5 },
    { "melodyBus_duckReleaseMs",       "Melody Duck Release",           F, 5, 500, 1, 25 },
    { "melodyBus_delayLevel",          "Melody Bus Delay",              F, 0, 1, 0.01f, 0 },
    { "melodyBus_roomLevel",           "Melody Bus Room",               F, 0, 1, 0.01f, 0 },
    { "melodyBus_boost1Gain",          "Melody Bus Character",          F, -6, 6, 0.1f, 0 },
    { "melodyBus_boost2Gain",          "Melody Bus Character",          F, -6, 6, 0.1f, 0 },

    { "drumBus_threshold",             "Drum Bus Threshold",            F, -60, 0, 0.1f, 0 },
    { "drumBus_airAmount",             "Drum Bus Air",                  F, 0, 3, 0.1f, 0 },
    { "drumBus_roomLevel",             "Drum Bus Room",                 F, 0, 1, 0.01f, 0 },

    { "kick_threshold",                "Kick Threshold",                F, -60, 0, 0.1f, 0 },
    { "kick_cutGain",                  "Kick Cut",                      F, -6, 0, 0.1f, 0 },
    { "kick_subAmount",                "Kick Sub",                      F, 0, 6, 0.1f, 0 },
    { "kick_blendLevel",               "Kick Blend",                    F, 0, 1, 0.01f, 0.5f },
    { "kick_boost1Gain",               "Kick Character",                F, -6, 6, 0.1f, 0 },
    { "kick_boost2Gain",               "Kick Character",                F, -6, 6, 0.1f, 0 },

    { "snare_threshold",               "Snare Threshold",               F, -60, 0, 0.1f, 0 },
    { "snare_cutGain",                 "Snare Cut",                     F, -6, 0, 0.1f, 0 },
    { "snare_snapAmount",              "Snare Snap",                    F, 0, 3, 0.1f, 0 },
    { "snare_blendLevel",              "Snare Blend",                   F, 0, 1, 0.01f, 0.5f },
    { "snare_layerLevel",              "Snare Layer",                   F, 0, 1, 0.01f, 0 },
    { "snare_phaseInvert",             "Snare Phase",                   B, 0, 0, 0, 0 },
    { "snare_boost1Gain",              "Snare Character",               F, -6, 6, 0.1f, 0 },
    { "snare_boost2Gain",              "Snare Character",               F, -6, 6, 0.1f, 0 },
    { "snare_boost3Gain",              "Snare Character",               F, -6, 6, 0.1f, 0 },

    { "hihat_threshold",               "Hihat Threshold",               F, -60, 0, 0.1f, 0 },
    { "hihat_cutGain",                 "Hihat Cut",                     F, -6, 0, 0.1f, 0 },
    { "hihat_boostGain",               "Hihat Character",               F, -6, 6, 0.1f, 0 },

    { "tom1_threshold",                "Tom 1 Threshold",               F, -60, 0, 0.1f, 0 },
    { "tom1_cutGain",                  "Tom 1 Cut",                     F, -6, 0, 0.1f, 0 },
    { "tom1_boost1Gain",               "Tom 1 Character",               F, -6, 6, 0.1f, 0 },
    { "tom1_boost2Gain",               "Tom 1 Character",               F, -6, 6, 0.1f, 0 },
    { "tom2_threshold",                "Tom 2 Threshold",               F, -60, 0, 0.1f, 0 },
    { "tom2_cutGain",                  "Tom 2 Cut",                     F, -6, 0, 0.1f, 0 },
    { "tom2_boost1Gain",               "Tom 2 Character",               F, -6, 6, 0.1f, 0 },
    { "tom2_boost2Gain",               "Tom 2 Character",               F, -6, 6, 0.1f, 0 },
    { "tom3_threshold",                "Tom 3 Threshold",               F, -60, 0, 0.1f, 0 },
    { "tom3_cutGain",                  "Tom 3 Cut",                     F, -6, 0, 0.1f, 0 },
    { "tom3_boost1Gain",               "Tom 3 Character",               F, -6, 6, 0.1f, 0 },
    { "tom3_boost2Gain",               "Tom 3 Character",               F, -6, 6, 0.1f, 0 },
    { "tom4_threshold",                "Tom 4 Threshold",               F, -60, 0, 0.1f, 0 },
    { "tom4_cutGain",                  "Tom 4 Cut",                     F, -6, 0, 0.1f, 0 },
    { "tom4_boost1Gain",               "Tom 4 Character",               F, -6, 6, 0.1f, 0 },
    { "tom4_boost2Gain",               "Tom 4 Character",               F, -6, 6, 0.1f, 0 },

    { "overhead_threshold",            "Overhead Threshold",            F, -60, 0, 0.1f, 0 },
    { "overhead_cutGain",              "Overhead Cut",                  F, -6, 0, 0.1f, 0 },
    { "overhead_duckAmount",           "Overhead Duck",                 F, 0, 6, 0.1f, 0 },
    { "overhead_phaseInvert",          "Overhead Phase",                B, 0, 0, 0, 0 },
    { "overhead_boost1Gain",           "Overhead Character",            F, -6, 6, 0.1f, 0 },
    { "overhead_boost2Gain",           "Overhead Character",            F, -6, 6, 0.1f, 0 },

    { "master_band1_threshold",        "Band 1 Threshold",              F, -60, 0, 0.1f, 0 },
    { "master_band1_level",            "Band 1 Level",                  F, -3, 3, 0.1f, 0 },
    { "master_band1_sat",              "Band 1 Saturation",             F, 0, 3, 0.1f, 0 },
    { "master_band2_threshold",        "Band 2 Threshold",              F, -60, 0, 0.1f, 0 },
    { "master_band2_level",            "Band 2 Level",                  F, -3, 3, 0.1f, 0 },
    { "master_band2_sat",              "Band 2 Saturation",             F, 0, 3, 0.1f, 0 },
    { "master_band3_threshold",        "Band 3 Threshold",              F, -60, 0, 0.1f, 0 },
    { "master_band3_level",            "Band 3 Level",                  F, -3, 3, 0.1f, 0 },
    { "master_band3_sat",              "Band 3 Saturation",             F, 0, 3, 0.1f, 0 },
    { "master_band4_threshold",        "Band 4 Threshold",              F, -60, 0, 0.1f, 0 },
    { "master_band4_level",            "Band 4 Level",                  F, -3, 3, 0.1f, 0 },
    { "master_band4_sat",              "Band 4 Saturation",             F, 0, 3, 0.1f, 0 },
    { "master_outputGain",             "Master Output Gain",            F, 0, 24, 0.1f, 0 },
};
// clang-format on
} // namespace

// Walks the table and the host's list in step, so position is checked along with content: two
// swapped parameters fail at both indexes although the total still fits. The checks common to both
// kinds come first, then a cast to the concrete class leads to those for a switch or a knob.
TEST (ParameterLayout, EveryParameterInHostOrder)
{
    TestProcessor processor;
    const auto& params = processor.getParameters();
    // Stops when the counts differ. One added or dropped parameter shifts all rows after it, and
    // the loop would bury that cause under a long run of mismatches.
    ASSERT_EQ ((size_t) params.size(), expectedRows.size());

    for (size_t i = 0; i < expectedRows.size(); ++i)
    {
        const auto& e = expectedRows[i];
        // Puts index and id into each failure message of this pass; without it a mismatch in a
        // range or default wouldn't tell which row it belongs to.
        SCOPED_TRACE ("host index " + std::to_string (i) + " " + e.id);

        // The host's list holds the base class, which has no paramID, so the cast is needed to
        // reach the id. The null check has to be fatal because the lines below dereference the
        // result.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[(int) i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterIndex(), (int) i);
        EXPECT_EQ (withId->paramID.toStdString(), e.id);
        // The argument is a length limit. The longest name in the table, "Backing Vocals Bus Comp
        // Rider", has 29 characters, so 100 leaves them all uncut.
        EXPECT_EQ (withId->getName (100).toStdString(), e.name);
        // JUCE takes the version hint into account when it orders parameters for Audio Units, so a
        // different hint on one row could move it in such hosts even if the index here stays the
        // same.
        EXPECT_EQ (withId->getVersionHint(), 1);
        // No unit text is exposed, not even for the duck times whose ids end in Ms.
        EXPECT_TRUE (withId->getLabel().isEmpty());

        if (e.isBool)
        {
            // A float parameter with range 0..1 could pass for a switch by its values alone; the
            // concrete type is what tells the two apart.
            auto* p = dynamic_cast<juce::AudioParameterBool*> (withId);
            ASSERT_NE (p, nullptr) << "expected a bool parameter";
            // The live value and the default are separate things: the first is what a new instance
            // runs with, the second what a host's reset goes back to. Both must be off.
            EXPECT_FALSE (p->get());
            EXPECT_EQ (withId->getDefaultValue(), 0.0f);
        }
        else
        {
            auto* p = dynamic_cast<juce::AudioParameterFloat*> (withId);
            ASSERT_NE (p, nullptr) << "expected a float parameter";
            // Exact comparison works for start, end and step because the range stores them as
            // given and no arithmetic has touched them. A step of 0.1f has to be that same float.
            EXPECT_EQ (p->range.start, e.start);
            EXPECT_EQ (p->range.end, e.end);
            EXPECT_EQ (p->range.interval, e.step);
            // Skew 1 without symmetry means a linear knob: the middle of a -60..0 threshold is
            // -30. Another skew would keep both ends and still change what a normalised value in
            // between stands for.
            EXPECT_EQ (p->range.skew, 1.0f);
            EXPECT_FALSE (p->range.symmetricSkew);
            // The default is held normalised, so it is converted back first. For
            // melodyBus_duckAttackMs, 5 in 1..100 is stored as 4/99, about 0.0404, and comes back
            // as 5. That trip can round, hence the tolerant comparison here.
            EXPECT_FLOAT_EQ (p->range.convertFrom0to1 (withId->getDefaultValue()), e.defaultValue);
            EXPECT_FLOAT_EQ (p->get(), e.defaultValue);
            // The same number must arrive by the lookup by id, which is a separate path from the
            // parameter object's own get().
            EXPECT_FLOAT_EQ (processor.raw (e.id)->load(), e.defaultValue);
        }
    }
}

// Covers lookup in both directions: ids in the table have to resolve, and ids that look plausible
// must not. The instrument bus, for instance, has one boostGain, so the numbered form
// instrumentBus_boost1Gain has to give null.
TEST (ParameterLayout, IdentifiersAreUniqueAndResolvable)
{
    TestProcessor processor;
    // A set drops repeated ids, so a single duplicate makes it smaller than the parameter list,
    // and the size comparison shows it.
    std::set<juce::String> ids;
    for (auto* p : processor.getParameters())
        ids.insert (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID);
    EXPECT_EQ (ids.size(), (size_t) processor.getParameters().size());

    // A non-fatal check, so one run names all ids that fail to resolve instead of ending at the
    // first.
    for (const auto& e : expectedRows)
        EXPECT_NE (processor.raw (e.id), nullptr) << e.id;

    // Strips without cut bands have no cut knob.
    for (const char* missing : { "backingVocalBus_cutGain", "drumBus_cutGain", "melodyBus_cutGain", "instrumentBus_boost1Gain" })
        EXPECT_EQ (processor.raw (missing), nullptr) << missing;
}

// Sets values between steps and beyond the ends, then reads back what was kept. Rounding counts
// steps from the range's start, and values outside the range stop at the nearer end.
TEST (ParameterLayout, KnobsSnapToTheirStep)
{
    TestProcessor processor;
    struct Case
    {
        const char* id;
        float set;
        float expected;
    };
    // For -52.63 the distance from -60 is 7.37, or 73.7 steps of 0.1; that rounds to 74 steps and
    // gives -52.6. With step 1 from 5, 25.4 is 20.4 steps, so 20, giving 25. The last two cases
    // lie outside their ranges: 30 is held at 24 and -5 at -3.
    for (const auto& c : { Case { "vocal_threshold", -52.63f, -52.6f },
                           Case { "melodyBus_duckReleaseMs", 25.4f, 25.0f },
                           Case { "kick_blendLevel", 0.333f, 0.33f },
                           Case { "master_outputGain", 30.0f, 24.0f },
                           Case { "master_band2_level", -5.0f, -3.0f } })
    {
        SCOPED_TRACE (c.id);
        // setValue reports whether the id was found. The check is fatal because the next line
        // dereferences the pointer looked up under the same id.
        ASSERT_TRUE (processor.setValue (c.id, c.set));
        // Steps such as 0.1 have no exact float form, so a small error is allowed. At 0.0001 it is
        // still a hundredth of the finest step, 0.01, and can't hide a value that landed on the
        // wrong one.
        EXPECT_NEAR (processor.raw (c.id)->load(), c.expected, 1.0e-4f);
    }

    // A switch reads back as exactly 1, with no tolerance needed.
    ASSERT_TRUE (processor.setValue ("snare_phaseInvert", 1.0f));
    EXPECT_EQ (processor.raw ("snare_phaseInvert")->load(), 1.0f);
    // An unknown id is reported by the return value and doesn't stop the test.
    EXPECT_FALSE (processor.setValue ("no_such_parameter", 1.0f));
}

TEST (ParameterLayout, EachCallBuildsAFreshLayout)
{
    // Two processors side by side must not share parameter objects.
    TestProcessor a, b;
    ASSERT_TRUE (a.setValue ("vocal_threshold", -20.0f));
    EXPECT_NEAR (a.raw ("vocal_threshold")->load(), -20.0f, 1.0e-4f);
    // b was never touched, so it must hold its default of 0 exactly.
    EXPECT_EQ (b.raw ("vocal_threshold")->load(), 0.0f);
    // Compares addresses, not values: it proves separate storage even where both instances happen
    // to hold the same number.
    EXPECT_NE (a.raw ("vocal_threshold"), b.raw ("vocal_threshold"));
}

// Feeds text straight to the parameters' text conversion, first for a knob and then for a switch.
// The loops only convert and never set the result, so the cases don't depend on each other or on
// their order.
TEST (ParameterLayout, TypedTextOfAnyLengthReadsAsItsNumber)
{
    TestProcessor processor;
    // Long enough to leave the range of a double, which ends near 1.8e308: a 1 followed by these
    // zeros is 10^5000.
    const std::string zeros (5000, '0'), nines (5000, '9');

    // What a knob's text box or a host sets for a typed text, in the
    // parameter's own units: the leading number, held in the range (5..500,
    // step 1); text that starts with no finite number leaves the value the
    // parameter has (120, set first).
    struct KnobCase { std::string text; float value; };
    // Limits and steps apply after the number is read. " +42.4" becomes 42 because the step is 1,
    // and "0" becomes 5, the lower end. Huge exponents still count as numbers and go to the end
    // they point at, whereas the words nan and inf count as no number and leave 120.
    const KnobCase knobCases[] = {
        { "250", 250.0f },
        { "37 ms", 37.0f },
        { " +42.4", 42.0f },
        { "2.5e2", 250.0f },
        { "0", 5.0f },
        { "abc", 120.0f },
        { "", 120.0f },
        { "ms", 120.0f },
        { "nan", 120.0f },
        { "inf", 120.0f },
        { "+inf", 120.0f },
        { "-Infinity", 120.0f },
        { "1e99999999999", 500.0f },
        { "-1e99999999999", 5.0f },
        { "1e-99999999999", 5.0f },
        { "1" + zeros, 500.0f },
        { "0." + zeros + "1e5003", 100.0f },   // 10^-5001 x 10^5003
    };

    auto* knob = processor.parameters.getParameter ("melodyBus_duckReleaseMs");
    ASSERT_NE (knob, nullptr);
    // 120 is neither the default (25) nor an end of the range (5 or 500), so a result of 120 can
    // only mean that the current value was kept.
    ASSERT_TRUE (processor.setValue ("melodyBus_duckReleaseMs", 120.0f));
    for (const auto& c : knobCases)
        EXPECT_FLOAT_EQ (knob->convertFrom0to1 (knob->getValueForText (c.text)), c.value) << c.text.substr (0, 40);

    // A switch: the framework's words, else a number that is not 0.
    struct SwitchCase { std::string text; float value; };
    // 4294967296 is 2^32, whose low 32 bits are all zero, and -2147483648 is the lowest 32-bit
    // int, whose magnitude doesn't fit in one. Both are different from 0 and have to read as on,
    // as does a run of 5000 nines. Text that is neither a known word nor a number reads as off.
    const SwitchCase switchCases[] = {
        { "on", 1.0f }, { "Off", 0.0f }, { "yes", 1.0f }, { "false", 0.0f },
        { "1", 1.0f }, { "0", 0.0f }, { "abc", 0.0f },
        { "-2147483648", 1.0f },
        { "4294967296", 1.0f },                 // not wrapped round to 0
        { nines, 1.0f },
    };

    // For a switch the normalised value is already 0 or 1, so the loop below compares it directly,
    // without the range conversion the knob needed.
    auto* onOff = processor.parameters.getParameter ("vocal_levelFollowOn");
    ASSERT_NE (onOff, nullptr);
    for (const auto& c : switchCases)
        EXPECT_EQ (onOff->getValueForText (c.text), c.value) << c.text.substr (0, 40);
}
