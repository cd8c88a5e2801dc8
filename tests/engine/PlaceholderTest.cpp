/*
 * Fails unless the home directory that JUCE reports starts with the test-only prefix under /tmp.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
TEST (Skeleton, HomeIsPrivate)
{
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().startsWith ("/tmp/brevant-test-home-"));
}
