#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"

# The sanitizer stages run without a display, as on a fresh machine: with no
# DISPLAY the framework would look for one at ":0" and use whatever server a
# developer (or another test) has running there. The real-window test starts
# its own server.
headless=(env DISPLAY=)

# The parser, the engine and the processor once more under AddressSanitizer
# and UBSan: they take text from reports and saved states, which may be
# anything. The processor tests also open and close editors on a live
# processor, so a leak or a late queued call of the editor shows here; so
# does anything the editor's test application leaves behind when it quits
# while its host window still owes an answer. Of the interface tests, those
# that paint the whole editor: into windows of any size a host passes
# through, down to a pixel, and on every page.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DENABLE_SANITIZERS=ON -DBREVANT_BUILD_PLUGIN=OFF -DBREVANT_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs" --target brevant_engine_tests brevant_plugin_tests brevant_ui_tests brevant_editor_test_app
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "${headless[@]}" ctest --test-dir build-asan -L 'engine|plugin' --output-on-failure -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "${headless[@]}" ctest --test-dir build-asan -L ui -R 'CollapsedWindow|PaintBeforeARequest|PagePixels|TheKeptDecoration' \
          --no-tests=error --output-on-failure -j "$jobs"
# On its own: it starts an X server, which the headless tests above would
# otherwise find.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "${headless[@]}" ctest --test-dir build-asan -R 'EditorRoad.QuitRightAfterASizeRequest' --no-tests=error --output-on-failure

# The processor's thread hand-offs under ThreadSanitizer: audio threads run
# blocks while another thread switches tracks, runs the generator, saves and
# restores, the module panels tick, click and drag against them, or editors
# open and close; and the editor driven in a real window while a fake audio
# thread feeds the processor. Only the processor and interface tests and the
# editor's test application are built; the plug-in formats are not.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DENABLE_TSAN=ON -DBREVANT_BUILD_PLUGIN=OFF -DBREVANT_BUILD_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target brevant_plugin_tests brevant_ui_tests brevant_editor_test_app
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "${headless[@]}" ctest --test-dir build-tsan -R 'ProcessorStress|PanelStress|EditorLifecycle|EditorRoad.RealWindow' \
          --no-tests=error --output-on-failure

# Everything, in the configuration that ships.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
xvfb-run -a ctest --test-dir build --output-on-failure -j "$jobs"
