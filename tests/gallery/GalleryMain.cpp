// brevant_gallery: renders every registered gallery item at 1x and 2x into
// PNG files, then reads each file back and checks that it decodes at the
// expected size and is not blank (one colour everywhere). Exits with 1 when a
// picture is missing, blank or a name is registered twice.
//
//     brevant_gallery [--out <folder>] [--only <part of a name>]
//
// The folder defaults to gallery/ in the build folder.
//
// Like the tests, it runs with a private temporary HOME, so nothing it builds
// reads or writes the user's files.

#include "gallery/Gallery.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
    juce::Image render (const gallery::Item& item, int scale)
    {
        juce::Image image (juce::Image::ARGB, item.width * scale, item.height * scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));

        if (! item.background.isTransparent())
            g.fillAll (item.background);

        if (item.makeComponent)
        {
            auto component = item.makeComponent();
            if (component != nullptr)
            {
                component->setBounds (0, 0, item.width, item.height);
                component->paintEntireComponent (g, true);
            }
        }
        else if (item.paint)
        {
            item.paint (g, item.width, item.height);
        }
        return image;
    }

    bool isBlank (const juce::Image& image)
    {
        const auto first = image.getPixelAt (0, 0);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != first)
                    return false;
        return true;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;
        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    // Reads the written file back: it must decode at the expected size and
    // hold more than one colour.
    juce::String checkWritten (const juce::File& file, int width, int height)
    {
        if (! file.existsAsFile())
            return "missing";
        const auto image = juce::ImageFileFormat::loadFrom (file);
        if (! image.isValid())
            return "does not decode";
        if (image.getWidth() != width || image.getHeight() != height)
            return "has the size " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight());
        if (isBlank (image))
            return "is blank";
        return {};
    }

    int run (const juce::File& outFolder, const juce::String& only)
    {
        int failures = 0;
        std::set<juce::String> names;
        if (! outFolder.createDirectory())
        {
            std::cerr << "cannot create " << outFolder.getFullPathName() << "\n";
            return 1;
        }

        // A whole run replaces the pictures, so none of a removed item stays behind.
        if (only.isEmpty())
            for (const auto& old : outFolder.findChildFiles (juce::File::findFiles, false, "*@1x.png;*@2x.png"))
                old.deleteFile();

        for (const auto& item : gallery::items())
        {
            if (! names.insert (item.name).second)
            {
                std::cerr << "FAIL " << item.name << ": registered twice\n";
                ++failures;
                continue;
            }
            if (only.isNotEmpty() && ! item.name.contains (only))
                continue;
            if (item.width <= 0 || item.height <= 0 || (! item.makeComponent && ! item.paint))
            {
                std::cerr << "FAIL " << item.name << ": needs a size and a component or a paint function\n";
                ++failures;
                continue;
            }

            for (const int scale : { 1, 2 })
            {
                const auto file = outFolder.getChildFile (item.name + "@" + juce::String (scale) + "x.png");
                const auto image = render (item, scale);
                juce::String problem = writePng (image, file) ? checkWritten (file, item.width * scale, item.height * scale)
                                                              : juce::String ("cannot be written");
                if (problem.isNotEmpty())
                {
                    std::cerr << "FAIL " << file.getFileName() << ": " << problem << "\n";
                    ++failures;
                }
                else
                {
                    std::cout << "wrote " << file.getFullPathName() << "\n";
                }
            }
        }

        std::cout << gallery::items().size() << " items, " << failures << " failures\n";
        return failures == 0 ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
#ifdef BREVANT_GALLERY_DEFAULT_OUT
    juce::String outPath (BREVANT_GALLERY_DEFAULT_OUT);
#else
    juce::String outPath ("gallery");
#endif
    juce::String only;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--out" && i + 1 < argc)
            outPath = argv[++i];
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else
        {
            std::cerr << "usage: brevant_gallery [--out <folder>] [--only <part of a name>]\n";
            return 2;
        }
    }

    const auto outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);

    std::string home = (std::filesystem::temp_directory_path() / "brevant-gallery-home-XXXXXX").string();
    if (char* dir = ::mkdtemp (home.data()))
        ::setenv ("HOME", dir, 1);

    int result = 1;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = run (outFolder, only);
    }

    juce::File (juce::String (home)).deleteRecursively();
    return result;
}
