/*
 * Plays test signals through whole processors and checks the edges of the audio path: selections
 * that name no module, missing or senseless preparation, empty buffers and the floating-point
 * mode. A test picks the module with setActiveModule, fills a buffer with fillTestSignal and hands
 * it to processBlock, which works in place. Pass-through is judged bit for bit against a copy
 * taken beforehand, while active modules only have to give finite samples.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace
{
    // The arguments of setActiveModule in their order. Kind 1 uses strip, kind 2 uses room, and an
    // index that is not used is -1.
    struct Selection { int kind, strip, room; };

    // Selections that name no module: the block must leave exactly as it came.
    const Selection noModule[] = {
        { 0, -1, -1 },
        { 1, 14, -1 },   // one past the last strip
        { 1, -1, -1 },
        { 1, 4094, -1 },
        { 2, -1, 7 },    // one past the last room
        { 2, -1, -1 },
        { 4, -1, -1 },   // no such kind
        { -1, -1, -1 },
    };

    // The offset keeps the signal continuous from block to block: with blocks of 128, the second
    // starts at sample 128. The output is dropped, as the caller only looks at the processor mode
    // afterwards.
    void runBlocks (BrevantPluginAudioProcessor& p, int blockSize, int blocks)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            fillTestSignal (buffer, b * blockSize);
            p.processBlock (buffer, midi);
        }
    }
}

TEST (Routing, NoModuleOrInvalidSelectionPassesAudioBitExact)
{
    for (const auto& s : noModule)
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.setActiveModule (s.kind, s.strip, s.room);

        for (const int blockSize : { 1, 17, 512 })
        {
            juce::AudioBuffer<float> buffer (2, blockSize), expected (2, blockSize);
            fillTestSignal (buffer);
            // The copy has to be taken before processBlock, which overwrites its input.
            expected.makeCopyOf (buffer);
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            EXPECT_TRUE (buffersBitIdentical (buffer, expected)) << s.kind << "," << s.strip << "," << s.room << " block " << blockSize;
            EXPECT_TRUE (midi.isEmpty());
        }
    }
}

TEST (Routing, UnpreparedProcessorPassesAudio)
{
    // There is deliberately no prepareToPlay here. The master is selected, so only the missing
    // preparation can explain an unchanged block.
    BrevantPluginAudioProcessor p;
    p.setActiveModule (3, -1, -1);
    juce::AudioBuffer<float> buffer (2, 64), expected (2, 64);
    fillTestSignal (buffer);
    expected.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_TRUE (buffersBitIdentical (buffer, expected));
}

TEST (Routing, EmptyBlocksAndChannellessBuffersAreSafeInEveryKind)
{
    for (const Selection s : { Selection { 0, -1, -1 }, Selection { 1, 0, -1 }, Selection { 1, 7, -1 }, Selection { 2, -1, 0 }, Selection { 3, -1, -1 } })
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (44100.0, 256);
        p.setActiveModule (s.kind, s.strip, s.room);

        juce::MidiBuffer midi;
        // Two ways of holding no audio: channels without samples here, samples without channels
        // below.
        juce::AudioBuffer<float> empty (2, 0);
        p.processBlock (empty, midi);

        juce::AudioBuffer<float> noChannels (0, 64);
        p.processBlock (noChannels, midi);

        // Audio after that is still finite.
        juce::AudioBuffer<float> buffer (2, 256);
        // Eight blocks make 2048 samples, so a bad value left in a module's state by the empty
        // calls has time to reach the output.
        for (int b = 0; b < 8; ++b)
        {
            fillTestSignal (buffer, b * 256);
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << s.kind << "," << s.strip;
        }
    }
}

TEST (Routing, NonsensicalPreparationIsClampedAndBlocksLongerThanPreparedStillWork)
{
    struct Row { double rate; int block; };
    // Rates and sizes are bad together in the first rows. The last has a valid rate but 1073741824
    // samples, which as stereo floats would take 8 GiB if reserved as asked.
    for (const Row r : { Row { 0.0, 0 }, Row { -1.0, -64 }, Row { std::nan (""), 1 }, Row { 48000.0, 1 << 30 } })
    {
        for (const Selection s : { Selection { 1, 0, -1 }, Selection { 2, -1, 0 }, Selection { 3, -1, -1 } })
        {
            BrevantPluginAudioProcessor p;
            p.prepareToPlay (r.rate, r.block);
            p.setActiveModule (s.kind, s.strip, s.room);
            juce::MidiBuffer midi;
            // 5000 samples exceed the prepared 0, -64 and 1.
            juce::AudioBuffer<float> buffer (2, 5000);
            fillTestSignal (buffer);
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << r.rate << " " << r.block;
        }
    }
}

#if defined(__SSE__) || defined(__x86_64__)
TEST (Routing, FloatingPointModeIsRestoredAfterEveryBlock)
{
    // The control register belongs to the thread, so it is put back at the end for the tests that
    // follow.
    const auto original = _mm_getcsr();
    for (const Selection s : { Selection { 0, -1, -1 }, Selection { 1, 0, -1 }, Selection { 3, -1, -1 } })
    {
        BrevantPluginAudioProcessor p;
        p.prepareToPlay (48000.0, 128);
        p.setActiveModule (s.kind, s.strip, s.room);

        // Compare the control bits only; the low six are sticky exception flags.
        constexpr unsigned controlBits = ~0x3fu;
        // With both bits cleared first, a block that set them and did not restore them would show
        // up in the comparison.
        _mm_setcsr (original & ~(0x8000u | 0x0040u)); // FTZ and DAZ off
        const auto before = _mm_getcsr() & controlBits;
        runBlocks (p, 128, 2);
        EXPECT_EQ (_mm_getcsr() & controlBits, before) << s.kind;
    }
    _mm_setcsr (original);
}
#endif
