/*
 * Turns the channel-strip table into the parameter list the host sees.
 * createBrevantParameterLayout hands each strip to addStripParameters, which adds what the strip's
 * flags and identifier call for through a LayoutBuilder; the master's parameters follow. The order
 * of the add calls is the order of the host's list, so moving one shifts its neighbours. Typed
 * text comes back through TypedFloatParameter for knobs and switchFromText for switches.
 */
#include "plugin/ParameterLayout.h"

#include "engine/CheckedNumber.h"
#include "engine/Definitions.h"

namespace
{
// A knob's parameter. Its text comes from the knob's value box or a host's
// generic editor: whatever a person typed, read with the checked reader (the
// framework's own overflows on a long exponent or digit run). A typo must not
// move the setting, so text that starts with no finite number ("abc",
// nothing, "nan", "inf") gives the value the parameter has now, and the box
// or the host sets what is already set. Digits beyond the range, however
// many, are held at its end.
class TypedFloatParameter final : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

    // Returns the 0..1 position, not the value: in a range of -60 to 0, "-30" gives 0.5, and "12"
    // is held at 0 and gives 1.0.
    float getValueForText (const juce::String& text) const override
    {
        const auto number = CheckedNumber::leadingNumber (text);
        if (! number.has_value())
            return convertTo0to1 (get());

        const auto& range = getNormalisableRange();
        // The clamp runs in double, before the cast, because a number such as 1e300 does not fit
        // in a float.
        return convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, *number));
    }
};

// Words are tried before numbers, in the form TRANS gives them, so "Yes" matches "yes" once
// lower-cased. Other text is read as a number: "2" is on, "0" is off.
bool switchFromText (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    for (const auto* on : { "on", "yes", "true" })
        if (lower == TRANS (on))
            return true;
    for (const auto* off : { "off", "no", "false" })
        if (lower == TRANS (off))
            return false;
    return CheckedNumber::leadingInt (text) != 0;
}

class LayoutBuilder
{
public:
    void addFloat (const juce::String& id, const juce::String& name, float start, float end, float step, float defaultValue)
    {
        // The 1 beside the identifier is JUCE's version hint for the parameter; the skew of 1.0
        // keeps the range linear.
        layout.add (std::make_unique<TypedFloatParameter> (juce::ParameterID { id, 1 }, name,
                                                           juce::NormalisableRange<float> (start, end, step, 1.0f),
                                                           defaultValue));
    }

    void addBool (const juce::String& id, const juce::String& name)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false,
                                                                juce::AudioParameterBoolAttributes().withValueFromStringFunction (switchFromText)));
    }

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
};

// Flags and band lists decide the common parameters, the identifier the special ones. The strip
// "snare", for example, gets snare_snapAmount, snare_blendLevel, snare_layerLevel and
// snare_phaseInvert in that order, with any delay and room levels before the phase switch.
void addStripParameters (LayoutBuilder& b, const ChannelStripDef& s)
{
    const auto& id = s.id;
    const auto& name = s.name;
    const auto idIs = [&id] (const char* other) { return id == other; };

    if (s.hasCompressor)
        b.addFloat (id + "_threshold", name + " Threshold", -60.0f, 0.0f, 0.1f, 0.0f);
    // One gain covers however many cut bands the strip has, unlike the boost bands, which get one
    // each.
    if (! s.cutBands.empty())
        b.addFloat (id + "_cutGain", name + " Cut", -6.0f, 0.0f, 0.1f, 0.0f);
    if (s.hasDeEsser)
        b.addFloat (id + "_deesserAmount", name + " DeEsser", 0.0f, 1.0f, 0.01f, 0.0f);
    if (idIs ("overhead"))
        b.addFloat (id + "_duckAmount", name + " Duck", 0.0f, 6.0f, 0.1f, 0.0f);
    if (idIs ("bass"))
        b.addFloat ("bass_pocket", "Bass Pocket", 0.0f, 3.0f, 0.1f, 0.0f);
    if (idIs ("melodyBus"))
    {
        b.addFloat ("melodyBus_vocalDuck", "Melody Vocal Duck", 0.0f, 6.0f, 0.1f, 0.0f);
        b.addFloat ("melodyBus_duckAttackMs", "Melody Duck Attack", 1.0f, 100.0f, 0.1f, 5.0f);
        b.addFloat ("melodyBus_duckReleaseMs", "Melody Duck Release", 5.0f, 500.0f, 1.0f, 25.0f);
    }
    if (idIs ("kick"))
        b.addFloat ("kick_subAmount", "Kick Sub", 0.0f, 6.0f, 0.1f, 0.0f);
    if (idIs ("snare"))
        b.addFloat ("snare_snapAmount", "Snare Snap", 0.0f, 3.0f, 0.1f, 0.0f);
    if (idIs ("bass"))
        b.addFloat ("bass_tubeAmount", "Bass Tube", 0.0f, 3.0f, 0.1f, 0.0f);
    if (idIs ("vocal"))
        b.addFloat ("vocal_airAmount", "Vocal Air", 0.0f, 3.0f, 0.1f, 0.0f);
    if (idIs ("backingVocalBus"))
        b.addFloat ("backingVocalBus_airAmount", "Backing Vocal Air", 0.0f, 3.0f, 0.1f, 0.0f);
    if (idIs ("vocal") || idIs ("backingVocalBus"))
    {
        b.addBool (id + "_levelFollowOn", name + " Comp Rider");
        b.addBool (id + "_stabilityOn", name + " Stability");
    }
    if (idIs ("kick") || idIs ("snare"))
        b.addFloat (id + "_blendLevel", name + " Blend", 0.0f, 1.0f, 0.01f, 0.5f);
    if (idIs ("snare"))
        b.addFloat ("snare_layerLevel", "Snare Layer", 0.0f, 1.0f, 0.01f, 0.0f);
    if (idIs ("drumBus"))
        b.addFloat ("drumBus_airAmount", "Drum Bus Air", 0.0f, 3.0f, 0.1f, 0.0f);
    if (s.hasDelay || s.hasPingPong)
        b.addFloat (id + "_delayLevel", name + " Delay", 0.0f, 1.0f, 0.01f, 0.0f);
    if (s.hasRoom)
        b.addFloat (id + "_roomLevel", name + " Room", 0.0f, 1.0f, 0.01f, 0.0f);
    if (idIs ("snare") || idIs ("bass") || idIs ("overhead"))
        b.addBool (id + "_phaseInvert", name + " Phase");
    // The band's freqKey is part of the identifier, so it must be unique within a strip: two equal
    // keys would give two parameters the same identifier.
    for (const auto& band : s.boostBands)
        b.addFloat (id + "_" + band.freqKey + "Gain", name + " " + band.label, -6.0f, 6.0f, 0.1f, 0.0f);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createBrevantParameterLayout()
{
    LayoutBuilder b;

    for (const auto& strip : getAllChannelStripTypes())
        addStripParameters (b, strip);

    // Bands count from 1 in identifiers and names alike: "master_band1_threshold" is "Band 1
    // Threshold".
    for (int band = 1; band <= 4; ++band)
    {
        const auto prefix = "master_band" + juce::String (band);
        const auto name = "Band " + juce::String (band);
        b.addFloat (prefix + "_threshold", name + " Threshold", -60.0f, 0.0f, 0.1f, 0.0f);
        b.addFloat (prefix + "_level", name + " Level", -3.0f, 3.0f, 0.1f, 0.0f);
        b.addFloat (prefix + "_sat", name + " Saturation", 0.0f, 3.0f, 0.1f, 0.0f);
    }
    b.addFloat ("master_outputGain", "Master Output Gain", 0.0f, 24.0f, 0.1f, 0.0f);

    // The explicit move is needed: a member of a local object is not moved on return by itself,
    // and the layout owns its parameters through unique pointers, so it cannot be copied.
    return std::move (b.layout);
}
