// Gallery pictures of the interface's looks and leaf components: base and
// editor buttons, labels, knobs, burst cards, fonts, bubble and mascot, rays
// and network decoration, the routing map, the song badge and the meters.

#include "gallery/Gallery.h"

#include "ui/BrevantLookAndFeel.h"
#include "ui/GainReductionMeter.h"
#include "ui/MascotRotaryLookAndFeel.h"
#include "ui/RoutingMapComponent.h"
#include "ui/SongBadge.h"
#include "ui/UiLookAndFeel.h"
#include "ui/UiStyle.h"

namespace
{
    // Both colours stay above the registrars: statics in one file are constructed from top to
    // bottom, and the registrars copy these colours into their items while being constructed.
    const juce::Colour pageBackground (0xFF0D0D1A);
    const juce::Colour windowNavy (BrevantLookAndFeel::windowNavy);

    //==========================================================================
    // Buttons in every state, in a given look.
    class ButtonSheet : public juce::Component
    {
    public:
        // One line of the sheet: the same button five times, each at this width and height. A
        // default colour means the look's own button colour is kept.
        struct Row
        {
            juce::String id;
            juce::String text;
            juce::Colour colour;
            int width;
            int height;
        };

        // Creates the buttons row by row, five to a row, so the button for row r and state s is at
        // index 5 * r + s. resized() walks the list in that same order.
        explicit ButtonSheet (std::vector<Row> rowsToShow) : rows (std::move (rowsToShow))
        {
            for (const auto& row : rows)
            {
                // The state numbers follow the headings in paint(): 0 is plain and needs no
                // change, 4 is disabled. A new state needs a heading there and a higher limit in
                // all three loops.
                for (int state = 0; state < 5; ++state)
                {
                    auto button = std::make_unique<juce::TextButton> (row.text);
                    button->setComponentID (row.id);
                    // juce::Colour() is transparent black and serves as the "not set" mark, so a
                    // row cannot ask for that colour itself.
                    if (row.colour != juce::Colour())
                        button->setColour (juce::TextButton::buttonColourId, row.colour);
                    addAndMakeVisible (*button);
                    // After showing: becoming visible resets the state from the mouse.
                    if (state == 1)
                        button->setState (juce::Button::buttonOver);
                    if (state == 2)
                        button->setState (juce::Button::buttonDown);
                    if (state == 3)
                        button->setToggleState (true, juce::dontSendNotification);
                    if (state == 4)
                        button->setEnabled (false);
                    buttons.push_back (std::move (button));
                }
            }
        }

        // Draws the column headings only; the buttons are children and paint themselves. The
        // headings take y 4 to 18, which is why the first row in resized() starts at 22.
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (12.0f));
            const char* states[] = { "plain", "highlighted", "down", "toggle on", "disabled" };
            for (int s = 0; s < 5; ++s)
                g.drawText (states[s], 10 + s * columnWidth, 4, columnWidth - 10, 14, juce::Justification::centredLeft);
        }

        // Stacks the rows with 12 pixels between them. For the base sheet, with heights 40, 24 and
        // 34, the rows start at 22, 74 and 110 and end at 144, inside the picture's 150. A row
        // added to a sheet needs a taller picture.
        void resized() override
        {
            int y = 22;
            size_t index = 0;
            for (const auto& row : rows)
            {
                for (int s = 0; s < 5; ++s)
                    buttons[index++]->setBounds (10 + s * columnWidth, y, row.width, row.height);
                y += row.height + 12;
            }
        }

        // Five columns end at 10 + 5 * 140 = 710, inside the 720 wide sheets. The widest button in
        // use, 130, leaves a gap of 10; one wider than 140 would run into the next column.
        static constexpr int columnWidth = 140;

    private:
        std::vector<Row> rows;
        std::vector<std::unique_ptr<juce::TextButton>> buttons;
    };

    //==========================================================================
    // Labels in colours around the halo threshold, and a row of knobs.
    class LabelAndKnobSheet : public juce::Component
    {
    public:
        LabelAndKnobSheet()
        {
            // The second and third greys are one step apart in each channel (154 and 153), so the
            // pair shows whether a look treats neighbouring greys differently.
            const juce::uint32 colours[] = { 0xFFFFFFFF, 0xFF9A9A9A, 0xFF999999, 0xFF000000, 0xFFFFC800 };
            for (auto colour : colours)
            {
                // Widening to 64 bits keeps the value positive, so the caption shows the colour's
                // eight digits, as in "Label FF9A9A9A". Only the digits are turned to upper case,
                // not the word before them.
                auto label = std::make_unique<juce::Label> (juce::String(), "Label " + juce::String::toHexString ((juce::int64) colour).toUpperCase());
                label->setColour (juce::Label::textColourId, juce::Colour (colour));
                addAndMakeVisible (*label);
                labels.push_back (std::move (label));
            }

            // The component ID is the only thing apart from the value that differs between these
            // knobs. The last one is empty, to show a knob without an ID.
            const char* ids[] = { "comp", "deesser", "cut", "character", "sub", "snap", "tube", "air",
                                  "duck", "delay", "room", "sat", "level", "gain", "" };
            int i = 0;
            for (auto id : ids)
            {
                auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
                knob->setComponentID (id);
                knob->setRange (0.0, 1.0);
                // Steps through 0, 0.25, 0.5, 0.75 and 1, then starts again. resized() also places
                // five knobs to a row, so each column holds one value: "air" is knob 7, gets 7 % 5
                // = 2 and so 0.5, and sits in the third column of the second row.
                knob->setValue ((double) (i % 5) / 4.0, juce::dontSendNotification);
                addAndMakeVisible (*knob);
                knobs.push_back (std::move (knob));
                ++i;
            }
        }

        // Labels fill a column that ends at x 260, knobs a grid of 80 pixel cells from x 280. With
        // 15 knobs the grid ends at 676 by 246, inside the 690 by 260 picture; a sixteenth would
        // start a row below it.
        void resized() override
        {
            for (size_t i = 0; i < labels.size(); ++i)
                labels[i]->setBounds (10, 10 + (int) i * 30, 250, 28);
            for (size_t i = 0; i < knobs.size(); ++i)
                knobs[i]->setBounds (280 + (int) (i % 5) * 80, 10 + (int) (i / 5) * 80, 76, 76);
        }

    private:
        std::vector<std::unique_ptr<juce::Label>> labels;
        std::vector<std::unique_ptr<juce::Slider>> knobs;
    };

    //==========================================================================
    // Field combo boxes and an ordinary one.
    class ComboSheet : public juce::Component
    {
    public:
        ComboSheet()
        {
            field.setComponentID ("field");
            field.addItem ("Modern 440Hz", 1);
            field.addItem ("Classical 432Hz", 2);
            // Item IDs start at 1 because a combo box uses 0 for "nothing selected". Without a
            // selection the box would not show one of its items.
            field.setSelectedId (1, juce::dontSendNotification);
            small.setComponentID ("field");
            // Set on this box alone, so a look that reads the property can give it a text size
            // other than that of the first field box.
            small.getProperties().set ("fontPx", 14.0);
            small.addItem ("Am", 1);
            small.setSelectedId (1, juce::dontSendNotification);
            plain.addItem ("Plain combo", 1);
            plain.setSelectedId (1, juce::dontSendNotification);
            // The editor shows its field boxes' text in black.
            field.setColour (juce::ComboBox::textColourId, juce::Colours::black);
            small.setColour (juce::ComboBox::textColourId, juce::Colours::black);
            for (auto* c : { &field, &small, &plain })
                addAndMakeVisible (*c);
        }

        // Paints a white rounded panel behind each of the two field boxes. A parent paints before
        // its children, so the boxes land on top. The plain box gets no panel and keeps its look's
        // text colour.
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white);
            // Each panel reaches 2 pixels past its box on every side: 8, 8, 424, 50 around 10, 10,
            // 420, 46. Changing a field box's bounds in resized() means changing its panel here
            // too.
            g.fillRoundedRectangle (8.0f, 8.0f, 424.0f, 50.0f, 8.0f);
            g.fillRoundedRectangle (8.0f, 68.0f, 224.0f, 40.0f, 8.0f);
        }

        void resized() override
        {
            field.setBounds (10, 10, 420, 46);
            small.setBounds (10, 70, 220, 36);
            plain.setBounds (10, 120, 220, 30);
        }

    private:
        juce::ComboBox field, small, plain;
    };

    // Passes ownership of both objects to the host, which makes the child use the look by
    // inheritance and fills itself with the child. Whoever holds the returned component keeps both
    // alive.
    std::unique_ptr<juce::Component> inLook (std::unique_ptr<juce::LookAndFeel> look, std::unique_ptr<juce::Component> child)
    {
        return std::make_unique<gallery::LookHost> (std::move (look), std::move (child));
    }

    // The map as the track page shows it: at (13, 13, 734, 586) on the
    // 760 × 612 page, or filling a component of another size.
    class MapOnPage : public juce::Component
    {
    public:
        // Writes the hovered index straight into the map, so a hover picture needs no mouse. The
        // plain pictures pass -1, which matches no entry.
        MapOnPage (int hovered, bool onTrackPage) : placedOnTrackPage (onTrackPage)
        {
            map.fillWithMixContent();
            map.hoveredIndex = hovered;
            addAndMakeVisible (map);
        }

        void resized() override
        {
            // On the track page the design size leaves an equal margin of 13 on all sides: 13 +
            // 734 + 13 = 760 and 13 + 586 + 13 = 612. Otherwise the item's own size becomes the
            // map's size.
            map.setBounds (placedOnTrackPage ? juce::Rectangle<int> (13, 13, RoutingMapComponent::designWidth,
                                                                      RoutingMapComponent::designHeight)
                                             : getLocalBounds());
        }

    private:
        RoutingMapComponent map;
        bool placedOnTrackPage;
    };

    std::unique_ptr<juce::Component> routingMap (int hovered, bool onTrackPage = true)
    {
        return inLook (std::make_unique<UiLookAndFeel>(), std::make_unique<MapOnPage> (hovered, onTrackPage));
    }

    // Paints the badge with a fixed hover flag in place of the real mouse state, so either
    // appearance can be pictured on demand.
    class HoverableBadge : public SongBadge
    {
    public:
        explicit HoverableBadge (bool hoveredLook) : hovered (hoveredLook) {}
        void paint (juce::Graphics& g) override { paintWithHover (g, hovered); }

    private:
        bool hovered;
    };

    // Returned without a host, so the badge is painted with JUCE's default look unless it sets its
    // own. Its size comes later, from the item being rendered.
    std::unique_ptr<juce::Component> badge (const SongSettings& song, bool hovered)
    {
        auto b = std::make_unique<HoverableBadge> (hovered);
        b->setLines (SongBadge::linesFor (song));
        return b;
    }

    // Builds settings from the four values a badge picture varies; anything else keeps its
    // default. The result goes through normalised(), so the badge is given what that returns, not
    // the raw arguments.
    SongSettings song (double tempo, int tuning, int keyRoot, bool major)
    {
        SongSettings s;
        s.tempo = tempo;
        s.tuning = tuning;
        s.keyRoot = keyRoot;
        s.keyMajor = major;
        return s.normalised();
    }

    // Meters at a few values, vertical and horizontal.
    class MeterSheet : public juce::Component
    {
    public:
        // Adds the five vertical meters first and the four horizontal ones after them. resized()
        // relies on this order and on both counts.
        MeterSheet()
        {
            for (const float v : { 0.0f, 2.0f, 4.5f, 8.0f, 14.0f })
            {
                auto vertical = std::make_unique<GainReductionMeter>();
                // Stopped so that no timer tick works on the meter after its value has been set by
                // hand.
                vertical->stopTimer();
                vertical->value = v;
                addAndMakeVisible (*vertical);
                meters.push_back (std::move (vertical));
            }
            for (const float v : { 0.0f, 3.0f, 6.0f, 13.0f })
            {
                auto horizontal = std::make_unique<GainReductionMeter>();
                horizontal->stopTimer();
                horizontal->horizontal = true;
                horizontal->value = v;
                addAndMakeVisible (*horizontal);
                meters.push_back (std::move (horizontal));
            }
        }

        // Indices 0 to 4 are the vertical meters, side by side, and 5 to 8 the horizontal ones,
        // stacked to their right. A sixth vertical value without a change here would get a
        // horizontal meter's place, and the last horizontal meter would get no bounds at all.
        void resized() override
        {
            for (int i = 0; i < 5; ++i)
                meters[(size_t) i]->setBounds (10 + i * 44, 10, 34, 102);
            for (int i = 0; i < 4; ++i)
                meters[(size_t) (5 + i)]->setBounds (240, 10 + i * 26, 144, 20);
        }

    private:
        std::vector<std::unique_ptr<GainReductionMeter>> meters;
    };

    using gallery::Registrar;

    // The lambda runs when the item is rendered, not when it is registered, so no component is
    // created before JUCE has been initialised. The empty braces after it fill the paint slot,
    // which puts the colour in the background slot.
    const Registrar baseButtons ({ "looks-base-buttons", 720, 150, [] {
        return inLook (std::make_unique<BrevantLookAndFeel>(),
                       std::make_unique<ButtonSheet> (std::vector<ButtonSheet::Row> {
                           { "", "Button", {}, 110, 40 },
                           { "", "L", {}, 40, 24 },
                           { "Cta", "Unstyled", {}, 120, 34 } }));
    }, {}, windowNavy });

    // Six rows with heights 60, 34, 34, 42, 42 and 26 end at y 320, which the picture's height of
    // 330 just holds.
    const Registrar editorButtons ({ "looks-editor-buttons", 720, 330, [] {
        return inLook (std::make_unique<UiLookAndFeel>(),
                       std::make_unique<ButtonSheet> (std::vector<ButtonSheet::Row> {
                           { "cta", "go on", juce::Colour (0xFFFFC800), 130, 60 },
                           { "mini", "< Back", {}, 84, 34 },
                           { "help", "?", {}, 34, 34 },
                           { "step", "-", juce::Colour (0xFF2F8FD3), 42, 42 },
                           { "step", "+", juce::Colour (0xFF2F8FD3), 42, 42 },
                           { "reset", "Reset", {}, 62, 26 } }));
    }, {}, windowNavy });

    // The mid grey background lets both the white and the black label text stand out.
    const Registrar labelsAndKnobs ({ "looks-labels-knobs", 690, 260, [] {
        return inLook (std::make_unique<BrevantLookAndFeel>(), std::make_unique<LabelAndKnobSheet>());
    }, {}, juce::Colour (0xFF808080) });

    const Registrar mascotKnob ({ "looks-mascot-knob", 120, 120, [] {
        auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob->setComponentID ("gain");
        // Taken from the slider's own limits, so the knob points to the middle whatever its range
        // is; no range is set here.
        knob->setValue (0.5 * (knob->getMinimum() + knob->getMaximum()), juce::dontSendNotification);
        return inLook (std::make_unique<MascotRotaryLookAndFeel>(), std::move (knob));
    }, {}, windowNavy });

    const Registrar fieldCombos ({ "looks-field-combos", 440, 160, [] {
        return inLook (std::make_unique<UiLookAndFeel>(), std::make_unique<ComboSheet>());
    }, {}, windowNavy });

    // An item that is drawn: the component slot is empty, so the paint function is used. Three
    // cards of 178 with gaps of 10 end at 2 * 188 + 178 = 554, inside the 560 high picture.
    const Registrar bursts ({ "looks-bursts", 610, 560, {}, [] (juce::Graphics& g, int width, int) {
        const BrevantLookAndFeel::Level levels[] = { BrevantLookAndFeel::trackLevel, BrevantLookAndFeel::busLevel,
                                                     BrevantLookAndFeel::masterLevel };
        for (int i = 0; i < 3; ++i)
        {
            // Undoes the shift and the clip after each card. Without it the shifts would add up,
            // putting the third card at 188 + 376 = 564, below the picture, and each clip would
            // cut into the next card.
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (0, i * 188);
            g.reduceClipRegion (0, 0, width, 178);
            BrevantLookAndFeel::drawBurst (g, { 0, 0, width, 178 }, levels[i]);
        }
    }, windowNavy });

    // The captions repeat the sizes passed to the fonts by hand, so a changed size needs a changed
    // caption. The lines are placed at fixed heights and will not move apart for a larger font.
    const Registrar fonts ({ "style-fonts", 560, 200, {}, [] (juce::Graphics& g, int width, int) {
        g.setColour (juce::Colours::white);
        g.setFont (UiStyle::archivo (24.0f, 0.04f));
        g.drawText ("ARCHIVO BLACK 24 / 0.04", 10, 10, width - 20, 40, juce::Justification::centredLeft);
        g.setFont (UiStyle::archivo (15.0f));
        g.drawText ("Archivo Black 15: The quick brown fox", 10, 55, width - 20, 24, juce::Justification::centredLeft);
        g.setFont (UiStyle::plainBold (12.5f));
        g.drawText ("Plain bold 12.5: Select the channel this plugin is placed on", 10, 85, width - 20, 20,
                    juce::Justification::centredLeft);
        g.setFont (juce::Font (UiStyle::balooTypeface()).withHeight (22.68f));
        g.drawText ("Baloo 2 Bold: Hey, I'm on the bus!", 10, 115, width - 20, 34, juce::Justification::centredLeft);
    }, pageBackground });

    // Four cases: a title with a body, a body with an empty title, a title too wide for its
    // bubble, and a bubble of 18 by 12 that is smaller than its text.
    const Registrar bubbles ({ "style-bubbles", 460, 200, {}, [] (juce::Graphics& g, int, int) {
        UiStyle::drawBubble (g, { 10, 10, 262, 80 }, "Hey there!", "Tell me about your song.", 14.5f, 14.0f, 46);
        UiStyle::drawBubble (g, { 300, 10, 122, 48 }, {}, "Pick the channel I'm on!", 0.0f, 14.0f, 44);
        UiStyle::drawBubble (g, { 10, 120, 150, 50 }, "A title far too wide for this bubble", "Body", 14.5f, 14.0f, 20);
        UiStyle::drawBubble (g, { 300, 120, 18, 12 }, "T", "B", 14.5f, 14.0f, 2);
    }, windowNavy });

    const Registrar mascot ({ "style-mascot", 400, 400, {}, [] (juce::Graphics& g, int, int) {
        UiStyle::drawMascot (g, { 40.0f, 40.0f, 320.0f, 320.0f }, 4.0f, 5.0f);
    }, pageBackground });

    // Unlike the picture above, the area is not square and has no margin, so this shows how the
    // drawing fits a wide box and whether it reaches the edges.
    const Registrar mascotSmall ({ "style-mascot-small", 300, 200, {}, [] (juce::Graphics& g, int, int) {
        UiStyle::drawMascot (g, { 0.0f, 0.0f, 300.0f, 200.0f }, 3.0f, 4.0f);
    }, pageBackground });

    // The background stays transparent, so any part the rays leave unpainted is transparent in the
    // file.
    const Registrar rays ({ "decoration-rays", 300, 200, {}, [] (juce::Graphics& g, int width, int height) {
        UiStyle::drawRays (g, juce::Rectangle<float> ((float) width, (float) height), 100.0f, 80.0f,
                           juce::Colour (0xFF1A3E8A), juce::Colour (0xFF2450A0));
    }, {} });

    // The panel keeps a margin of 10 inside a picture the size of the editor's song page; the next
    // one does the same for the track page.
    const Registrar songPanel ({ "decoration-song-panel", 760, 470, {}, [] (juce::Graphics& g, int, int) {
        UiStyle::drawNetworkPanel (g, { 10.0f, 10.0f, 740.0f, 450.0f }, 0.28f, 0.54f, 1, 1.0f);
    }, pageBackground });

    const Registrar trackPanel ({ "decoration-track-panel", 760, 612, {}, [] (juce::Graphics& g, int, int) {
        UiStyle::drawNetworkPanel (g, { 10.0f, 10.0f, 740.0f, 592.0f }, 0.5f, 0.5f, 2, 1.0f);
    }, pageBackground });

    const Registrar moduleNetwork ({ "decoration-network", 650, 260, {}, [] (juce::Graphics& g, int, int) {
        UiStyle::drawNetwork (g, { 10.0f, 10.0f, 630.0f, 240.0f }, 12, 0.6f);
    }, pageBackground });

    // The map pictures differ in the hovered index and the size. These first four use the track
    // page placement, which is the default of routingMap().
    const Registrar mapPlain ({ "routing-map", 760, 612, [] { return routingMap (-1); }, {}, windowNavy });
    const Registrar mapKick ({ "routing-map-hover-kick", 760, 612, [] { return routingMap (0); }, {}, windowNavy });
    const Registrar mapDrumBus ({ "routing-map-hover-drum-bus", 760, 612, [] { return routingMap (10); }, {}, windowNavy });
    const Registrar mapMaster ({ "routing-map-hover-master", 760, 612, [] { return routingMap (14); }, {}, windowNavy });
    // Passing false makes the map fill the picture: here twice the design width at the design
    // height, and below half the design size both ways (367 by 293).
    const Registrar mapWide ({ "routing-map-wide", 1468, 586, [] { return routingMap (-1, false); }, {}, windowNavy });
    const Registrar mapHalf ({ "routing-map-half", 367, 293, [] { return routingMap (-1, false); }, {}, windowNavy });

    // Default settings, to show the badge before a song has been entered. The next two use a major
    // and a minor key, the last one with the hover look.
    const Registrar badgeNotSet ({ "song-badge-not-set", 115, 109, [] { return badge (SongSettings(), false); }, {}, windowNavy });
    const Registrar badgeSong ({ "song-badge", 115, 109, [] { return badge (song (96.5, 432, 1, true), false); }, {}, windowNavy });
    const Registrar badgeHovered ({ "song-badge-hovered", 115, 109, [] { return badge (song (120.0, 440, 9, false), true); }, {}, windowNavy });

    const Registrar meters ({ "gain-reduction-meters", 400, 122, [] { return std::make_unique<MeterSheet>(); }, {}, windowNavy });
}
