#!/usr/bin/env bash
# The editor's test application quits right after its host window was asked
# for a new size, before a host that answers late (0.7 s later, a pixel off)
# has answered: everything the window started goes with it. Under
# AddressSanitizer the leak check at the exit makes a left-over fail the run.
#
# Usage: quit-after-request.sh <editor test app>

set -uo pipefail

APP=${1:?usage: quit-after-request.sh <editor test app>}
WINDOW_NAME="Brevant Editor Test"

HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x11-driver.sh
source "$HERE/x11-driver.sh"
# shellcheck source=app-report.sh
source "$HERE/app-report.sh"

app_has_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

app_work_folder quit-after-request
trap 'app_stop; app_finish' EXIT

e2e_require_tools
e2e_watchdog 600
e2e_start_xvfb

e2e_step "quit while a late answer is due"
BREVANT_TEST_HOST=late-off-by-one "$APP" "$OUT" 1 >"$E2E_WORK/app.log" 2>&1 &
APP_PID=$!
WINDOW=$(e2e_wait_window "$WINDOW_NAME") || e2e_die "the editor's window did not appear"
e2e_wait_size "$WINDOW" 760x470 || e2e_die "the song page did not show"
e2e_click 519 130
e2e_type "97"
e2e_key Return
e2e_wait_size "$WINDOW" 760x612 || e2e_die "the track page did not show"
kill -TERM "$APP_PID"
e2e_wait_for "the app to quit" -- app_has_ended || e2e_die "the app did not quit"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
e2e_expect "app exit status" "$status" 0
grep -q "LeakSanitizer" "$E2E_WORK/app.log" && e2e_fail "the app leaked: $(grep -m1 -A8 "LeakSanitizer" "$E2E_WORK/app.log")"

e2e_log "done: $E2E_FAILURES failed check(s)"
[ "$E2E_FAILURES" -eq 0 ]
