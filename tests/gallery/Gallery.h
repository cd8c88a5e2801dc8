#pragma once

// The picture gallery: every registered item is rendered at 1x and 2x into
// <output folder>/<name>@1x.png and <name>@2x.png by brevant_gallery, so a
// person can look at what the interface draws without a host or a display.
//
// To add pictures, add a .cpp file to this folder (all of them are built into
// the program) with one static Registrar per item:
//
//     static const gallery::Registrar myPanel ({ "my-panel", 610, 178,
//         [] { return std::make_unique<MyPanel>(); } });
//
// or, for something that is drawn rather than a component:
//
//     static const gallery::Registrar myDrawing ({ "my-drawing", 200, 100, {},
//         [] (juce::Graphics& g, int width, int height) { ... } });
//
// Sizes are design sizes; the 2x picture draws the same thing through a
// scale transform, as a scaled editor does. Names must be unique and safe as
// file names. Everything runs on the program's message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace gallery
{
    using ComponentFactory = std::function<std::unique_ptr<juce::Component>()>;
    using PaintFunction = std::function<void (juce::Graphics&, int width, int height)>;

    struct Item
    {
        juce::String name;
        int width = 0;
        int height = 0;
        ComponentFactory makeComponent;     // used when set: the component is sized and painted whole
        PaintFunction paint;                // used otherwise
        juce::Colour background {};         // filled first; transparent by default
    };

    // Every registered item, in registration order.
    std::vector<Item>& items();

    struct Registrar
    {
        explicit Registrar (Item item);
    };

    // A component that owns a look-and-feel and one child that fills it, so an
    // item can show a component in a given look. The child is destroyed
    // before the look.
    class LookHost : public juce::Component
    {
    public:
        LookHost (std::unique_ptr<juce::LookAndFeel> look, std::unique_ptr<juce::Component> child);
        ~LookHost() override;

        void resized() override;

        juce::Component& getChild() { return *child; }

    private:
        std::unique_ptr<juce::LookAndFeel> look;
        std::unique_ptr<juce::Component> child;
    };
}
