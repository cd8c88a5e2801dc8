/*
 * Builds the control panel of one channel strip from its definition: knobs, toggles and listen
 * buttons are created only for the features the strip has, so most pointers may be null and later
 * code tests them. Knobs and toggles are tied to processor parameters by attachments, whose IDs
 * are put together from the strip ID. The meters and listen buttons bypass the parameters and work
 * on whichever strip the processor has active at that moment. resized lays the children out from
 * one ordered column list, and onListenClicked keeps the buttons, the knob dimming and the active
 * strip on the same listen choice.
 */
#include "ui/ChannelStripControlsComponent.h"

#include "plugin/PluginProcessor.h"
#include "ui/BrevantLookAndFeel.h"
#include "ui/GainReductionMeter.h"
#include "ui/StripPanelLayout.h"

namespace
{
// Slider opacity for the bands that are not being listened to; see onListenClicked.
constexpr float dimmedAlpha = 0.35f;

constexpr juce::uint32 listenOffBody = 0xFFFFC925;
constexpr juce::uint32 listenOnBody = 0xFF1A6EBF;

// The strip the processor plays now, or null when none is active.
ChannelStripDsp* activeStrip (BrevantPluginAudioProcessor& processor)
{
    // Read once into a local so that the range check and the lookup use the same value even if the
    // index changes meanwhile. The result is a borrowed pointer, so callers fetch it afresh for
    // each use, and it is also null when the slot itself holds nothing.
    const int index = processor.activeStripIndex.load();
    if (index < 0 || index >= static_cast<int> (processor.channelStrips.size()))
        return nullptr;
    return processor.channelStrips[static_cast<size_t> (index)].get();
}

// Returns the component ID of the strip's extra knob, which selects its accent colour as well as
// its caption and parameter. An empty result means the strip has no such knob, and the constructor
// skips it.
juce::String stageKnobId (const juce::String& stripId)
{
    if (stripId == "kick") return "sub";
    if (stripId == "snare") return "snap";
    if (stripId == "bass") return "tube";
    if (stripId == "vocal" || stripId == "drumBus" || stripId == "backingVocalBus") return "air";
    return {};
}

juce::String stageCaption (const juce::String& knobId)
{
    if (knobId == "sub") return "Sub";
    if (knobId == "snap") return "Snap";
    if (knobId == "tube") return "Tube";
    // Also the answer for an unknown ID, so a new stage ID needs its own line here and in
    // stageParameter.
    return "Air";
}

juce::String stageParameter (const juce::String& stripId, const juce::String& knobId)
{
    if (knobId == "sub") return "kick_subAmount";
    if (knobId == "snap") return "snare_snapAmount";
    if (knobId == "tube") return "bass_tubeAmount";
    // The air knob is shared by several strips, so its parameter carries the strip ID: "vocal"
    // gives "vocal_airAmount". The other stage knobs belong to one strip each and use fixed names.
    return stripId + "_airAmount";
}

bool isBusStrip (const juce::String& stripId)
{
    return stripId == "drumBus" || stripId == "instrumentBus" || stripId == "melodyBus" || stripId == "backingVocalBus";
}
} // namespace

ChannelStripControlsComponent::ChannelStripControlsComponent (BrevantPluginAudioProcessor& p,
                                                              const ChannelStripDef& definition,
                                                              int index)
    : processor (p), def (definition), stripIndex (index)
{
    // The burst fills every pixel of the panel, so nothing behind it needs
    // drawing for the meters' and buttons' repaints.
    setOpaque (true);

    const auto& id = def.id;

    if (def.hasDeEsser)
    {
        deesserKnob = makeKnob ("deesser", "DeEsser", id + "_deesserAmount");
        deesserMeter = std::make_unique<GainReductionMeter>();
        deesserMeter->valueSource = [&p]
        {
            // The active strip need not be this panel's strip and may lack a de-esser, so its own
            // definition is checked before the value is read. A relaxed load is enough for a
            // single number that is only displayed.
            if (auto* strip = activeStrip (p); strip != nullptr && strip->def.hasDeEsser)
                return strip->deEsser.gainReductionDb.load (std::memory_order_relaxed);
            return 0.0f;
        };
        addAndMakeVisible (*deesserMeter);
    }

    if (def.hasCompressor)
    {
        compKnob = makeKnob ("comp", "Comp", id + "_threshold");
        // Replaces the default text box size set by makeKnob, so this must come after it.
        compKnob->slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 20);
        compMeter = std::make_unique<GainReductionMeter>();
        compMeter->valueSource = [&p]
        {
            if (auto* strip = activeStrip (p))
                return strip->gainReductionDb.load (std::memory_order_relaxed);
            return 0.0f;
        };
        addAndMakeVisible (*compMeter);
    }

    if (! def.cutBands.empty())
        cutKnob = makeKnob ("cut", "Cut", id + "_cutGain");

    // Knob i belongs to boost band i, and the listen buttons below are added in the same order.
    // onListenClicked relies on these shared indices.
    for (const auto& band : def.boostBands)
        bandKnobs.push_back (makeKnob ("character", band.label, id + "_" + band.freqKey + "Gain"));

    // The knob ID found first drives the rest: "kick" gives "sub", then the caption "Sub" and the
    // parameter "kick_subAmount".
    if (const auto stageId = stageKnobId (id); stageId.isNotEmpty())
        stageKnob = makeKnob (stageId, stageCaption (stageId), stageParameter (id, stageId));

    if (id == "bass")
        pocketKnob = makeKnob ("level", "Pocket", "bass_pocket");

    if (id == "snare")
        layerKnob = makeKnob ("level", "Layer", id + "_layerLevel");

    // One knob serves both kinds of delay with the same parameter suffix and accent; if a
    // definition has both flags, the caption is "Delay".
    if (def.hasDelay || def.hasPingPong)
        delayKnob = makeKnob ("delay", def.hasDelay ? "Delay" : "Ping-Pong", id + "_delayLevel");

    // Only the caption differs for the snare and the toms; the parameter ends in "_roomLevel" for
    // every strip.
    if (def.hasRoom)
        roomKnob = makeKnob ("room", (id == "snare" || id.startsWith ("tom")) ? "Plate" : "Room", id + "_roomLevel");

    if (id == "vocal" || id == "backingVocalBus")
    {
        stabilityButton = makeToggle ("Stability", 0xFF0A0A0A, 0xFFCC2200);
        stabilityAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.parameters, id + "_stabilityOn", *stabilityButton);
    }

    // These IDs don't overlap with those of the stability button, so a panel has at most one of
    // the two toggles. resized depends on this, as it gives both the same rectangle.
    if (id == "snare" || id == "bass" || id == "overhead")
    {
        phaseButton = makeToggle ("Phase", 0xFF1D4ED8, 0xFFDC2626);
        phaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.parameters, id + "_phaseInvert", *phaseButton);
    }

    // -1 stands for the cut bands as a group, 0 and up for a boost band, and -2, set in
    // onListenClicked, for no listening.
    if (! def.cutBands.empty())
        cutListenButton = makeListenButton (-1);

    for (size_t i = 0; i < def.boostBands.size(); ++i)
        bandListenButtons.push_back (makeListenButton (static_cast<int> (i)));
}

ChannelStripControlsComponent::~ChannelStripControlsComponent()
{
    // The buttons' attachments go before the buttons, the meters stop their
    // timers as they go; nothing else outlives the panel.
    stabilityAttachment.reset();
    phaseAttachment.reset();
    compMeter.reset();
    deesserMeter.reset();
}

// Knobs live on the heap, so the slider that the attachment refers to keeps its address when the
// returned pointer is moved into a member or into the growing bandKnobs vector.
std::unique_ptr<ChannelStripControlsComponent::Knob>
ChannelStripControlsComponent::makeKnob (const juce::String& componentId, const juce::String& caption,
                                         const juce::String& parameterId)
{
    auto knob = std::make_unique<Knob>();
    knob->slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false,
                                  knob->slider.getTextBoxWidth(), knob->slider.getTextBoxHeight());
    // BrevantLookAndFeel looks this ID up to colour the knob face, so it has to match an entry of
    // its accent table.
    knob->slider.setComponentID (componentId);
    addAndMakeVisible (knob->slider);

    knob->caption.setText (caption, juce::dontSendNotification);
    knob->caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (knob->caption);

    // From here on the parameter supplies the slider's range and value, and moving the slider
    // changes the parameter.
    knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, parameterId, knob->slider);
    return knob;
}

std::unique_ptr<juce::TextButton> ChannelStripControlsComponent::makeToggle (const juce::String& text,
                                                                             juce::uint32 offBody,
                                                                             juce::uint32 onBody)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setClickingTogglesState (true);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (offBody));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (onBody));
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (*button);
    return button;
}

std::unique_ptr<juce::TextButton> ChannelStripControlsComponent::makeListenButton (int band)
{
    auto button = std::make_unique<juce::TextButton> ("L");
    // A click must not flip the button by itself: the choice is exclusive across all listen
    // buttons, so onListenClicked sets every toggle state.
    button->setClickingTogglesState (false);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (listenOffBody));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (listenOnBody));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF000000));
    button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
    button->onClick = [this, band] { onListenClicked (band); };
    addAndMakeVisible (*button);
    return button;
}

void ChannelStripControlsComponent::paint (juce::Graphics& g)
{
    BrevantLookAndFeel::drawBurst (g, getLocalBounds(),
                                   isBusStrip (def.id) ? BrevantLookAndFeel::Level::busLevel
                                                       : BrevantLookAndFeel::Level::trackLevel);
}

// Returns borrowed pointers to the knobs that exist, without gaps. The position in this list is
// the column number: resized gives entry i the rectangles of layout.columns[i], so reordering the
// calls below reorders the panel.
std::vector<ChannelStripControlsComponent::Knob*> ChannelStripControlsComponent::columnsInOrder() const
{
    std::vector<Knob*> columns;
    auto add = [&columns] (const std::unique_ptr<Knob>& knob)
    {
        if (knob != nullptr)
            columns.push_back (knob.get());
    };
    add (compKnob);
    add (deesserKnob);
    add (cutKnob);
    for (const auto& knob : bandKnobs)
        add (knob);
    add (stageKnob);
    add (layerKnob);
    add (pocketKnob);
    add (delayKnob);
    add (roomKnob);
    return columns;
}

void ChannelStripControlsComponent::resized()
{
    const auto columns = columnsInOrder();

    StripPanelLayout::Input input;
    input.width = getWidth();
    input.height = getHeight();
    input.columns = static_cast<int> (columns.size());
    input.hasCompressor = compKnob != nullptr;
    input.hasDeEsser = deesserKnob != nullptr;
    input.toggle = phaseButton != nullptr ? StripPanelLayout::Toggle::phase
                 : stabilityButton != nullptr ? StripPanelLayout::Toggle::stability
                                               : StripPanelLayout::Toggle::none;
    // One for the cut bands, if present, plus one per boost band: a strip with cut bands and three
    // boost bands asks for four.
    input.listenButtons = (cutListenButton != nullptr ? 1 : 0) + static_cast<int> (bandListenButtons.size());

    const auto layout = StripPanelLayout::compute (input);
    // Without this exit the indexing below would read past the end of an empty layout. The
    // children then keep the bounds they had.
    if (layout.columns.empty())
        return;

    for (size_t i = 0; i < columns.size(); ++i)
    {
        columns[i]->caption.setBounds (layout.columns[i].caption);
        columns[i]->slider.setBounds (layout.columns[i].knob);
    }

    if (compMeter != nullptr)
        compMeter->setBounds (layout.compMeter);
    if (deesserMeter != nullptr)
        deesserMeter->setBounds (layout.deesserMeter);
    if (phaseButton != nullptr)
        phaseButton->setBounds (layout.toggle);
    if (stabilityButton != nullptr)
        stabilityButton->setBounds (layout.toggle);

    // Slots are handed out in the order they were counted. With a cut button, boost band i gets
    // slot i + 1; without one, slot i.
    size_t next = 0;
    if (cutListenButton != nullptr)
        cutListenButton->setBounds (layout.listenButtons[next++]);
    for (auto& button : bandListenButtons)
        button->setBounds (layout.listenButtons[next++]);
}

void ChannelStripControlsComponent::onListenClicked (int band)
{
    // Clicking the band already chosen switches listening off. From -2, a click on band 1 gives 1
    // and a second click gives -2 again, while a click on the cut button instead moves directly to
    // -1.
    const int mode = (band == listenIndex) ? -2 : band;
    listenIndex = mode;

    // Only the strip that plays now hears the choice; with none active the
    // panel alone changes.
    if (auto* strip = activeStrip (processor))
        strip->listenIndex.store (mode);

    // Set without notification, because a notified change counts as a click and would call this
    // method again.
    if (cutListenButton != nullptr)
        cutListenButton->setToggleState (mode == -1, juce::dontSendNotification);
    for (size_t i = 0; i < bandListenButtons.size(); ++i)
        bandListenButtons[i]->setToggleState (static_cast<int> (i) == mode, juce::dontSendNotification);

    // Dims the cut knob only while a boost band is chosen; at -1 and -2 it stays at full opacity.
    if (cutKnob != nullptr)
        cutKnob->slider.setAlpha (mode >= 0 ? dimmedAlpha : 1.0f);
    // With mode 1, band 1 stays bright and the others dim; with -1 no index matches, so every
    // boost knob dims; with -2 all of them return to full opacity. Only the slider fades, not its
    // caption.
    for (size_t i = 0; i < bandKnobs.size(); ++i)
        bandKnobs[i]->slider.setAlpha (mode == -2 || static_cast<int> (i) == mode ? 1.0f : dimmedAlpha);
}
