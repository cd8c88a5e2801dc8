#!/usr/bin/env bash
# Sets up a fresh machine, builds the plug-in, installs the VST3 into ~/.vst3
# and the LV2 bundle into ~/.lv2, and starts the Standalone application.
# Arguments are passed on to the Standalone.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs" --target BrevantPlugin_VST3 BrevantPlugin_LV2 BrevantPlugin_Standalone

artefacts=build/BrevantPlugin_artefacts/Release

# Install only into a real home folder: never into "/" or the current folder.
home=${HOME:-}
if [[ "$home" != /* || ! -d "$home" ]]; then
    echo "HOME is not an existing absolute folder; not installing the plug-ins." >&2
    exit 1
fi

mkdir -p "$home/.vst3" "$home/.lv2"
rm -rf "$home/.vst3/BrevantPlugin.vst3" "$home/.lv2/BrevantPlugin.lv2"
cp -R "$artefacts/VST3/BrevantPlugin.vst3" "$home/.vst3/"
cp -R "$artefacts/LV2/BrevantPlugin.lv2" "$home/.lv2/"
echo "Installed $home/.vst3/BrevantPlugin.vst3 and $home/.lv2/BrevantPlugin.lv2"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display to open the Standalone on; start it from a desktop session with:"
    echo "    $PWD/$artefacts/Standalone/BrevantPlugin"
    exit 0
fi

exec "$artefacts/Standalone/BrevantPlugin" "$@"
