#!/usr/bin/env bash
# The Standalone application shows the plug-in's own editor: started on a
# private Xvfb with a private HOME, its window is photographed into the
# gallery (window-standalone.png) and probed where the song page has its dark
# frame, its yellow CALCULATE button and its white tempo field.
#
# Usage: standalone-shot.sh <Standalone binary> <gallery folder>

set -uo pipefail

STANDALONE=${1:?usage: standalone-shot.sh <Standalone binary> <gallery folder>}
GALLERY=${2:?usage: standalone-shot.sh <Standalone binary> <gallery folder>}
WINDOW_NAME="Brevant Plugin"

HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x11-driver.sh
source "$HERE/x11-driver.sh"

E2E_T0=$(date +%s.%N)
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/brevant-standalone-XXXXXX")
export HOME="$E2E_WORK/home"
mkdir -p "$HOME" "$GALLERY"
APP_PID=""

cleanup()
{
    if [ -n "$APP_PID" ]; then
        kill -TERM "$APP_PID" 2>/dev/null
        e2e_wait_until 30 app_has_ended || kill -KILL "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    e2e_stop_xvfb
    if [ "$E2E_FAILURES" -eq 0 ]; then
        rm -rf "$E2E_WORK"
    else
        echo "work folder kept: $E2E_WORK"
    fi
}
trap cleanup EXIT

app_has_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# The song page at scale 1 is 760 x 470; the Standalone's window adds its
# title bar and notice above the editor and a thin border around it.
window_fits_the_song_page()
{
    local size
    size=$(e2e_window_size "$WINDOW")
    [ "${size%x*}" -ge 760 ] && [ "${size%x*}" -le 800 ] && [ "${size#*x}" -ge 470 ]
}

# The song page's probes, in the editor's coordinates: the page's dark frame
# (10 pixels wide around the panel), the CALCULATE button (29, 375, 702, 66)
# with its yellow body beside the text, and the white tempo field
# (365, 104, 308, 52) left of the centred tempo.
probes=(
    "frame, top left|4|4|0D0D1A|2"
    "frame, bottom left|4|465|0D0D1A|2"
    "CALCULATE body|60|400|FFC800|6"
    "CALCULATE body, right end|700|400|FFC800|6"
    "tempo field|420|150|FFFFFF|2"
)

# Takes a screenshot of the window and tells whether every probe shows its
# colour yet; the window paints when the application gets to it, which on a
# busy machine may be a while after it appears.
take_shot()
{
    size=$(e2e_window_size "$WINDOW")
    position=$(e2e_window_position "$WINDOW")
    width=${size%x*}
    height=${size#*x}
    # The editor sits at the bottom of the window, centred between equal borders.
    border=$(( (width - 760) / 2 ))
    left=$border
    top=$(( height - border - 470 ))
    e2e_shot "$shot" "${size}+${position%,*}+${position#*,}"
}

page_is_painted()
{
    local probe name px py colour tolerance
    take_shot
    for probe in "${probes[@]}"; do
        IFS='|' read -r name px py colour tolerance <<<"$probe"
        e2e_colour_near "$(e2e_pixel "$shot" $((left + px)) $((top + py)))" "$colour" "$tolerance" || return 1
    done
}

e2e_require_tools
# Every wait has its own deadline; this bounds the whole run.
e2e_watchdog 600
e2e_start_xvfb

e2e_step "start the Standalone"
"$STANDALONE" >"$E2E_WORK/standalone.log" 2>&1 &
APP_PID=$!
WINDOW=$(e2e_wait_window "$WINDOW_NAME") || e2e_die "no window named \"$WINDOW_NAME\""
e2e_wait_for "a window that holds the song page" -- window_fits_the_song_page \
    || e2e_die "the window is $(e2e_window_size "$WINDOW"): not the song page's 760 x 470 in a frame"
e2e_log "window $WINDOW at $(e2e_window_position "$WINDOW"), $(e2e_window_size "$WINDOW")"

shot="$GALLERY/window-standalone.png"
e2e_wait_for "the song page to be painted" -- page_is_painted
e2e_log "screenshot window-standalone.png; editor at ($left,$top) in the window"

e2e_step "the editor's song page is what the window shows"
for probe in "${probes[@]}"; do
    IFS='|' read -r name px py colour tolerance <<<"$probe"
    e2e_expect_pixel "$name" "$shot" $((left + px)) $((top + py)) "$colour" "$tolerance"
done

e2e_log "done: $E2E_FAILURES failed check(s)"
[ "$E2E_FAILURES" -eq 0 ]
