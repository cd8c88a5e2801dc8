// Wall time the message thread spends writing one of the editor's two small
// files, to a target that can be replaced and to one that cannot (a non-empty
// folder under the file's name, which no file can be renamed over). Both are
// one attempt: a failure must cost no more than a success, with no pause in it.
// Wall time, not CPU time, since a pause costs no CPU.

#include "ui/LastSongFile.h"
#include "ui/UiScaleFile.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

namespace
{
enum Target { replaceable = 0, notReplaceable = 1 };
enum Which { scaleFile = 0, lastSongFile = 1 };

void BM_EditorFiles_Write (benchmark::State& state)
{
    const auto which = (Which) state.range (0);
    const auto target = (Target) state.range (1);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("editor-files-bench", "", false);
    const auto file = folder.getChildFile (which == scaleFile ? "ui_scale.txt" : "last-song.xml");
    if (target == notReplaceable)
        file.getChildFile ("keep").createDirectory();
    else
        folder.createDirectory();

    SongSettings song;
    song.tempo = 97.5;
    song.tuning = 432;
    song.keyRoot = 10;

    bool expected = target == replaceable, allAsExpected = true;
    for (auto _ : state)
    {
        const bool written = which == scaleFile ? UiScaleFile::write (file, 1.5f) : LastSongFile::write (file, song);
        allAsExpected = allAsExpected && written == expected;
    }

    folder.deleteRecursively();
    if (! allAsExpected)
        state.SkipWithError ("a write did not end as expected");
}

void writeArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "file", "target" });
    for (int which : { scaleFile, lastSongFile })
        for (int target : { replaceable, notReplaceable })
            b->Args ({ which, target });
}
}

BENCHMARK (BM_EditorFiles_Write)->Apply (writeArguments)->UseRealTime()->Unit (benchmark::kMicrosecond);
