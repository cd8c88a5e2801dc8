# Helpers for driving a window on a private virtual X server: start the
# server, wait for windows and sizes, click, drag, type, take screenshots and
# read pixels. Sourced by the real-window test scripts; needs Xvfb, xdotool,
# xwd and ImageMagick's convert (called by its Debian path, since another
# "convert" may come first on PATH).
#
# Every wait polls for the state it needs with a deadline, so a missing
# window or a page that never comes fails the test with a message instead of
# hanging it. The deadline (E2E_DEADLINE seconds, two minutes unless set) is
# sized for the slowest way the tests run: a sanitizer build on a machine
# busy with other work. A passing run never waits for it.

CONVERT=/usr/bin/convert
E2E_FAILURES=0
E2E_STEP="start"
E2E_DEADLINE=${E2E_DEADLINE:-120}

# What the input functions below have sent since the counts were last reset:
# a script compares them with what the application reports it handled.
E2E_SENT_PRESSES=0
E2E_SENT_RELEASES=0
E2E_SENT_KEYS=0

e2e_log() { printf '[%6.2fs] %s\n' "$(e2e_elapsed)" "$*"; }

e2e_elapsed()
{
    local now
    now=$(date +%s.%N)
    awk -v a="$E2E_T0" -v b="$now" 'BEGIN { printf "%.2f", b - a }'
}

e2e_step() { E2E_STEP="$*"; e2e_log "== $*"; }

# A failed check is reported and counted; the road goes on so one run shows
# every fault. e2e_die stops at once (nothing sensible can follow).
e2e_fail() { E2E_FAILURES=$((E2E_FAILURES + 1)); e2e_log "FAIL [$E2E_STEP] $*"; }
e2e_die() { E2E_FAILURES=$((E2E_FAILURES + 1)); e2e_log "FATAL [$E2E_STEP] $*"; exit 1; }

# Ends the script (through its EXIT trap) if it runs longer than the given
# number of seconds in total, whatever it is waiting for. The watcher checks
# ten times a second whether the script still runs and leaves with it.
e2e_watchdog()
{
    local limit=$1 script=$$
    trap 'e2e_log "FATAL [$E2E_STEP] the whole run took longer than '"$limit"' s"; E2E_FAILURES=$((E2E_FAILURES + 1)); exit 1' USR2
    (
        for ((i = 0; i < limit * 10; i++)); do
            sleep 0.1
            kill -0 "$script" 2>/dev/null || exit 0
        done
        kill -USR2 "$script" 2>/dev/null
    ) >/dev/null 2>&1 &
}

e2e_require_tools()
{
    local missing=()
    for tool in Xvfb xdotool xwd; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [ -x "$CONVERT" ] || missing+=("$CONVERT")
    [ ${#missing[@]} -eq 0 ] || e2e_die "missing tools: ${missing[*]} (scripts/setup.sh installs them)"
}

# expect NAME ACTUAL EXPECTED
e2e_expect()
{
    if [ "$2" == "$3" ]; then
        e2e_log "ok   $1 = $2"
    else
        e2e_fail "$1: got '$2', expected '$3'"
    fi
}

# expect_near NAME ACTUAL EXPECTED TOLERANCE
e2e_expect_near()
{
    if awk -v a="$2" -v b="$3" -v t="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d <= t) }'; then
        e2e_log "ok   $1 = $2 (expected $3 +- $4)"
    else
        e2e_fail "$1: got '$2', expected $3 +- $4"
    fi
}

# Polls a command until it succeeds or the timeout (seconds) passes.
# e2e_wait_for runs it with the common deadline and, when it gives up, says
# what it waited for (the command, or the description given before "--").
e2e_wait_for()
{
    local what="$*"
    if [ "${2:-}" == "--" ]; then
        what=$1
        shift 2
    fi
    e2e_wait_until "$E2E_DEADLINE" "$@" && return 0
    e2e_log "gave up after ${E2E_DEADLINE} s waiting for: $what"
    return 1
}

e2e_wait_until()
{
    local timeout=$1
    shift
    local deadline
    deadline=$(awk -v t="$timeout" -v n="$(date +%s.%N)" 'BEGIN { printf "%.3f", n + t }')
    while ! "$@"; do
        if awk -v d="$deadline" -v n="$(date +%s.%N)" 'BEGIN { exit !(n > d) }'; then
            return 1
        fi
        sleep 0.05
    done
    return 0
}

# Starts Xvfb on a display number it picks itself (no race with other servers)
# and exports DISPLAY. The screen is large enough that no editor page has to
# shrink to fit, so editor coordinates are screen pixels; E2E_XVFB_SCREEN
# (WxHxD) gives it another size.
e2e_start_xvfb()
{
    local fifo_dir
    fifo_dir=$(mktemp -d)
    mkfifo "$fifo_dir/display"
    Xvfb -displayfd 3 -screen 0 "${E2E_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp 3>"$fifo_dir/display" >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local number
    read -r -t 10 number <"$fifo_dir/display" || e2e_die "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
    rm -rf "$fifo_dir"
    export DISPLAY=":$number"
    e2e_log "Xvfb on $DISPLAY"
}

e2e_stop_xvfb()
{
    if [ -n "${E2E_XVFB_PID:-}" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
        E2E_XVFB_PID=""
    fi
}

# Prints the id of the one visible window with this exact name, waiting for it.
e2e_wait_window()
{
    local name=$1 timeout=${2:-$E2E_DEADLINE} id=""
    local deadline=$((SECONDS + timeout))
    while [ $SECONDS -le $deadline ]; do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | tail -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

e2e_window_size() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w "x" h }'; }
e2e_window_position() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x "," y }'; }

e2e_size_is() { [ "$(e2e_window_size "$1")" == "$2" ]; }

# Waits until the window has the size WxH; fails the step if it never does.
e2e_wait_size()
{
    local window=$1 size=$2 timeout=${3:-$E2E_DEADLINE}
    if e2e_wait_until "$timeout" e2e_size_is "$window" "$size"; then
        e2e_log "ok   window is $size"
        return 0
    fi
    e2e_fail "window stayed $(e2e_window_size "$window"), expected $size"
    return 1
}

# Input. The pointer is moved first and given a moment, so the framework sees
# the enter and hover before the press, as with a real mouse. Each function
# counts the presses, releases and keys it sent. After every action the
# command named by E2E_AFTER_INPUT (if any) runs: a script sets it to
# something that waits until the application has handled the input.
e2e_after_input()
{
    if [ -n "${E2E_AFTER_INPUT:-}" ]; then
        "$E2E_AFTER_INPUT"
    fi
}

e2e_reset_input_counts() { E2E_SENT_PRESSES=0; E2E_SENT_RELEASES=0; E2E_SENT_KEYS=0; }

# Where and when the last press was sent. Two presses within 8 pixels and the
# double-click interval of each other are a double click to the framework (by
# the X server's own times, whatever the application's load), so a single
# click at the spot of the last one first lets the interval pass, as a user
# who means two separate clicks does.
E2E_LAST_PRESS_X=-100
E2E_LAST_PRESS_Y=-100
E2E_LAST_PRESS_T=0
e2e_pressed_at() { E2E_LAST_PRESS_X=$1; E2E_LAST_PRESS_Y=$2; E2E_LAST_PRESS_T=$(date +%s.%N); }
e2e_apart_from_last_press()
{
    local dx=$(( $1 - E2E_LAST_PRESS_X )) dy=$(( $2 - E2E_LAST_PRESS_Y )) wait
    [ ${dx#-} -lt 8 ] && [ ${dy#-} -lt 8 ] || return 0
    wait=$(awk -v t="$E2E_LAST_PRESS_T" -v n="$(date +%s.%N)" 'BEGIN { w = t + 0.5 - n; print (w > 0 ? w : 0) }')
    sleep "$wait"
}

# A click: press and release at one spot. With a third argument, the press is
# held that many seconds (a slow click). Press and release go out from one
# process: the framework takes a press held past 300 ms (by the X server's
# times) for a long press, which opens no value box, and starting a second
# program on a busy machine can take that long.
e2e_click()
{
    e2e_apart_from_last_press "$1" "$2"
    xdotool mousemove --sync "$1" "$2"
    sleep 0.08
    e2e_pressed_at "$1" "$2"
    xdotool mousedown 1 sleep "${3:-0.05}" mouseup 1
    E2E_SENT_PRESSES=$((E2E_SENT_PRESSES + 1))
    E2E_SENT_RELEASES=$((E2E_SENT_RELEASES + 1))
    e2e_after_input
}

# A double click: two clicks at one spot, as quickly as a user makes them.
e2e_double_click()
{
    e2e_apart_from_last_press "$1" "$2"
    xdotool mousemove --sync "$1" "$2"
    sleep 0.08
    xdotool click --repeat 2 --delay 80 1
    e2e_pressed_at "$1" "$2"
    E2E_SENT_PRESSES=$((E2E_SENT_PRESSES + 2))
    E2E_SENT_RELEASES=$((E2E_SENT_RELEASES + 2))
    e2e_after_input
}

# Presses at one point, moves in steps and releases at another.
e2e_drag()
{
    local x1=$1 y1=$2 x2=$3 y2=$4 steps=${5:-6} i
    e2e_apart_from_last_press "$x1" "$y1"
    xdotool mousemove --sync "$x1" "$y1"
    sleep 0.08
    e2e_pressed_at "$x1" "$y1"
    xdotool mousedown 1
    sleep 0.08
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove --sync $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
        sleep 0.03
    done
    sleep 0.05
    xdotool mouseup 1
    E2E_SENT_PRESSES=$((E2E_SENT_PRESSES + 1))
    E2E_SENT_RELEASES=$((E2E_SENT_RELEASES + 1))
    e2e_after_input
}

# Keys: one release a character or key name (a character that needs Shift
# sends one more, so a script waits for at least this many).
e2e_type()
{
    xdotool type --delay 40 -- "$1"
    E2E_SENT_KEYS=$((E2E_SENT_KEYS + ${#1}))
    e2e_after_input
}

e2e_key()
{
    xdotool key --delay 60 "$@"
    E2E_SENT_KEYS=$((E2E_SENT_KEYS + $#))
    e2e_after_input
}

# Screenshot of a screen area (WxH+X+Y) into a PNG.
e2e_shot()
{
    local file=$1 area=$2
    mkdir -p "$(dirname "$file")"
    xwd -root -silent | "$CONVERT" xwd:- -crop "$area" +repage "$file"
}

# The colour of one pixel of a PNG as RRGGBB (upper case).
e2e_pixel()
{
    "$CONVERT" "$1" -crop "1x1+$2+$3" +repage -depth 8 -alpha off txt:- \
        | sed -n '2s/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'a-f' 'A-F'
}

# colour_near RRGGBB RRGGBB TOLERANCE: every channel within the tolerance.
e2e_colour_near()
{
    local a=$1 b=$2 t=$3 i d
    [[ "$a" =~ ^[0-9A-F]{6}$ ]] || return 1
    for i in 0 2 4; do
        d=$(( 16#${a:$i:2} - 16#${b:$i:2} ))
        [ $d -lt 0 ] && d=$(( -d ))
        [ $d -le "$t" ] || return 1
    done
    return 0
}

# expect_pixel NAME PNG X Y RRGGBB [tolerance per channel]
e2e_expect_pixel()
{
    local name=$1 png=$2 x=$3 y=$4 want=$5 tol=${6:-0} got
    got=$(e2e_pixel "$png" "$x" "$y")
    if e2e_colour_near "$got" "$want" "$tol"; then
        e2e_log "ok   $name: pixel ($x,$y) = $got"
    else
        e2e_fail "$name: pixel ($x,$y) = '$got', expected $want (+-$tol)"
    fi
}
