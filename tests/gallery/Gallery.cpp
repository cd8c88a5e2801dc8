/*
 * Collects gallery items from static registrars into one shared list, and shows a component in a
 * look that outlives it.
 */
#include "gallery/Gallery.h"

namespace gallery
{
    std::vector<Item>& items()
    {
        // Built on the first call, so registrars in other files can add to it in whatever order
        // they are constructed.
        static std::vector<Item> registered;
        return registered;
    }

    Registrar::Registrar (Item item)
    {
        items().push_back (std::move (item));
    }

    LookHost::LookHost (std::unique_ptr<juce::LookAndFeel> lookToUse, std::unique_ptr<juce::Component> childToShow)
        : look (std::move (lookToUse)), child (std::move (childToShow))
    {
        setLookAndFeel (look.get());
        if (child != nullptr)
            addAndMakeVisible (*child);
    }

    LookHost::~LookHost()
    {
        child.reset();
        setLookAndFeel (nullptr);
    }

    void LookHost::resized()
    {
        if (child != nullptr)
            child->setBounds (getLocalBounds());
    }
}
