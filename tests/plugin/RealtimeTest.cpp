// The audio thread's promise: once prepared, a block allocates and frees
// nothing, whatever the track, the block size or the settings that arrived
// since the last block.

#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include "engine/MixplanData.h"

#include <gtest/gtest.h>

TEST (Realtime, BlocksAllocateNothingForAnyTrackTypeOrBlockSize)
{
    SessionSongGuard guard;
    const auto types = getAllTrackTypes();

    for (size_t row = 0; row < types.size(); ++row)
    {
        BrevantPluginAudioProcessor p;
        const auto xml = juce::String ("<PARAMETERS songTempo=\"126.0\" activeTrackType=\"") + types[row].name + "\"/>";
        restoreState (p, makeBlob (xml.toStdString()));
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr ? 1.0f : 0.6f);

        p.prepareToPlay (48000.0, 512);

        // Longer than prepared too: such blocks are cut into prepared pieces.
        for (const int blockSize : { 1, 17, 512, 3000 })
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            std::int64_t allocations = 0, frees = 0;
            for (int done = 0; done < 9000; done += blockSize)  // crosses the key finder's analysis
            {
                fillTestSignal (buffer, done);

                // New settings between blocks, as the editor would hand them over.
                if (done == 4 * blockSize)
                {
                    p.master->setUserEqPoint (1, 1500.0f, 2.0f);
                    if (row < 14)
                        p.channelStrips[row]->listenIndex = -2;
                }

                const AllocationCounter::Scope scope;
                p.processBlock (buffer, midi);
                allocations += scope.count();
                frees += scope.frees();
            }
            EXPECT_EQ (allocations, 0) << types[row].name << ", blocks of " << blockSize;
            EXPECT_EQ (frees, 0) << types[row].name << ", blocks of " << blockSize;
        }
    }
}

TEST (Realtime, ChoosingATrackWhileAudioRunsAllocatesNothingOnTheAudioSide)
{
    SessionSongGuard guard;
    BrevantPluginAudioProcessor p;
    p.applySongSettingsInternal ({ 120.0, 440, 9, false, true });
    p.prepareToPlay (48000.0, 256);

    const auto types = getAllTrackTypes();
    const auto whole = MixplanDataParser::parse (p.mixplanRawText);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (size_t row = 0; row < types.size(); ++row)
    {
        const auto narrowed = MixplanDataParser::filterForTrackType (whole, types[row]);
        if (row < 14)
        {
            p.channelStrips[row]->applyMixplanData (narrowed);
            p.channelStrips[row]->applyRoomMixplanData (whole);
            p.setActiveModule (1, (int) row, -1);
        }
        else if (row < 21)
        {
            p.rooms[row - 14]->applyMixplanData (narrowed);
            p.setActiveModule (2, -1, (int) row - 14);
        }
        else
        {
            p.master->applyMixplanData (narrowed);
            p.setActiveModule (3, -1, -1);
        }

        // The first block after the switch picks the new settings up.
        fillTestSignal (buffer, (int) row * 256);
        const AllocationCounter::Scope scope;
        p.processBlock (buffer, midi);
        EXPECT_EQ (scope.count(), 0) << types[row].name;
        EXPECT_EQ (scope.frees(), 0) << types[row].name;
    }
}
