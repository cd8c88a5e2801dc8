# The editor's test application for the scripts that drive it (see
# tests/e2e/EditorTestApp.cpp): a work folder with its output folder (OUT)
# and a private HOME, what it reports (one "name=value" a line in report.txt
# in OUT, written on SIGUSR1), and the cleanup at the end. Sourced after
# x11-driver.sh; the script sets APP_PID and, once it has one, WINDOW.

# A fresh work folder named after the script: E2E_WORK, OUT and HOME.
app_work_folder()
{
    E2E_T0=$(date +%s.%N)
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/brevant-$1-XXXXXX")
    OUT="$E2E_WORK/out"
    export HOME="$E2E_WORK/home"
    mkdir -p "$HOME" "$OUT"
    APP_PID=""
}

# Ends the app if it still runs.
app_stop()
{
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill -KILL "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
}

# Stops the X server and takes the work folder away, unless a check failed
# or E2E_KEEP is set.
app_finish()
{
    e2e_stop_xvfb
    if [ "$E2E_FAILURES" -eq 0 ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_WORK"
    else
        echo "work folder kept: $E2E_WORK (app log: $E2E_WORK/app.log)"
    fi
}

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
# read the last report.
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
        sleep 0.1
    done
}

value_is() { [ "$(app_value "$1")" == "$2" ]; }
