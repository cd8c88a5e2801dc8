#!/usr/bin/env bash
# The plug-in in a real LV2 host: jalv (its GTK 3 build) hosts the built LV2
# bundle and shows the plug-in's own editor inside its window, under the
# openbox window manager on a private X server, with a private JACK server
# running the dummy driver. Driven like a user with real mouse and keyboard
# events, in four roads:
# - a tempo typed and Return, Kick on the routing map, Back, the song badge,
#   a tempo typed again and Return; then Snare (jalv's window grows to 890
#   wide and never shrinks again), Back, the badge, a tempo and Return,
#   Hihat: smaller pages in a larger window;
# - Back, Kick, a value typed into the box under the "Comp" knob and
#   Return; then jalv's "Save" stores the state;
# - Back, the badge, a tempo and Return, Vocal (jalv's window grows to 1130
#   wide), Back, and a small drag of the editor's bottom-right corner;
# - the user's own sizes: Kick and a resize of jalv's window (the page
#   follows it), an inward drag of the editor's corner (jalv keeps its
#   window, the page gets smaller and shows centred in it), and Back with a
#   resize of jalv's window half a second after jalv has answered the page
#   change (followed, not taken for jalv's answer).
#
# The plug-in has no report channel inside jalv, so the script reads what a
# user would see and what the plug-in leaves behind:
# - the screen: after each step the page must show whole and centred inside
#   jalv's window, its frame (a dark margin and a black outline around the
#   page) visible on all four sides with the page's own proportions, as far
#   from the area's left side as from its right and from its top as from
#   its bottom;
# - "last-song.xml", written on every CALCULATE;
# - the state jalv saves (the plug-in's state blob inside state.ttl): the
#   song's tempo, the track ("activeTrackType") and the typed knob value;
# - "ui_scale.txt", which no step before the corner drag may change: every
#   size change until then comes from the editor's own page changes, none is
#   the user's choice of scale. The small drag then stores a scale near the
#   one the page was shown at (1.0), not the window's width over the page's;
#   each of the user's sizes on the last road stores its own scale.
#
# Usage: jalv-host.sh <LV2 bundle folder> <gallery folder>
# Screenshots of jalv's window after each step go to the gallery folder as
# jalv-*.png.

set -uo pipefail

BUNDLE=${1:?usage: jalv-host.sh <LV2 bundle folder> <gallery folder>}
GALLERY=${2:?usage: jalv-host.sh <LV2 bundle folder> <gallery folder>}

HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x11-driver.sh
source "$HERE/x11-driver.sh"

E2E_T0=$(date +%s.%N)
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/brevant-jalv-XXXXXX")
export HOME="$E2E_WORK/home"
CONFIG="$HOME/.config/Brevant"
LAST_SONG="$CONFIG/last-song.xml"
SCALE_FILE="$CONFIG/ui_scale.txt"
mkdir -p "$HOME" "$E2E_WORK/bin" "$GALLERY"
JALV_PID=""
JACK_PID=""
WM_PID=""

# A page shows within seconds; a minute covers a busy machine and keeps a run
# that finds a page cut off (each step waits for it) within the watchdog.
PAGE_DEADLINE=${E2E_PAGE_DEADLINE:-60}

# The pages' sizes at scale 1 (the editor's design sizes).
SONG_PAGE=760x470
TRACK_PAGE=760x612
KICK_PAGE=650x260
SNARE_PAGE=890x260
HIHAT_PAGE=410x260
VOCAL_PAGE=1130x260

cleanup()
{
    local pid
    for pid in "$JALV_PID" "$WM_PID"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null
            e2e_wait_until 10 process_gone "$pid" || kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    if [ -n "$JACK_PID" ] && kill -0 "$JACK_PID" 2>/dev/null; then
        kill -TERM "$JACK_PID" 2>/dev/null
        e2e_wait_until 10 process_gone "$JACK_PID" || kill -KILL "$JACK_PID" 2>/dev/null
        wait "$JACK_PID" 2>/dev/null
    fi
    e2e_stop_xvfb
    if [ "$E2E_FAILURES" -eq 0 ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_WORK"
    else
        echo "work folder kept: $E2E_WORK (jalv's log: $E2E_WORK/jalv.log)"
    fi
}
trap cleanup EXIT

process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Whatever the help button opens lands here instead of in a browser.
cat >"$E2E_WORK/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s' "\$1" > "$E2E_WORK/help-url.txt"
EOF
chmod +x "$E2E_WORK/bin/xdg-open"

# ---------------------------------------------------------------------------
# Windows. jalv's top-level window holds its menu bar and, below it, the area
# it gives the plug-in's user interface; the editor's own X window sits in
# that area (the deepest window of the tree).

# x y width height of a window, in screen coordinates.
window_rect()
{
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                         /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
                                         END { if (w != "") print x, y, w, h }'
}

parent_of() { xwininfo -children -id "$1" 2>/dev/null | awk '/Parent window id/ { print $4; exit }'; }

# The deepest window under jalv's top-level window with a real size.
editor_window()
{
    xwininfo -tree -id "$HOST_WINDOW" 2>/dev/null | awk '
        / 0x[0-9a-f]+ / && / [0-9]+x[0-9]+\+/ {
            match($0, /^ */); depth = RLENGTH
            split(substr($0, match($0, / [0-9]+x[0-9]+\+/) + 1), g, /[x+]/)
            if (g[1] > 1 && g[2] > 1 && depth > best) { best = depth; id = $1 }
        }
        END { if (id != "") print id }'
}

# Found once jalv has embedded it: three levels down (socket, plug, editor).
# The area jalv gives the plug-in is the editor window's grandparent (jalv's
# socket; the plug between them has the same rectangle). Both windows stay
# for the whole run once found.
SOCKET_WINDOW=""
find_editor_window()
{
    EDITOR_WINDOW=$(editor_window)
    [ -n "$EDITOR_WINDOW" ] || return 1
    local socket top
    socket=$(parent_of "$(parent_of "$EDITOR_WINDOW")")
    top=$(parent_of "$socket")
    [ -n "$top" ] && [ $((top)) -eq $((HOST_WINDOW)) ] && SOCKET_WINDOW=$socket
}

host_area() { window_rect "$SOCKET_WINDOW"; }
area_taller_than() { local h; read -r _ _ _ h <<<"$(host_area)"; [ -n "$h" ] && [ "$h" -gt "$1" ]; }

# ---------------------------------------------------------------------------
# The page on the screen. The editor paints every page with a frame: a dark
# margin (#0D0D1A, 10 px at scale 1) and inside it a black outline (3 px).
# Along a line from one side of jalv's area inward, the page's side is where
# a run of margin colour meets the outline. The page shows whole when that
# is found on all four sides and the rectangle has the page's proportions.

# Each look at the screen costs as few programs as it can: on a busy
# machine every one of them takes a while. jalv's area is taken from its own
# window (its content includes the editor's), kept uncompressed, and the
# lines read from it come from one conversion and one pass.
AREA_SHOT="$E2E_WORK/area.ppm"
AREA_LINES="$E2E_WORK/area-lines.txt"

# The screen's content in a window into a file.
grab() { xwd -id "$1" -silent | "$CONVERT" xwd:- "$2"; }

# The colours of the lines that locate_outline reads, in one pass over the
# area screenshot: three rows (lines 0 to 2), then three columns turned
# into rows (lines 3 to 5), at 3/8, 4/8 and 5/8 of the area's height and
# width.
read_area_lines()
{
    local lines=() i
    for i in 3 4 5; do lines+=( \( -clone 0 -crop "${AREA_W}x1+0+$((AREA_H * i / 8))" +repage \) ); done
    for i in 3 4 5; do lines+=( \( -clone 0 -crop "1x${AREA_H}+$((AREA_W * i / 8))+0" +repage -transpose \) ); done
    "$CONVERT" "$AREA_SHOT" "${lines[@]}" -delete 0 -background black -append -depth 8 -alpha off txt:- >"$AREA_LINES"
}

# Finds the page's outline on the area screenshot, from three lines per
# side; sets OUTLINE_X OUTLINE_Y OUTLINE_W OUTLINE_H (area coordinates) and
# LEFT_MARGIN_RUN. Along a line from one end inward, the outline is the
# first black pixel after a run of at least three pixels of margin colour,
# with at most two blended pixels between them (a scaled page blends margin
# and outline).
locate_outline()
{
    local l r t b
    read_area_lines
    read -r l r t b LEFT_MARGIN_RUN <<<"$(awk -v w="$AREA_W" -v h="$AREA_H" '
        function near(c, r, g, b, t) {
            return (c != "" && abs(hex(substr(c, 1, 2)) - r) <= t && abs(hex(substr(c, 3, 2)) - g) <= t && abs(hex(substr(c, 5, 2)) - b) <= t)
        }
        function abs(v) { return v < 0 ? -v : v }
        function hex(s,   i, v) { v = 0; for (i = 1; i <= 2; i++) v = v * 16 + index("0123456789ABCDEF", substr(s, i, 1)) - 1; return v }
        # The offset of the outline from the start (step 1) or the end
        # (step -1) of line k, n pixels long; -1 where there is none. Sets
        # margin to the length of the run before it.
        function frame(k, n, step,   i, c, run, gap) {
            run = 0; gap = 0
            for (i = 0; i < n; i++) {
                c = colour[k, step > 0 ? i : n - 1 - i]
                if (near(c, 13, 13, 26, 8)) { run++; gap = 0; continue }
                if (run >= 3 && near(c, 0, 0, 0, 10)) { margin = run; return i }
                if (++gap > 2) run = 0
            }
            return -1
        }
        /^[0-9]/ { split($1, at, /[,:]/); colour[at[2], at[1]] = toupper(substr($3, 2)) }
        END {
            l = r = t = b = -1; run = "-"
            for (k = 0; k < 3; k++) {
                if (l < 0 && (l = frame(k, w, 1)) >= 0) run = margin
                if (r < 0 && (f = frame(k, w, -1)) >= 0) r = w - 1 - f
                if (t < 0) t = frame(k + 3, h, 1)
                if (b < 0 && (f = frame(k + 3, h, -1)) >= 0) b = h - 1 - f
            }
            print l, r, t, b, run
        }' "$AREA_LINES")"
    [ "$LEFT_MARGIN_RUN" == "-" ] && LEFT_MARGIN_RUN=""
    OUTLINE_X=$l
    OUTLINE_Y=$t
    PAGE_SIDES_MISSING=""
    [ "$l" -lt 0 ] && PAGE_SIDES_MISSING+=" left" && OUTLINE_X=""
    [ "$r" -lt 0 ] && PAGE_SIDES_MISSING+=" right"
    [ "$t" -lt 0 ] && PAGE_SIDES_MISSING+=" top" && OUTLINE_Y=""
    [ "$b" -lt 0 ] && PAGE_SIDES_MISSING+=" bottom"
    [ -z "$PAGE_SIDES_MISSING" ] || return 1
    OUTLINE_W=$((r - l + 1))
    OUTLINE_H=$((b - t + 1))
}

# Takes a screenshot and looks for the page of design size WxH, shown whole
# at any scale inside jalv's area: the outline found on all four sides, its
# height the width's share (within 3 px). The outline runs 10 px inside the
# page's edge at scale 1; from it follow the page's scale and rectangle.
page_shows_whole()
{
    local size=$1 dw dh
    dw=${size%x*}
    dh=${size#*x}
    [ -n "$SOCKET_WINDOW" ] || find_editor_window || return 1
    read -r AREA_X AREA_Y AREA_W AREA_H <<<"$(host_area)"
    [ -n "${AREA_H:-}" ] || return 1
    grab "$SOCKET_WINDOW" "$AREA_SHOT"
    locate_outline || return 1
    PAGE_SCALE=$(awk -v w="$OUTLINE_W" -v dw="$dw" 'BEGIN { printf "%.4f", w / (dw - 20) }')
    read -r PAGE_X PAGE_Y PAGE_W PAGE_H <<<"$(awk -v x="$OUTLINE_X" -v y="$OUTLINE_Y" -v s="$PAGE_SCALE" -v dw="$dw" -v dh="$dh" \
        'BEGIN { printf "%d %d %d %d\n", x - 10 * s + 0.5, y - 10 * s + 0.5, dw * s + 0.5, dh * s + 0.5 }')"
    awk -v h="$OUTLINE_H" -v s="$PAGE_SCALE" -v dh="$dh" 'BEGIN { d = h - s * (dh - 20); if (d < 0) d = -d; exit !(d <= 3) }'
}

# The page's outline (and so the page) is as far from jalv's area's left
# side as from its right, and from its top as from its bottom, to 2 px of
# rounding: the editor centres the page in whatever size the host gives.
page_centred()
{
    local left=$OUTLINE_X top=$OUTLINE_Y right bottom dx dy
    right=$((AREA_W - OUTLINE_X - OUTLINE_W))
    bottom=$((AREA_H - OUTLINE_Y - OUTLINE_H))
    dx=$((left - right))
    dy=$((top - bottom))
    PAGE_OFF_CENTRE="margins to the outline: left $left, right $right, top $top, bottom $bottom"
    [ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] && PAGE_OFF_CENTRE=""
    [ -z "$PAGE_OFF_CENTRE" ]
}

# The page shows whole and centred and has stayed where it was at the last
# look: a host that answers the editor's size request with its own size
# makes the editor lay the page out twice, and a click must go to where it
# stays.
LAST_PAGE_SEEN=""
page_settled()
{
    PAGE_OFF_CENTRE=""
    if ! page_shows_whole "$1" || ! page_centred; then
        LAST_PAGE_SEEN=""
        return 1
    fi
    local seen="$AREA_X $AREA_Y $AREA_W $AREA_H $PAGE_X $PAGE_Y $PAGE_W $PAGE_H"
    [ "$seen" == "$LAST_PAGE_SEEN" ] && return 0
    LAST_PAGE_SEEN=$seen
    return 1
}

# Waits for the page to show whole and centred; on failure says what the
# screen shows.
expect_page_whole()
{
    local name=$1 size=$2
    LAST_PAGE_SEEN=""
    if E2E_DEADLINE=$PAGE_DEADLINE e2e_wait_for "the $name ($size at any scale) to show whole and centred in jalv's window, in one place at two looks" -- page_settled "$size"; then
        e2e_log "ok   the $name shows whole and centred: ${PAGE_W}x${PAGE_H} at (${PAGE_X},${PAGE_Y}) in jalv's ${AREA_W}x${AREA_H} area, scale $PAGE_SCALE"
        PAGE_KNOWN=1
        return 0
    fi
    local seen
    if [ -n "${PAGE_SIDES_MISSING:-}" ]; then
        seen="no page outline on the$PAGE_SIDES_MISSING side(s)"
    elif [ -n "${PAGE_OFF_CENTRE:-}" ]; then
        seen="the page whole but not centred, $PAGE_OFF_CENTRE"
    else
        seen="an outline of ${OUTLINE_W}x${OUTLINE_H} at (${OUTLINE_X},${OUTLINE_Y}), not the page's proportions"
    fi
    e2e_fail "the $name ($size) does not show whole and centred in jalv's ${AREA_W:-?}x${AREA_H:-?} area: $seen; the editor's window is $(window_rect "$EDITOR_WINDOW" | awk '{ print $3 "x" $4 }')"
    PAGE_KNOWN=0
    return 1
}

# Screen position of a point given in page design coordinates. Where the page
# was not found whole but its left and top sides were, the page is taken to
# start at the left margin's start, at the scale that margin's width implies
# (10 px at scale 1), so that the road can go on and show every fault.
to_screen()
{
    local x=$1 y=$2 s ox oy
    if [ "${PAGE_KNOWN:-0}" -eq 1 ]; then
        s=$PAGE_SCALE
        ox=$((AREA_X + PAGE_X))
        oy=$((AREA_Y + PAGE_Y))
    elif [ -n "${OUTLINE_X:-}" ] && [ -n "${OUTLINE_Y:-}" ] && [ -n "${LEFT_MARGIN_RUN:-}" ]; then
        s=$(awk -v r="$LEFT_MARGIN_RUN" 'BEGIN { print r / 10 }')
        ox=$((AREA_X + OUTLINE_X - LEFT_MARGIN_RUN))
        oy=$(awk -v a="$AREA_Y" -v t="$OUTLINE_Y" -v s="$s" 'BEGIN { printf "%d", a + t - 10 * s + 0.5 }')
    else
        s=1
        read -r ox oy _ _ <<<"$(window_rect "$EDITOR_WINDOW")"
    fi
    awk -v x="$x" -v y="$y" -v s="$s" -v ox="$ox" -v oy="$oy" 'BEGIN { printf "%d %d\n", ox + x * s + 0.5, oy + y * s + 0.5 }'
}

# click_page X Y: a click on the page at design coordinates. A
# user looks at a new page before clicking on it: the click comes well after
# the double-click interval (0.4 s) of the page change that showed it.
click_page()
{
    sleep 0.6
    local sx sy
    read -r sx sy <<<"$(to_screen "$1" "$2")"
    e2e_click "$sx" "$sy"
}

# The whole of jalv's window, menu bar included.
shot()
{
    local w h
    read -r _ _ w h <<<"$(window_rect "$HOST_WINDOW")"
    grab "$HOST_WINDOW" "$GALLERY/jalv-$1.png"
    e2e_log "screenshot jalv-$1.png (${w}x${h})"
}

# A tempo typed into the song page's field and Return: CALCULATE writes it
# to last-song.xml and the track page follows.
calculate_tempo()
{
    click_page 519 130
    e2e_type "$1"
    e2e_key Return
    e2e_wait_for "last-song.xml to hold tempo $1.0" -- last_song_tempo_is "$1.0" \
        && e2e_log "ok   CALCULATE ran: last-song.xml holds tempo $1.0" \
        || e2e_fail "the tempo $1 typed and Return did not calculate: last-song.xml holds '$(last_song_tempo)'"
    expect_page_whole "track page" "$TRACK_PAGE"
}

# ---------------------------------------------------------------------------
# Files

last_song_tempo() { sed -n 's/.*<SONG tempo="\([^"]*\)".*/\1/p' "$LAST_SONG" 2>/dev/null; }
last_song_tempo_is() { [ "$(last_song_tempo)" == "$1" ]; }

scale_file_state() { { od -An -c "$SCALE_FILE" 2>/dev/null | tr -s ' '; stat -c '%.9Y' "$SCALE_FILE" 2>/dev/null; } | tr '\n' ' '; }
scale_file_changed() { [ "$(scale_file_state)" != "$1" ]; }

expect_no_manual()
{
    [ -e "$E2E_WORK/help-url.txt" ] && e2e_fail "the manual was opened: $(cat "$E2E_WORK/help-url.txt")"
    return 0
}

# The plug-in's state blob as jalv saved it: the framework writes the
# processor's bytes as "<size>.<digits>", six bits a digit from the lowest
# bit up, in its own alphabet. The bytes are a small header (magic and
# length, 8 bytes) and the state as XML text.
decode_state_blob()
{
    sed -n 's/.*:StateString> *"[0-9]*\.\([^"]*\)".*/\1/p' "$1" | head -1 | awk '
        BEGIN {
            alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
            for (i = 1; i <= 64; i++) value[substr(alphabet, i, 1)] = i - 1
        }
        {
            acc = 0; bits = 0; n = 0
            for (i = 1; i <= length($0); i++) {
                acc += value[substr($0, i, 1)] * 2 ^ bits
                bits += 6
                while (bits >= 8) {
                    byte = acc % 256
                    acc = int(acc / 256)
                    bits -= 8
                    if (++n > 8 && byte != 0) printf "%c", byte
                }
            }
        }'
}

jalv_saved() { [ -s "$E2E_WORK/saved/state.ttl" ] && grep -q 'StateString' "$E2E_WORK/saved/state.ttl"; }
save_dialog_open() { xdotool search --onlyvisible --name '^Save State$' >/dev/null 2>&1; }
save_dialog_closed() { ! save_dialog_open; }
dialog_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" == "$DIALOG" ]; }

# Return in the dialog's name field saves; the field's completion, still busy
# with the typed name, can take a Return for itself, so while the dialog
# stays open Return is pressed again every few seconds.
return_until_saved()
{
    jalv_saved && return 0
    if save_dialog_open && dialog_has_focus && [ $((SECONDS - LAST_RETURN)) -ge 4 ]; then
        xdotool key Return
        LAST_RETURN=$SECONDS
    fi
    return 1
}
host_menu_open() { [ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -gt "$WINDOWS_BEFORE_MENU" ]; }

jack_running() { jack_wait -s "$JACK_DEFAULT_SERVER" -c 2>/dev/null | grep -q '^running'; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# ---------------------------------------------------------------------------

e2e_require_tools
missing=()
for tool in jalv.gtk3 openbox jackd jack_wait xwininfo xprop tac; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] || e2e_die "missing tools: ${missing[*]} (scripts/setup.sh installs them)"
[ -f "$BUNDLE/manifest.ttl" ] || e2e_die "no LV2 bundle at $BUNDLE"
PLUGIN_URI=$(awk '/^<[^>]*>$/ { subject = $0 } /a lv2:Plugin/ { gsub(/[<>]/, "", subject); print subject; exit }' "$BUNDLE/manifest.ttl")
[ -n "$PLUGIN_URI" ] || e2e_die "no plug-in URI in $BUNDLE/manifest.ttl"
PLUGIN_NAME=$(sed -n 's/.*doap:name *"\([^"]*\)".*/\1/p' "$BUNDLE"/*.ttl | head -1)
PLUGIN_NAME=${PLUGIN_NAME:-Brevant Plugin}

e2e_watchdog 560
e2e_start_xvfb

e2e_step "the window manager and the JACK server"
openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
WM_PID=$!
e2e_wait_for "openbox to manage the screen" -- wm_running || e2e_die "openbox did not start: $(cat "$E2E_WORK/openbox.log")"
export JACK_DEFAULT_SERVER="brevant-e2e-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$E2E_WORK/jack.log" 2>&1 &
JACK_PID=$!
e2e_wait_for "the JACK server \"$JACK_DEFAULT_SERVER\" to run" -- jack_running || e2e_die "jackd did not start: $(cat "$E2E_WORK/jack.log")"

# A known scale in the file: no step of this road may change it.
mkdir -p "$CONFIG"
printf '1.000' >"$SCALE_FILE"
touch -d '2020-01-01 00:00:00' "$SCALE_FILE"
scale_before=$(scale_file_state)

e2e_step "0 jalv opens the plug-in with its own editor"
# In the work folder: jalv's save dialog starts in its working folder.
LV2_PATH=$(cd "$BUNDLE/.." && pwd) PATH="$E2E_WORK/bin:$PATH" \
    bash -c 'cd "$1" && shift && exec "$@"' - "$E2E_WORK" jalv.gtk3 "$PLUGIN_URI" >"$E2E_WORK/jalv.log" 2>&1 &
JALV_PID=$!
HOST_WINDOW=$(e2e_wait_window "$PLUGIN_NAME") || e2e_die "jalv's window \"$PLUGIN_NAME\" did not appear: $(cat "$E2E_WORK/jalv.log")"
e2e_wait_for "the editor's window inside jalv's window" -- find_editor_window || e2e_die "jalv shows no plug-in window"
grep -q 'UI: *.*:UI' "$E2E_WORK/jalv.log" || e2e_fail "jalv did not load the plug-in's own user interface: $(cat "$E2E_WORK/jalv.log")"
e2e_log "jalv window $HOST_WINDOW, editor window $EDITOR_WINDOW"
expect_page_whole "song page" "$SONG_PAGE"
shot 0-song-page

e2e_step "1 type a tempo and press Return"
click_page 519 130
e2e_type "96"
e2e_key Return
e2e_wait_for "last-song.xml to hold tempo 96.0" -- last_song_tempo_is 96.0 \
    && e2e_log "ok   CALCULATE ran: last-song.xml holds tempo 96.0" \
    || e2e_fail "Return in the tempo field did not calculate: last-song.xml holds '$(last_song_tempo)'"
expect_page_whole "track page" "$TRACK_PAGE"
shot 1-track-page

e2e_step "2 Kick on the routing map"
click_page 231 90
expect_page_whole "Kick page" "$KICK_PAGE"
shot 2-kick

e2e_step "3 back"
click_page 53 37
expect_page_whole "track page" "$TRACK_PAGE"
shot 3-back

e2e_step "4 the song badge"
click_page 86 398
expect_page_whole "song page" "$SONG_PAGE"
shot 4-badge

e2e_step "5 type a tempo again and press Return"
click_page 519 130
e2e_type "104"
shot 5-typed
e2e_key Return
e2e_wait_for "last-song.xml to hold tempo 104.0" -- last_song_tempo_is 104.0 \
    && e2e_log "ok   CALCULATE ran: last-song.xml holds tempo 104.0" \
    || e2e_fail "the tempo typed on the second visit did not calculate: last-song.xml holds '$(last_song_tempo)'"
expect_page_whole "track page" "$TRACK_PAGE"
shot 5-track-page
expect_no_manual

e2e_step "6 Snare: jalv's window grows to the page's width"
click_page 231 126
expect_page_whole "Snare page" "$SNARE_PAGE"
shot 6-snare

# From here on jalv's window keeps at least 890 x 612: every smaller page
# must show centred in it.
e2e_step "7 back"
click_page 53 37
expect_page_whole "track page" "$TRACK_PAGE"
shot 7-back

e2e_step "8 the song badge"
click_page 86 398
expect_page_whole "song page" "$SONG_PAGE"
shot 8-badge

e2e_step "9 a tempo and Return"
calculate_tempo 112
shot 9-track-page

e2e_step "10 Hihat"
click_page 231 162
expect_page_whole "Hihat page" "$HIHAT_PAGE"
shot 10-hihat

e2e_step "11 back, Kick, and a value typed under the Comp knob"
click_page 53 37
expect_page_whole "track page" "$TRACK_PAGE"
click_page 231 90
expect_page_whole "Kick page" "$KICK_PAGE"
# The value box under the knob opens its text field on a click; Return
# sets the typed value.
click_page 84 180
e2e_type "-12.5"
e2e_key Return
shot 11-kick-comp-typed

e2e_step "12 jalv saves the state"
# jalv's File menu, then its first item ("Save"), then the folder's name in
# the file dialog.
WINDOWS_BEFORE_MENU=$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)
read -r hx hy _ _ <<<"$(window_rect "$HOST_WINDOW")"
E2E_AFTER_INPUT= e2e_click $((hx + 19)) $((hy + 12))
e2e_wait_for "jalv's File menu to open" -- host_menu_open || e2e_die "jalv's File menu did not open"
E2E_AFTER_INPUT= e2e_key Down Return
DIALOG=$(e2e_wait_window "Save State") || e2e_die "jalv's \"Save State\" dialog did not open"
# The window manager may leave the keyboard with the editor, which the user
# clicked last: the dialog is brought forward and typed into once it has it.
xdotool windowactivate "$DIALOG" 2>/dev/null
e2e_wait_for "the save dialog to have the keyboard focus" -- dialog_has_focus || e2e_die "the save dialog never got the keyboard focus"
E2E_AFTER_INPUT= e2e_type "saved"
LAST_RETURN=0
e2e_wait_for "jalv to write $E2E_WORK/saved/state.ttl" -- return_until_saved || e2e_die "jalv saved no state"
e2e_wait_for "the save dialog to close" -- save_dialog_closed || e2e_fail "jalv's save dialog stayed open"
state=$(decode_state_blob "$E2E_WORK/saved/state.ttl")
printf '%s\n' "$state" >"$E2E_WORK/state.xml"
for attribute in 'songTempo="112.0"' 'activeTrackType="Kick"'; do
    [[ "$state" == *"$attribute"* ]] && e2e_log "ok   the saved state has $attribute" \
        || e2e_fail "the saved state lacks $attribute: $(grep -o 'songTempo="[^"]*"\|activeTrackType="[^"]*"' "$E2E_WORK/state.xml" | tr '\n' ' ')"
done
# The parameter tree's entry for Kick's Comp knob (its threshold).
threshold=$(grep -o 'id="kick_threshold" value="[^"]*"' "$E2E_WORK/state.xml" | sed 's/.*value="\([^"]*\)"/\1/')
e2e_expect_near "Kick's Comp (kick_threshold) in the saved state" "$threshold" -12.5 0.01

e2e_step "13 files"
e2e_expect "ui_scale.txt (bytes, modification time)" "$(scale_file_state)" "$scale_before"
expect_no_manual

e2e_step "14 Vocal: jalv's window grows again"
click_page 53 37
expect_page_whole "track page" "$TRACK_PAGE"
click_page 86 398
expect_page_whole "song page" "$SONG_PAGE"
calculate_tempo 100
click_page 231 518
expect_page_whole "Vocal page" "$VOCAL_PAGE"
shot 14-vocal

e2e_step "15 back: the track page at its own size in the wide window"
click_page 53 37
expect_page_whole "track page" "$TRACK_PAGE"
e2e_expect "jalv's area for the editor" "${AREA_W}x${AREA_H}" "1130x612"
e2e_expect_near "the track page's scale" "$PAGE_SCALE" 1.0 0.01
shot 15-back

e2e_step "16 a small drag of the editor's bottom-right corner"
# The corner's grip is the editor's last 18 x 18 pixels; the drag makes
# the window a little larger, as a user who wants the page a little larger
# does. The scale stored is the page's, about 1.03, whatever the window's
# width was before.
scale_before_drag=$(scale_file_state)
read -r ex ey ew eh <<<"$(window_rect "$EDITOR_WINDOW")"
e2e_drag $((ex + ew - 5)) $((ey + eh - 5)) $((ex + ew + 15)) $((ey + eh + 11))
if e2e_wait_for "ui_scale.txt to change after the drag" -- scale_file_changed "$scale_before_drag"; then
    e2e_expect_near "the scale the drag stored in ui_scale.txt" "$(cat "$SCALE_FILE")" 1.03 0.03
else
    e2e_fail "the corner drag stored no scale: ui_scale.txt holds '$(cat "$SCALE_FILE" 2>/dev/null)'"
fi
expect_page_whole "track page" "$TRACK_PAGE"
shot 16-corner-drag
expect_no_manual

e2e_step "17 Kick, then the user resizes jalv's window: the page follows and the scale is stored"
# jalv answers the Kick page's request with its own area at once; a user
# who then looks at the page and resizes jalv's window (two seconds later,
# when the editor has long stopped waiting for the host) chooses the page's
# size: the area becomes 845 x 338 below jalv's menu
# bar, Kick's 650 x 260 at 1.3.
click_page 231 90
expect_page_whole "Kick page" "$KICK_PAGE"
sleep 2
scale_before_resize=$(scale_file_state)
read -r _ _ _ hh <<<"$(window_rect "$HOST_WINDOW")"
xdotool windowsize "$HOST_WINDOW" 845 $((338 + hh - AREA_H))
if e2e_wait_for "ui_scale.txt to change after jalv's window was resized" -- scale_file_changed "$scale_before_resize"; then
    e2e_expect "the scale the resize stored in ui_scale.txt" "$(cat "$SCALE_FILE")" 1.300
else
    e2e_fail "resizing jalv's window stored no scale: ui_scale.txt holds '$(cat "$SCALE_FILE" 2>/dev/null)'"
fi
expect_page_whole "Kick page" "$KICK_PAGE"
e2e_expect_near "the Kick page's scale" "$PAGE_SCALE" 1.3 0.01
shot 17-resized

e2e_step "18 an inward drag of the editor's corner: a smaller page, centred in jalv's window"
# jalv keeps its window when the editor asks for less: the page shrinks by
# the drag's own amount and shows centred in the area. A drag of -130,-52
# from the corner of the Kick page at 1.3 (845 x 338, the whole area) makes
# it 715 x 286: Kick's 650 x 260 at 1.1.
scale_before_drag=$(scale_file_state)
read -r ex ey ew eh <<<"$(window_rect "$EDITOR_WINDOW")"
e2e_drag $((ex + ew - 5)) $((ey + eh - 5)) $((ex + ew - 135)) $((ey + eh - 57))
if e2e_wait_for "ui_scale.txt to change after the inward drag" -- scale_file_changed "$scale_before_drag"; then
    e2e_expect_near "the scale the inward drag stored in ui_scale.txt" "$(cat "$SCALE_FILE")" 1.1 0.02
else
    e2e_fail "the inward corner drag stored no scale: ui_scale.txt holds '$(cat "$SCALE_FILE" 2>/dev/null)'"
fi
expect_page_whole "Kick page" "$KICK_PAGE"
e2e_expect_near "the Kick page's scale" "$PAGE_SCALE" 1.1 0.02
e2e_expect "jalv's area for the editor" "${AREA_W}x${AREA_H}" "845x338"
shot 18-smaller

e2e_step "19 back, and half a second after jalv answers, the user resizes jalv's window"
# Back asks for the track page at 1.1 (836 x 673): jalv's area grows to its
# height. Half a second after that answer the user makes the area 950 x 765,
# the track page's 760 x 612 at 1.25, a size that is none of those jalv
# answers with: the page follows and 1.25 is stored, though the page change
# came only moments before.
area_before=$(host_area)
click_page 53 37
if e2e_wait_for "jalv's area to grow to the track page's height" -- area_taller_than 660; then
    sleep 0.5
    scale_before_resize=$(scale_file_state)
    read -r _ _ _ hh <<<"$(window_rect "$HOST_WINDOW")"
    read -r _ _ _ ah <<<"$(host_area)"
    xdotool windowsize "$HOST_WINDOW" 950 $((765 + hh - ah))
    if e2e_wait_for "ui_scale.txt to change after jalv's window was resized" -- scale_file_changed "$scale_before_resize"; then
        e2e_expect "the scale the resize stored in ui_scale.txt" "$(cat "$SCALE_FILE")" 1.250
    else
        e2e_fail "resizing jalv's window half a second after the page change stored no scale: ui_scale.txt holds '$(cat "$SCALE_FILE" 2>/dev/null)'"
    fi
else
    e2e_fail "jalv's area stayed $area_before after Back"
fi
expect_page_whole "track page" "$TRACK_PAGE"
e2e_expect_near "the track page's scale" "$PAGE_SCALE" 1.25 0.01
e2e_expect "jalv's area for the editor" "${AREA_W}x${AREA_H}" "950x765"
shot 19-resized-after-page-change
expect_no_manual

e2e_log "done: $E2E_FAILURES failed check(s)"
[ "$E2E_FAILURES" -eq 0 ]
