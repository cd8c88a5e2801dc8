#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and AddressSanitizer/UBSan in
# build-fuzz, and runs each for the given number of seconds (default 60).
#   bash scripts/fuzz.sh [seconds] [target...]
# Targets: state_restore, report_parser (default: both). New inputs the fuzzer
# finds go to build-fuzz/corpus/<target>; the committed seeds in
# tests/fuzz/corpus/ are only read. A crash or a leak stops the run and leaves
# the input as build-fuzz/artifacts/<target>-crash-... (exit status non-zero).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(state_restore report_parser)
fi

bash scripts/setup.sh

# Debian's clang finds libFuzzer and the sanitizer runtimes in libclang-rt-14-dev,
# which clang-14 only recommends. Not part of setup.sh: CI does not fuzz.
fuzz_packages=(clang libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$PWD"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DBREVANT_BUILD_FUZZERS=ON -DBREVANT_BUILD_PLUGIN=OFF \
      -DBREVANT_BUILD_TESTS=OFF -DBREVANT_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/brevant_fuzz_}"

mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

for target in "${targets[@]}"; do
    seeds="tests/fuzz/corpus/${target%%_*}"
    corpus="build-fuzz/corpus/$target"
    log="build-fuzz/$target.log"
    mkdir -p "$corpus"
    echo "== $target: $seconds s (log in $log)"
    if ! "build-fuzz/tests/fuzz/brevant_fuzz_$target" "$corpus" "$seeds" \
            -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="build-fuzz/artifacts/$target-" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "$target: the fuzzer stopped with a finding"
        exit 1
    fi
    grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    grep -E '^#[0-9]+\s+DONE' "$log" || true
done
