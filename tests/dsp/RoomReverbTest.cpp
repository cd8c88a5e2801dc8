// The room's reverb must sound exactly like the framework's reverb it
// replaces: bit for bit, in stereo and mono, across parameter changes (which
// the framework smooths), freezing, a reset and a new sample rate.

#include "dsp/RoomReverb.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Dry level is zero unless a test raises it, so what gets compared is the reverberated sound and
// not the input passing through. The framework treats a freeze value of 0.5 or more as frozen, so
// the default 0 leaves the reverb decaying normally.
juce::Reverb::Parameters roomParameters (float roomSize, float freeze = 0.0f)
{
    juce::Reverb::Parameters p;
    p.roomSize = roomSize;
    p.damping = 0.5f;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = 1.0f;
    p.freezeMode = freeze;
    return p;
}

struct ReverbCase
{
    // Becomes part of the generated test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    double sampleRate;
    // 2 selects processStereo and any other value processMono, which compares channel 0 alone.
    int channels;
};

class RoomReverbIdentity : public ::testing::TestWithParam<ReverbCase> {};

TEST_P (RoomReverbIdentity, MatchesTheFrameworkReverbBitForBit)
{
    const auto& c = GetParam();
    juce::Reverb reference;
    RoomReverb reverb;

    // Setting the sample rate ends a running parameter ramp at its target, so with this order the
    // first block starts at room size 0.35 instead of gliding towards it.
    reference.setParameters (roomParameters (0.35f));
    reverb.setParameters (roomParameters (0.35f));
    reference.setSampleRate (c.sampleRate);
    reverb.setSampleRate (c.sampleRate);

    juce::Random random (17);
    // Uneven lengths make parameter ramps cross block edges. The change at step 2 ramps for about
    // 10 ms, 480 samples at 48 kHz, and steps 2 and 3 supply only 1 + 333, so it finishes inside
    // step 4.
    const int sizes[] = { 512, 64, 1, 333, 2048, 480, 4096, 100, 512, 512 };

    for (int step = 0; step < (int) std::size (sizes); ++step)
    {
        // A new room size (smoothed), a wider mix, freezing and thawing, a reset.
        if (step == 2)
        {
            reference.setParameters (roomParameters (0.65f));
            reverb.setParameters (roomParameters (0.65f));
        }
        if (step == 5)
        {
            // At width 1 each output takes wet sound from its own side only. 0.4 splits it 0.7 to
            // 0.3, which brings in the cross-feed, and the dry path is heard too.
            auto p = roomParameters (0.05f);
            p.dryLevel = 0.3f;
            p.width = 0.4f;
            reference.setParameters (p);
            reverb.setParameters (p);
        }
        if (step == 6)
        {
            reference.setParameters (roomParameters (0.5f, 1.0f));
            reverb.setParameters (roomParameters (0.5f, 1.0f));
        }
        if (step == 7)
        {
            reference.setParameters (roomParameters (0.5f));
            reverb.setParameters (roomParameters (0.5f));
        }
        if (step == 8)
        {
            // Both are cleared at the same step, so a tail surviving in just one of them would
            // show as a mismatch.
            reference.reset();
            reverb.reset();
        }

        const int n = sizes[step];
        juce::AudioBuffer<float> a (2, n);
        // Step 3 scales the noise down to about 1e-30, which makes the treatment of nearly
        // vanished signals part of the comparison.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                a.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * (step == 3 ? 1.0e-30f : 0.5f));
        // Processing happens in place, so the copy has to be taken before either reverb runs.
        juce::AudioBuffer<float> b (a);

        if (c.channels == 2)
        {
            reference.processStereo (a.getWritePointer (0), a.getWritePointer (1), n);
            reverb.processStereo (b.getWritePointer (0), b.getWritePointer (1), n);
        }
        else
        {
            reference.processMono (a.getWritePointer (0), n);
            reverb.processMono (b.getWritePointer (0), n);
        }

        for (int ch = 0; ch < c.channels; ++ch)
            ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) n), 0)
                << "step " << step << ", channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, RoomReverbIdentity,
                          ::testing::Values (ReverbCase { "stereo48k", 48000.0, 2 },
                                             ReverbCase { "stereo44k1", 44100.0, 2 },
                                             ReverbCase { "mono96k", 96000.0, 1 }),
                          [] (const ::testing::TestParamInfo<ReverbCase>& info) { return std::string (info.param.name); });

TEST (RoomReverbIdentity, ANewSampleRateMatchesToo)
{
    juce::Reverb reference;
    RoomReverb reverb;
    reference.setParameters (roomParameters (0.15f));
    reverb.setParameters (roomParameters (0.15f));

    juce::Random random (4);
    // The repeated 48000 checks that setting the current rate again has the same effect in both,
    // and 22050 checks shrinking delay lines.
    for (double rate : { 44100.0, 48000.0, 48000.0, 22050.0 })
    {
        reference.setSampleRate (rate);
        reverb.setSampleRate (rate);

        juce::AudioBuffer<float> a (2, 3000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 3000; ++i)
                a.setSample (ch, i, random.nextFloat() - 0.5f);
        juce::AudioBuffer<float> b (a);

        reference.processStereo (a.getWritePointer (0), a.getWritePointer (1), 3000);
        reverb.processStereo (b.getWritePointer (0), b.getWritePointer (1), 3000);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * 3000), 0) << rate;
    }
}
} // namespace
