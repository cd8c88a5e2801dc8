# What the editor's test application reports, for the scripts that drive it
# (see tests/e2e/EditorTestApp.cpp): one "name=value" a line in report.txt in
# the output folder, written on SIGUSR1. Sourced after x11-driver.sh; the
# script sets OUT (the output folder), APP_PID and, once it has one, WINDOW.

# Asks the app for report.txt, widgets.txt and state.xml, and waits for them.
app_report()
{
    rm -f "$OUT/report.txt"
    kill -USR1 "$APP_PID" || e2e_die "the app is gone"
    e2e_wait_for "the app's report" -- test -f "$OUT/report.txt" || e2e_die "the app wrote no report"
}

app_value() { sed -n "s/^$1=//p" "$OUT/report.txt" | head -1; }

# Waits for a state the app reports: asks for reports until the condition
# holds, and says what it waited for if it never does. The checks that follow
# read the last report. Between looks it nudges the window's event queue (see
# e2e_nudge): a resize or input the X library has already read may otherwise
# wait for the next event.
soon()
{
    local deadline=$((SECONDS + E2E_DEADLINE))
    while :; do
        app_report
        "$@" && return 0
        if [ $SECONDS -ge $deadline ]; then
            e2e_log "gave up after ${E2E_DEADLINE} s waiting for: $*"
            return 1
        fi
        [ -n "${WINDOW:-}" ] && e2e_nudge "$WINDOW"
        sleep 0.1
    done
}

value_is() { [ "$(app_value "$1")" == "$2" ]; }
