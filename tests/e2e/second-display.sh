#!/usr/bin/env bash
# The editor on a second display: an X server with two displays side by side
# under Xinerama (Xephyr, a 1024 x 768 primary screen and a 1600 x 1200 one
# to its right, inside a private Xvfb), the test app's window placed on the
# right-hand one, and a drag of the editor's corner there. The corner's
# limits come from the display that holds the window, so the drag grows the
# page by its own amount and the scale is stored; limits taken from the
# left-hand display would hold the page at its size, since the window lies
# wholly past that display's right edge. Then a page change asks for the new
# page at that scale, fitted to the display that holds the window, where the
# primary one has no room for it.
#
# Xvfb alone cannot show this: its screens all start at the origin, one on
# top of the other.
#
# Usage: second-display.sh <editor test app>

set -uo pipefail

APP=${1:?usage: second-display.sh <editor test app>}
WINDOW_NAME="Brevant Editor Test"

HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x11-driver.sh
source "$HERE/x11-driver.sh"
# shellcheck source=app-report.sh
source "$HERE/app-report.sh"

app_work_folder second-display
SCALE_FILE="$HOME/.config/Brevant/ui_scale.txt"
XEPHYR_PID=""

cleanup()
{
    app_stop
    if [ -n "$XEPHYR_PID" ]; then
        kill "$XEPHYR_PID" 2>/dev/null
        wait "$XEPHYR_PID" 2>/dev/null
    fi
    app_finish
}
trap cleanup EXIT

scale_file_exists() { [ -s "$SCALE_FILE" ]; }

# Has the window handled every press and release sent so far?
input_handled()
{
    app_report
    [ "$(app_value mousePresses)" -ge "$E2E_SENT_PRESSES" ] && [ "$(app_value mouseReleases)" -ge "$E2E_SENT_RELEASES" ]
}
sync_input() { soon input_handled || e2e_die "the window did not handle the input"; }
E2E_AFTER_INPUT=sync_input

# ---------------------------------------------------------------------------

e2e_require_tools
command -v Xephyr >/dev/null || e2e_die "missing tool: Xephyr (scripts/setup.sh installs it)"
e2e_watchdog 300

# Xephyr shows its screens in windows of the Xvfb: one screen wide enough
# for both.
E2E_XVFB_SCREEN=2624x1200x24 e2e_start_xvfb

e2e_step "two displays side by side"
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xephyr -displayfd 3 +xinerama -screen 1024x768+0+0 -screen 1600x1200+1024+0 -nolisten tcp \
    3>"$fifo_dir/display" >"$E2E_WORK/xephyr.log" 2>&1 &
XEPHYR_PID=$!
read -r -t 30 number <"$fifo_dir/display" || e2e_die "Xephyr did not start: $(cat "$E2E_WORK/xephyr.log")"
rm -rf "$fifo_dir"
export DISPLAY=":$number"
e2e_log "Xephyr on $DISPLAY"

# The song page, 760 x 470 at scale 1, at (1100, 100): wholly on the
# right-hand display, with room to grow.
BREVANT_TEST_WINDOW_AT=1100,100 "$APP" "$OUT" >"$E2E_WORK/app.log" 2>&1 &
APP_PID=$!
WINDOW=$(e2e_wait_window "$WINDOW_NAME") || e2e_die "the editor's window did not appear"
e2e_reset_input_counts
soon value_is windowSize 760x470 || e2e_fail "the window is $(app_value windowSize), expected the song page's 760x470"
e2e_expect "the displays the framework sees (user areas)" "$(app_value displays)" "0,0,1024,768 1024,0,1600,1200"
e2e_expect "the window's place" "$(app_value windowAt)" "1100,100"

e2e_step "a corner drag on the right-hand display grows the page"
# The corner resizer covers the window's bottom-right 18 x 18 pixels; a drag
# by +380,+235 makes the song page 1140 x 705: 1.5 times its size, more than
# the primary display's fit (min (972.8 / 760, 691.2 / 470) = 1.28).
e2e_drag 1852 562 2232 797 6
soon value_is windowSize 1140x705 || e2e_fail "the window is $(app_value windowSize) after the drag, expected 1140x705"
if e2e_wait_for "ui_scale.txt to be written" -- scale_file_exists; then
    e2e_expect_near "the scale stored in ui_scale.txt" "$(cat "$SCALE_FILE")" 1.5 0.005
else
    e2e_fail "the drag stored no scale"
fi

e2e_step "a page change asks for the new page at the user's scale, fitted to that display"
# CALCULATE, at (380, 408) on the page: the track page (760 x 612) at 1.5 is
# 1140 x 918, which the right-hand display holds (its fit is min (1520 /
# 760, 1080 / 612) = 1.76); the primary display's fit would be 1.13.
e2e_click $((1100 + 570)) $((100 + 612))
soon value_is page 2 || e2e_fail "CALCULATE did not show the track page"
soon value_is windowSize 1140x918 || e2e_fail "the window is $(app_value windowSize) on the track page, expected 1140x918"
e2e_expect "the scale stored in ui_scale.txt" "$(cat "$SCALE_FILE")" 1.500

e2e_log "done: $E2E_FAILURES failed check(s)"
[ "$E2E_FAILURES" -eq 0 ]
