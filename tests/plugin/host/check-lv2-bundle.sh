#!/usr/bin/env bash
# Loads the built LV2 bundle with Debian's lv2info, as an LV2 host would find
# it, and checks its name, its audio ports and its parameters.
#
# Usage: check-lv2-bundle.sh <folder holding the .lv2 bundle> <plugin URI> <parameter count>
set -euo pipefail

folder=$(cd "$1" && pwd)
uri=$2
expected=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# With -p, lv2info writes the description to a file and prints nothing.
LV2_PATH="$folder" lv2info "$uri" > "$work/info.txt"
LV2_PATH="$folder" lv2info -p "$work/plugin.ttl" "$uri" > /dev/null

fail() { echo "FAILED: $*"; exit 1; }

grep -Eq '^[[:space:]]*Name:[[:space:]]+Brevant Plugin$' "$work/info.txt" || fail "name"

audio_in=$(grep -Ec '^[[:space:]]*Symbol:[[:space:]]+audio_in_[0-9]+$' "$work/info.txt" || true)
audio_out=$(grep -Ec '^[[:space:]]*Symbol:[[:space:]]+audio_out_[0-9]+$' "$work/info.txt" || true)
[ "$audio_in" -eq 4 ] || fail "expected 4 audio inputs (main and sidechain), found $audio_in"
[ "$audio_out" -eq 2 ] || fail "expected 2 audio outputs, found $audio_out"

writable=$(awk '/patch#writable/ { on = 1 } on { print } on && /[;.][[:space:]]*$/ { on = 0 }' "$work/plugin.ttl" \
           | grep -o "<$uri:[A-Za-z0-9_]*>" | sort -u | wc -l)
[ "$writable" -eq "$expected" ] || fail "expected $expected writable parameters, found $writable"

for id in vocal_threshold backingVocalBus_airAmount melodyBus_duckReleaseMs master_outputGain; do
    grep -q "<$uri:$id>" "$work/plugin.ttl" || fail "parameter $id missing"
done

# The parameters' own descriptions carry their display names and ranges.
data=$(sed -n 's|^.*Data URIs:[[:space:]]*file://||p' "$work/info.txt")
[ -f "$data" ] || fail "no plug-in data file"
grep -q 'rdfs:label "Master Output Gain"' "$data" || fail "display name of master_outputGain"
grep -q 'rdfs:label "Backing Vocal Air"' "$data" || fail "display name of backingVocalBus_airAmount"

echo "LV2 bundle: name, $audio_in inputs, $audio_out outputs, $writable parameters"
