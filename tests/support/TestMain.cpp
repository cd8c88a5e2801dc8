// Test entry point shared by every test binary.
//
// JUCE resolves the user's application-data folder from HOME, and the plug-in
// writes small files there. Every test process therefore gets a fresh private
// HOME before JUCE is touched, so no test ever writes into the real home folder
// (CI runs as root) and no test sees files left by another.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "brevant-test-home-XXXXXX").string();
    if (char* dir = ::mkdtemp (tmpl.data()))
        ::setenv ("HOME", dir, 1);

    ::testing::InitGoogleTest (&argc, argv);

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int result = RUN_ALL_TESTS();

    juce::File (juce::String (tmpl)).deleteRecursively();
    return result;
}
