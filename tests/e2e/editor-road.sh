#!/usr/bin/env bash
# The editor in a real window, driven like a user: a tempo typed, tuning and
# key picked by keyboard, CALCULATE, the badge, a track, back, the master, a
# solo, an equaliser point dragged, a swipe back, the editor closed and
# opened again. After each step the script checks the window's size (it is
# the page's size at scale 1) and what the processor and the widgets hold; at
# the end it checks the saved state and the last-song file byte for byte.
# Then, each in a fresh process and HOME: a last song from an earlier session
# fills the song page, a song applies where the last-song file cannot be
# written, and a drag of the window's corner scales the editor, is stored and
# comes back when the editor opens again; and two instances side by side,
# each editor in a window of its own, where every click, drag and key acts in
# the window it was made in.
#
# Usage: editor-road.sh <editor test app> <gallery folder> [audio speed factor]
#
# Runs on its own Xvfb with a private HOME and a stub browser; screenshots of
# every page go to the gallery folder as window-*.png.

set -uo pipefail

APP=${1:?usage: editor-road.sh <editor test app> <gallery folder> [audio speed]}
GALLERY=${2:?usage: editor-road.sh <editor test app> <gallery folder> [audio speed]}
AUDIO_SPEED=${3:-4}
WINDOW_NAME="Brevant Editor Test"

# Typing 45 into the tempo field and then clicking "+": the step buttons never
# take keyboard focus, so the field still holds 45 when the click arrives and
# the step goes from 45 to 46, which clamps to 50.
TEMPO_45_PLUS=50

HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x11-driver.sh
source "$HERE/x11-driver.sh"
# shellcheck source=app-report.sh
source "$HERE/app-report.sh"

app_work_folder editor-road
mkdir -p "$E2E_WORK/bin" "$GALLERY"
LAST_SONG="$HOME/.config/Brevant/last-song.xml"
trap 'app_stop; app_finish' EXIT

# Whatever the help button opens lands here instead of in a browser.
cat >"$E2E_WORK/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s' "\$1" > "$E2E_WORK/help-url.txt"
EOF
chmod +x "$E2E_WORK/bin/xdg-open"

# ---------------------------------------------------------------------------
# The application: start, ask for a report, reopen the editor, quit.

app_start()
{
    PATH="$E2E_WORK/bin:$PATH" "$APP" "$OUT" "$AUDIO_SPEED" >"$E2E_WORK/app.log" 2>&1 &
    APP_PID=$!
    WINDOW=$(e2e_wait_window "$WINDOW_NAME") || e2e_die "the editor's window did not appear"
    e2e_reset_input_counts
    e2e_log "window $WINDOW at $(e2e_window_position "$WINDOW"), $(e2e_window_size "$WINDOW")"
}

value_near() { awk -v a="$(app_value "$1")" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d <= t) }'; }
widget_is() { [ "$(widget_text "$1" "$2")" == "$3" ]; }
# The four SOLO buttons' states, band 1 first: "0 1 0 0" when band 2 is lit.
solo_states() { awk -F'|' '$1 == "Button" && $3 == "SOLO" && $4 == 1 { sub("toggle=", "", $6); s = s (s == "" ? "" : " ") $6 } END { print s }' "$OUT/widgets.txt"; }

widget_extra_is() { [ "$(widget_extra "$1")" == "$2" ]; }
slider_value() { awk -F'|' -v id="$1" '$1 == "Slider" && $2 == id && $4 == 1 { print $3; exit }' "$OUT/widgets.txt"; }
slider_is() { [ "$(slider_value "$1")" == "$2" ]; }

# ui_scale.txt: its bytes as od shows them (" 1 . 5 0 0"), and as a number.
scale_file() { echo "$HOME/.config/Brevant/ui_scale.txt"; }
scale_file_is() { [ "$(od -An -c "$(scale_file)" 2>/dev/null | tr -s ' ')" == "$1" ]; }
scale_file_within() { awk -v v="$(cat "$(scale_file)" 2>/dev/null)" -v lo="$1" -v hi="$2" 'BEGIN { exit !(v != "" && v + 0 >= lo && v + 0 <= hi) }'; }

app_reopen()
{
    local old=$WINDOW
    kill -USR2 "$APP_PID" || e2e_die "the app is gone"
    e2e_wait_for "the editor's window to close" -- window_gone "$old" || e2e_die "the editor's window did not close"
    WINDOW=$(e2e_wait_window "$WINDOW_NAME") || e2e_die "the editor's window did not reopen"
    e2e_reset_input_counts
}

window_gone() { ! xdotool search --onlyvisible --name "^${WINDOW_NAME}\$" 2>/dev/null | grep -qx "$1"; }

app_quit()
{
    rm -f "$OUT/report.txt"
    kill -TERM "$APP_PID"
    local status=0
    e2e_wait_for "the app to quit" -- app_has_ended || e2e_die "the app did not quit"
    wait "$APP_PID" || status=$?
    APP_PID=""
    e2e_expect "app exit status" "$status" 0
    [ -f "$OUT/report.txt" ] || e2e_die "the app wrote no final report"
}

app_has_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Has the window handled every press, release and key sent so far (and, when
# given, a pointer move to x,y)? Each count only grows.
input_handled()
{
    app_report
    [ "$(app_value mousePresses)" -ge "$E2E_SENT_PRESSES" ] \
        && [ "$(app_value mouseReleases)" -ge "$E2E_SENT_RELEASES" ] \
        && [ "$(app_value keyReleases)" -ge "$E2E_SENT_KEYS" ] \
        && { [ -z "${1:-}" ] || value_is lastMouseEvent "$1"; }
}

# Waits until the window has handled every input sent so far. Nothing else
# reaches the window meanwhile: an input must be handled as it arrives, not
# when some later event comes.
sync_input()
{
    local deadline=$((SECONDS + E2E_DEADLINE))
    until input_handled "${1:-}"; do
        if [ $SECONDS -ge $deadline ]; then
            e2e_die "the window did not handle the input within ${E2E_DEADLINE} s: sent $E2E_SENT_PRESSES presses, $E2E_SENT_RELEASES releases, $E2E_SENT_KEYS keys${1:+ and a move to $1}; handled $(app_value mousePresses), $(app_value mouseReleases), $(app_value keyReleases), last mouse event at $(app_value lastMouseEvent)"
        fi
        sleep 0.05
    done
}
E2E_AFTER_INPUT=sync_input

# Input that went to another window (a field box's menu) is not counted by
# the editor's window: start counting afresh from what it has handled.
rebase_input_counts()
{
    app_report
    E2E_SENT_PRESSES=$(app_value mousePresses)
    E2E_SENT_RELEASES=$(app_value mouseReleases)
    E2E_SENT_KEYS=$(app_value keyReleases)
}

# Moves the pointer to the page's empty top-left corner, where nothing
# reacts to it, and waits until the window has seen it there.
CORNER_TOGGLE=0
pointer_to_corner()
{
    local page x y
    app_report
    page=$(app_value pageBounds)
    x=$(( ${page%%,*} + 3 ))
    y=$(( $(echo "$page" | cut -d, -f2) + 3 + CORNER_TOGGLE ))
    CORNER_TOGGLE=$((1 - CORNER_TOGGLE))
    xdotool mousemove --sync "$x" "$y"
    sync_input "$x,$y"
}



# ---------------------------------------------------------------------------
# Widgets, as the app lists them: kind|componentID|text|showing|x,y,w,h|extra

# The text of the first showing widget of a kind (optionally the n-th).
widget_text()
{
    awk -F'|' -v k="$1" -v n="${2:-1}" '$1 == k && $4 == 1 { if (++i == n) { print $3; exit } }' "$OUT/widgets.txt"
}

widget_extra()
{
    awk -F'|' -v k="$1" -v n="${2:-1}" '$1 == k && $4 == 1 { if (++i == n) { print $6; exit } }' "$OUT/widgets.txt"
}

# Is a widget of this kind and text showing?
widget_showing()
{
    awk -F'|' -v k="$1" -v t="$2" '$1 == k && $3 == t && $4 == 1 { found = 1 } END { exit !found }' "$OUT/widgets.txt"
}

# Checks that the point we are about to click lies inside the showing widget
# of this kind and text: the coordinates in this script come from the layout's
# rectangles, and this proves they are where the window has them.
expect_widget_at()
{
    local kind=$1 text=$2 x=$3 y=$4
    if awk -F'|' -v k="$kind" -v t="$text" -v x="$x" -v y="$y" '
        $1 == k && $3 == t && $4 == 1 {
            split($5, b, ",")
            if (x >= b[1] + 2 && x < b[1] + b[3] - 2 && y >= b[2] + 2 && y < b[2] + b[4] - 2) found = 1
        }
        END { exit !found }' "$OUT/widgets.txt"; then
        e2e_log "ok   $kind \"$text\" is at ($x,$y)"
    else
        e2e_fail "$kind \"$text\" is not at ($x,$y): $(awk -F'|' -v k="$kind" -v t="$text" '$1 == k && $3 == t' "$OUT/widgets.txt" | tr '\n' ' ')"
    fi
}

click_widget()
{
    expect_widget_at "$@"
    e2e_click "$3" "$4"
}

# ---------------------------------------------------------------------------
# Pages and files

# A screenshot of the window with nothing under the pointer, taken once the
# app has drawn everything it had to draw.
shot()
{
    pointer_to_corner
    app_report
    e2e_shot "$GALLERY/window-$1.png" "$(e2e_window_size "$WINDOW")+0+0"
    e2e_log "screenshot window-$1.png"
}

expect_page()
{
    e2e_wait_size "$WINDOW" "$1" || return 1
    pointer_to_corner
}

# The window's size, and the page's place and size in it.
expect_page_at()
{
    e2e_wait_size "$WINDOW" "$1" || return 1
    soon value_is pageBounds "$2"
    e2e_expect "page in the window" "$(app_value pageBounds)" "$2"
    pointer_to_corner
}

# Clicks the middle of a showing widget, wherever the page placed it.
click_middle_of()
{
    local bounds x y w h
    bounds=$(awk -F'|' -v k="$1" -v t="$2" '$1 == k && $3 == t && $4 == 1 { print $5; exit }' "$OUT/widgets.txt")
    [ -n "$bounds" ] || { e2e_fail "no showing $1 \"$2\" to click"; return 1; }
    IFS=, read -r x y w h <<<"$bounds"
    e2e_click $((x + w / 2)) $((y + h / 2))
}

# The last-song file's exact bytes: a declaration, an empty line and the
# element, every line ending in CR LF.
expect_last_song()
{
    local expected
    expected=$(printf '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<SONG tempo="%s" tuning="%s" keyRoot="%s" major="%s"/>\r\n' "$@" | od -An -c)
    if [ ! -f "$LAST_SONG" ]; then
        e2e_fail "last-song.xml is missing"
    elif [ "$(od -An -c "$LAST_SONG")" == "$expected" ]; then
        e2e_log "ok   last-song.xml holds tempo=$1 tuning=$2 keyRoot=$3 major=$4 ($(stat -c %s "$LAST_SONG") bytes)"
    else
        e2e_fail "last-song.xml differs: $(od -An -c "$LAST_SONG" | tr -s ' ' | head -c 400)"
    fi
}

expect_song()
{
    e2e_expect "song applied" "$(app_value songApplied)" 1
    e2e_expect "song tempo" "$(app_value songTempo)" "$1"
    e2e_expect "song tuning" "$(app_value songTuning)" "$2"
    e2e_expect "song key root" "$(app_value songKeyRoot)" "$3"
    e2e_expect "song major" "$(app_value songKeyMajor)" "$4"
}

expect_selection()
{
    e2e_expect "active kind" "$(app_value activeKind)" "$1"
    e2e_expect "active strip" "$(app_value activeStripIndex)" "$2"
    e2e_expect "active room" "$(app_value activeRoomIndex)" "$3"
    e2e_expect "active track type" "$(app_value activeTrackType)" "$4"
}

# The key finder's result as the song page paints it: the text of the hidden
# label that holds it ("–", "Analyzing..." or a key name such as "A Minor";
# the audio is in A minor). The other hidden label holds the page's hint.
key_result() { awk -F'|' '$1 == "Label" && $4 == 0 && $3 !~ /^Don/ { print $3; exit }' "$OUT/widgets.txt"; }
key_result_is() { [ "$(key_result)" == "$1" ]; }

# Lets the fake audio thread run N more blocks and then wait ("run": go on),
# and waits until the app has taken the order.
AUDIO_LIMIT_TARGET=0
audio_limit()
{
    app_report
    AUDIO_LIMIT_TARGET=$(( $(app_value audioBlocks) + ${1//run/0} ))
    printf '%s' "$1" >"$OUT/audio-limit.new"
    mv "$OUT/audio-limit.new" "$OUT/audio-limit"
    e2e_wait_for "the app to take the audio limit $1" -- test ! -e "$OUT/audio-limit" || e2e_die "the app ignored the audio limit"
}
audio_blocks_at_least() { [ "$(app_value audioBlocks)" -ge "$1" ]; }

key_finder_has_named_a_key()
{
    app_report
    key_result_is "A Minor"
}

# ---------------------------------------------------------------------------

e2e_require_tools
# Every wait has its own deadline; this bounds the whole run.
e2e_watchdog 1800
e2e_start_xvfb

e2e_step "0 open the editor on a fresh processor"
app_start
expect_page 760x470 10 || e2e_die "the editor did not open on the song page"
app_report
e2e_expect "editor is not the generic one" "$(app_value editorGeneric)" 0
e2e_expect "tempo field" "$(widget_text TextEditor)" 120
e2e_expect "tuning box" "$(widget_text ComboBox 1)" "Modern 440Hz"
e2e_expect "key box" "$(widget_text ComboBox 2)" "Am"
widget_showing Button "< Back" && e2e_fail "\"< Back\" shows on a fresh processor"
e2e_expect "song applied" "$(app_value songApplied)" 0
expect_selection 0 -1 -1 ""
[ -e "$LAST_SONG" ] && e2e_fail "last-song.xml exists before any CALCULATE"

e2e_step "help opens the manual and stays on the page"
click_widget Button "?" 714 45
e2e_wait_for "the manual to be opened" -- test -s "$E2E_WORK/help-url.txt" || e2e_fail "the help button opened nothing"
url=$(cat "$E2E_WORK/help-url.txt" 2>/dev/null)
[[ "$url" == */plugin-manual ]] && e2e_log "ok   help opened $url" || e2e_fail "help opened '$url'"
expect_page 760x470 1

e2e_step "1 type a tempo"
click_widget TextEditor 120 519 130
e2e_type "97,5"
soon widget_is TextEditor 1 "97,5"
e2e_expect "tempo field" "$(widget_text TextEditor)" "97,5"

e2e_step "2 tuning and key by keyboard"
# Tab moves on from the tempo field to the tuning box, then to the key box;
# Down takes a box's next item without opening its menu.
e2e_key Tab Down
soon widget_is ComboBox 1 "Classical 432Hz"
e2e_key Tab Down
soon widget_is ComboBox 2 "A#m"
app_report
e2e_expect "tuning box" "$(widget_text ComboBox 1)" "Classical 432Hz"
e2e_expect "key box" "$(widget_text ComboBox 2)" "A#m"
e2e_expect "song still not applied" "$(app_value songApplied)" 0

e2e_step "the key finder names the key of the audio"
if e2e_wait_for "the key finder to name a key" -- key_finder_has_named_a_key; then
    e2e_log "ok   the song page shows \"A Minor\""
else
    e2e_fail "the song page names no key; the key finder holds key $(app_value keyFinderDetectedKey) after $(app_value keyFinderBlockCount) blocks"
fi
shot song-page

e2e_step "3 CALCULATE, with a double click"
# The second click lands where the routing map has Instrument Bus: it must
# not choose it.
expect_widget_at Button CALCULATE 380 408
e2e_double_click 380 408
expect_page 760x612
app_report
expect_song 97.5 432 10 0
e2e_expect "report lines" "$(app_value reportLines)" 316
expect_selection 0 -1 -1 ""
expect_last_song 97.5 432 10 0
report_of_97_5=$(app_value reportHash)
shot track-page

e2e_step "4 pick Kick, with a slow click"
# Held half a second without moving: still a click.
e2e_click 231 90 0.5
expect_page 650x260
app_report
expect_selection 1 6 -1 Kick
expect_widget_at Button "< Back" 53 37
shot module-kick

e2e_step "4b a value typed into the box under Comp"
# The box is the bottom 20 pixels of the knob's area.
app_report
IFS=, read -r kx ky kw kh <<<"$(awk -F'|' '$1 == "Slider" && $2 == "comp" && $4 == 1 { print $5; exit }' "$OUT/widgets.txt")"
e2e_click $((kx + kw / 2)) $((ky + kh - 10))
soon value_is focus "valueBox:comp"
e2e_type "-12.5"
e2e_key Return
soon slider_is comp "-12.500"
e2e_expect "Comp knob" "$(slider_value comp)" "-12.500"
grep -q '<PARAM id="kick_threshold" value="-12.5"/>' "$OUT/state.xml" && e2e_log "ok   the state holds kick_threshold -12.5" \
    || e2e_fail "the state lacks kick_threshold -12.5: $(grep -o '<PARAM id="kick_threshold"[^>]*>' "$OUT/state.xml")"

e2e_step "5 back"
e2e_click 53 37
expect_page 760x612
app_report
expect_selection 1 6 -1 Kick

e2e_step "6 the badge opens the song page with the song, with a double click"
# The second click lands on CALCULATE: it must not calculate again.
before_mtime=$(stat -c %.9Y "$LAST_SONG" 2>/dev/null)
before_report=$(app_value reportHash)
e2e_double_click 86 398
expect_page 760x470
app_report
e2e_expect "last-song.xml untouched" "$(stat -c %.9Y "$LAST_SONG" 2>/dev/null)" "$before_mtime"
e2e_expect "report unchanged" "$(app_value reportHash)" "$before_report"
e2e_expect "tempo field" "$(widget_text TextEditor)" 97.5
e2e_expect "tuning box" "$(widget_text ComboBox 1)" "Classical 432Hz"
e2e_expect "key box" "$(widget_text ComboBox 2)" "A#m"
widget_showing Button "< Back" || e2e_fail "\"< Back\" does not show with a report"

e2e_step "Reset starts the key finder again"
e2e_expect "key finder result" "$(key_result)" "A Minor"
# The audio stands still while Reset is clicked, then runs for a few analysis
# blocks (of 8192 samples) and stands still again: the page must show the
# analysing state then, however fast or slow the machine runs the audio.
audio_limit 0
click_widget Button Reset 684 348
audio_limit 40
soon audio_blocks_at_least "$AUDIO_LIMIT_TARGET"
soon key_result_is "Analyzing..."
e2e_expect "key finder result after Reset" "$(key_result)" "Analyzing..."
audio_limit run
if e2e_wait_for "the key finder to name a key" -- key_finder_has_named_a_key; then
    e2e_log "ok   the song page shows \"A Minor\" again"
else
    e2e_fail "no key after Reset; the key finder holds key $(app_value keyFinderDetectedKey) after $(app_value keyFinderBlockCount) blocks"
fi

e2e_step "7 an unusable tempo changes nothing"
before_mtime=$(stat -c %.9Y "$LAST_SONG" 2>/dev/null)
click_widget TextEditor 97.5 519 130
e2e_type "."
e2e_key Return
# The whole text selected again is the sign that Return was handled.
soon widget_extra_is TextEditor "focus=1;selection=0-1"
e2e_expect "tempo field" "$(widget_text TextEditor)" "."
e2e_expect "tempo field focus and selection" "$(widget_extra TextEditor)" "focus=1;selection=0-1"
expect_page 760x470 1
expect_song 97.5 432 10 0
e2e_expect "last-song.xml untouched" "$(stat -c %.9Y "$LAST_SONG" 2>/dev/null)" "$before_mtime"

e2e_step "8 type over the selection and press Return"
e2e_type "97"
e2e_key Return
expect_page 760x612
app_report
expect_song 97.0 432 10 0
expect_selection 1 6 -1 Kick
[ "$(app_value reportHash)" != "$report_of_97_5" ] && e2e_log "ok   the report was generated again" \
    || e2e_fail "the report did not change with the tempo"
expect_last_song 97.0 432 10 0

e2e_step "8b the badge with a slow click, the step button after typing, then a tempo above the range"
e2e_click 86 398 0.5
expect_page 760x470
app_report
click_widget TextEditor 97 519 130
e2e_type "45"
soon widget_is TextEditor 1 45
click_widget Button "+" 700 130
soon widget_is TextEditor 1 "$TEMPO_45_PLUS"
e2e_expect "45 then +" "$(widget_text TextEditor)" "$TEMPO_45_PLUS"
click_widget TextEditor "$TEMPO_45_PLUS" 519 130
e2e_type "250"
click_widget Button CALCULATE 380 408
expect_page 760x612
app_report
expect_song 180.0 432 10 0
expect_last_song 180.0 432 10 0

e2e_step "9 pick Master"
e2e_click 659 328
expect_page 680x590
app_report
expect_selection 3 -1 -1 Master
e2e_expect "kick still in normal listening" "$(app_value listenIndex6)" -2

e2e_step "10 solo band 2"
click_widget Button SOLO 262 433
soon value_is masterSoloBand 1
e2e_expect "master solo band" "$(app_value masterSoloBand)" 1
e2e_expect "SOLO buttons lit" "$(solo_states)" "0 1 0 0"

e2e_step "11 drag the second equaliser point"
e2e_drag 521 517 455 496
soon value_near masterEqGain1 1.537 0.01
e2e_expect_near "master point 2 frequency" "$(app_value masterEqFreq1)" 632.456 0.5
e2e_expect_near "master point 2 gain" "$(app_value masterEqGain1)" 1.537 0.01
shot module-master

e2e_step "12 swipe back to the track page"
e2e_drag 5 150 95 150
expect_page 760x612
app_report
expect_selection 3 -1 -1 Master

e2e_step "13 close and reopen"
app_reopen
expect_page 680x590 10
app_report
expect_selection 3 -1 -1 Master
e2e_expect "master still solos band 2" "$(app_value masterSoloBand)" 1
# The new panel shows the solo the master still plays.
e2e_expect "SOLO buttons lit" "$(solo_states)" "0 1 0 0"
shot module-master-reopened

e2e_step "14 quit"
app_quit
expect_song 180.0 432 10 0
expect_selection 3 -1 -1 Master
e2e_expect "audio ran" "$(awk -v n="$(app_value audioBlocks)" 'BEGIN { print (n > 0) }')" 1
state=$(cat "$OUT/state.xml")
for attribute in 'activeTrackType="Master"' 'songTempo="180.0"' 'songTuning="432"' 'songKeyRoot="10"'; do
    [[ "$state" == *"$attribute"* ]] && e2e_log "ok   state has $attribute" || e2e_fail "state lacks $attribute"
done
e2e_expect_near "state's point 2 frequency" "$(sed -n 's/.*masterEQ1_freq="\([^"]*\)".*/\1/p' "$OUT/state.xml")" 632.456 0.5
e2e_expect_near "state's point 2 gain" "$(sed -n 's/.*masterEQ1_gain="\([^"]*\)".*/\1/p' "$OUT/state.xml")" 1.537 0.01
expect_last_song 180.0 432 10 0

# ---------------------------------------------------------------------------
# Typing goes where the user clicked, in a fresh process and HOME: after a
# page change no button holds the keyboard, and on a second visit of the song
# page the typed tempo reaches the field.

e2e_step "15 Return twice after typing a tempo"
export HOME="$E2E_WORK/home-keys"
OUT="$E2E_WORK/out-keys"
LAST_SONG="$HOME/.config/Brevant/last-song.xml"
mkdir -p "$HOME" "$OUT"
rm -f "$E2E_WORK/help-url.txt"
app_start
expect_page 760x470 10
app_report
click_widget TextEditor 120 519 130
e2e_type "96"
e2e_key Return
expect_page 760x612
e2e_key Return
app_report
expect_page 760x612 1
expect_song 96.0 440 9 0
[ -e "$E2E_WORK/help-url.txt" ] && e2e_fail "the second Return opened the manual: $(cat "$E2E_WORK/help-url.txt")"

e2e_step "16 the badge, a tempo typed again, Return"
rm -f "$E2E_WORK/help-url.txt"
e2e_click 86 398
expect_page 760x470
app_report
click_widget TextEditor 96 519 130
e2e_type "104"
soon widget_is TextEditor 1 104
e2e_expect "tempo field" "$(widget_text TextEditor)" 104
e2e_key Return
expect_page 760x612
app_report
expect_song 104.0 440 9 0
expect_last_song 104.0 440 9 0
[ -e "$E2E_WORK/help-url.txt" ] && e2e_fail "typing on the second visit opened the manual"
app_quit

# ---------------------------------------------------------------------------
# Variants, each in a fresh process with a fresh HOME.

fresh_home()
{
    export HOME="$E2E_WORK/$1"
    OUT="$E2E_WORK/out-$1"
    LAST_SONG="$HOME/.config/Brevant/last-song.xml"
    mkdir -p "$HOME" "$OUT"
}

e2e_step "a last song from an earlier session fills the song page"
fresh_home home-last-song
mkdir -p "$HOME/.config/Brevant"
printf '<song tempo="300" tuning="400" keyRoot="14" major="yes"/>' >"$LAST_SONG"
app_start
expect_page 760x470
app_report
e2e_expect "tempo field" "$(widget_text TextEditor)" 180
e2e_expect "tuning box" "$(widget_text ComboBox 1)" "Modern 440Hz"
e2e_expect "key box" "$(widget_text ComboBox 2)" "D"
e2e_expect "song applied" "$(app_value songApplied)" 0
app_quit
e2e_expect "last-song.xml as it was" "$(cat "$LAST_SONG")" '<song tempo="300" tuning="400" keyRoot="14" major="yes"/>'

e2e_step "two instances side by side: each click acts in its own window"
# The second window's page is the first's at x + 960 (the pages are at most
# 760 wide). Every page-changing control in both orders: the window clicked
# second must change its page, the other must stay where it went.
fresh_home home-two
export BREVANT_TEST_EDITORS=2
app_start
unset BREVANT_TEST_EDITORS
SECOND_WINDOW=$(e2e_wait_window "$WINDOW_NAME 2") || e2e_die "the second editor's window did not appear"
second=960
pages_are() { value_is page "$1" && value_is page2 "$2"; }
expect_pages()
{
    soon pages_are "$1" "$2"
    e2e_expect "pages of the first and second window" "$(app_value page) $(app_value page2)" "$1 $2"
}
# click_in <x offset of the window> x y
click_in() { e2e_click $(( $1 + $2 )) "$3"; }
expect_pages 1 1

for order in "0 $second" "$second 0"; do
    read -r one other <<<"$order"
    e2e_log "-- the window at x = $one first"
    at() { [ "$1" -eq 0 ] && echo "$2 $3" || echo "$3 $2"; }
    click_in "$one" 380 408;   expect_pages $(at "$one" 2 1)
    click_in "$other" 380 408; expect_pages 2 2
    click_in "$other" 231 90;  expect_pages $(at "$other" 3 2)
    click_in "$one" 231 90;    expect_pages 3 3
    e2e_expect "tracks" "$(app_value activeTrackType) $(app_value activeTrackType2)" "Kick Kick"
    soon value_is windowSize2 650x260
    e2e_expect "window sizes" "$(app_value windowSize) $(app_value windowSize2)" "650x260 650x260"
    click_in "$one" 53 37;     expect_pages $(at "$one" 2 3)
    click_in "$other" 53 37;   expect_pages 2 2
    click_in "$other" 86 398;  expect_pages $(at "$other" 1 2)
    click_in "$one" 86 398;    expect_pages 1 1
done

e2e_step "two instances: a knob typed into and dragged in one window moves only its own"
click_in 0 380 408;      expect_pages 2 1
click_in "$second" 380 408; expect_pages 2 2
click_in "$second" 231 90;  expect_pages 2 3
click_in 0 231 90;       expect_pages 3 3
app_report
first_comp=$(app_value kickThreshold)
IFS=, read -r kx ky kw kh <<<"$(awk -F'|' '$1 == "Slider" && $2 == "comp" && $4 == 1 { print $5; exit }' "$OUT/widgets.txt")"
click_in "$second" $((kx + kw / 2)) $((ky + kh - 10))
e2e_type "-12.5"
e2e_key Return
soon value_is kickThreshold2 "-12.500"
e2e_expect "second window's Comp" "$(app_value kickThreshold2)" "-12.500"
e2e_expect "first window's Comp" "$(app_value kickThreshold)" "$first_comp"
# Down: the value falls, from where a stray drag of the first window's knob
# (at the top of its range) would show too.
e2e_drag $((second + kx + kw / 2)) $((ky + kh / 2 - 10)) $((second + kx + kw / 2)) $((ky + kh / 2 + 50))
app_report
awk -v v="$(app_value kickThreshold2)" 'BEGIN { exit !(v != "" && v + 0 < -12.5) }' \
    && e2e_log "ok   the drag turned the second window's Comp down ($(app_value kickThreshold2))" \
    || e2e_fail "the drag left the second window's Comp at $(app_value kickThreshold2)"
e2e_expect "first window's Comp" "$(app_value kickThreshold)" "$first_comp"

e2e_step "two instances: a value box open in one window, a click in the other acts there"
# The box takes its text and closes, as with a click elsewhere in its own
# window; typed into or not.
click_in 0 53 37;           expect_pages 2 3
click_in 0 231 90;          expect_pages 3 3
for typed in "-20" ""; do
    if [ -n "$typed" ]; then e2e_log "-- typed $typed"; expected="$typed.000"; else e2e_log "-- nothing typed"; expected=$(app_value kickThreshold); fi
    click_in 0 $((kx + kw / 2)) $((ky + kh - 10))
    soon value_is valueBoxOpen 1
    [ -n "$typed" ] && e2e_type "$typed"
    click_in "$second" 53 37; expect_pages 3 2
    soon value_is valueBoxOpen 0
    e2e_expect "value boxes open in the first and second window" "$(app_value valueBoxOpen) $(app_value valueBoxOpen2)" "0 0"
    e2e_expect "first window's Comp" "$(app_value kickThreshold)" "$expected"
    click_in "$second" 231 90; expect_pages 3 3
done

e2e_step "two instances, both guarded: a double click on one badge goes to its song page once"
click_in 0 53 37;        expect_pages 2 3
click_in "$second" 53 37;   expect_pages 2 2
for badge_of in 0 "$second"; do
    e2e_double_click $((badge_of + 86)) 398
    if [ "$badge_of" -eq 0 ]; then expect_pages 1 2; else expect_pages 2 1; fi
    if [ "$badge_of" -eq 0 ]; then
        # Both guarded again: the first window's page changed last.
        click_in "$second" 86 398; expect_pages 1 1
        click_in "$second" 380 408; expect_pages 1 2
        click_in 0 380 408;        expect_pages 2 2
    fi
done

e2e_step "two instances: a solo and an equaliser drag on the master page act in their own window"
click_in "$second" 380 408; expect_pages 2 2
click_in "$second" 659 328; expect_pages 2 3
click_in 0 659 328;         expect_pages 3 3
soon value_is windowSize2 680x590
e2e_expect "window sizes" "$(app_value windowSize) $(app_value windowSize2)" "680x590 680x590"
first_solo=$(app_value masterSoloBand)
first_gain=$(app_value masterEqGain1)
click_in "$second" 262 433
soon value_is masterSoloBand2 1
e2e_expect "second window's solo band" "$(app_value masterSoloBand2)" 1
e2e_drag $((second + 521)) 517 $((second + 455)) 496
soon value_near masterEqGain1_2 1.537 0.01
e2e_expect_near "second window's point 2 gain" "$(app_value masterEqGain1_2)" 1.537 0.01
e2e_expect "first window's solo band" "$(app_value masterSoloBand)" "$first_solo"
e2e_expect "first window's point 2 gain" "$(app_value masterEqGain1)" "$first_gain"
click_in 0 262 433
soon value_is masterSoloBand 1
e2e_expect "solo bands of the first and second window" "$(app_value masterSoloBand) $(app_value masterSoloBand2)" "1 1"
app_quit

e2e_step "with no room for the last-song file the song still applies"
fresh_home home-unwritable
mkdir -p "$HOME/.config"
: >"$HOME/.config/Brevant"
app_start
expect_page 760x470
app_report
click_widget TextEditor 120 519 130
e2e_type "97,5"
e2e_key Return
expect_page 760x612
app_report
expect_song 97.5 440 9 0
[ -f "$HOME/.config/Brevant" ] && [ ! -s "$HOME/.config/Brevant" ] && e2e_log "ok   nothing was written" \
    || e2e_fail "something was written where the folder should be"
app_quit

e2e_step "dragging the corner scales the editor and remembers the scale"
fresh_home home-scale
app_start
expect_page 760x470
# The corner resizer covers the bottom-right 18 x 18 pixels; half as large
# again is 1140 x 705.
e2e_drag 752 462 1132 697 10
expect_page 1140x705
# Stored once the resize has settled.
e2e_wait_for "ui_scale.txt to hold 1.500" -- scale_file_is " 1 . 5 0 0"
e2e_expect "ui_scale.txt" "$(od -An -c "$HOME/.config/Brevant/ui_scale.txt" | tr -s ' ')" " 1 . 5 0 0"
shot song-page-scaled
app_reopen
expect_page 1140x705

e2e_step "no corner drag takes the window past the display"
# The track page (760 x 612) on the 1920 x 1080 screen: the fit an editor
# opens with, min (1824 / 760, 972 / 612) = 1.588, is as far as it goes.
click_middle_of TextEditor 120
e2e_type "97"
e2e_key Return
expect_page 1140x918
e2e_drag 1132 910 1910 1075 10
e2e_wait_size "$WINDOW" 1207x972
e2e_wait_for "ui_scale.txt to hold 1.588" -- scale_file_is " 1 . 5 8 8"
e2e_expect "ui_scale.txt" "$(od -An -c "$(scale_file)" | tr -s ' ')" " 1 . 5 8 8"

e2e_step "the user resizes the host's window right after a page change: stored"
# A host that grants every size and never sizes the editor back: once the
# short time after a request in which any size is the host's has passed, a
# resize of its window to a size the host would not answer with is the
# user's. Kick at 1.588 is 1032 x 413; the user makes the window 975 x 390
# (1.5).
e2e_click 367 143
expect_page 1032x413
soon value_is answerTime 0
xdotool windowsize "$WINDOW" 975 390
e2e_wait_size "$WINDOW" 975x390
soon value_is scale 1.500
e2e_wait_for "ui_scale.txt to hold 1.500" -- scale_file_is " 1 . 5 0 0"
e2e_expect "ui_scale.txt" "$(od -An -c "$(scale_file)" | tr -s ' ')" " 1 . 5 0 0"
app_reopen
expect_page 975x390

e2e_step "the user puts the host's window back to the size the editor asked for: stored"
# The reopened editor asked for 975 x 390. The user enlarges the window to
# 1032 x 413 (1032 / 650 = 1.588), then puts it back: both are the user's,
# and the track page then asks for its size at 1.5, 1140 x 918.
soon value_is answerTime 0
xdotool windowsize "$WINDOW" 1032 413
e2e_wait_size "$WINDOW" 1032x413
e2e_wait_for "ui_scale.txt to hold 1.588" -- scale_file_is " 1 . 5 8 8"
xdotool windowsize "$WINDOW" 975 390
e2e_wait_size "$WINDOW" 975x390
soon value_is scale 1.500
e2e_wait_for "ui_scale.txt to hold 1.500" -- scale_file_is " 1 . 5 0 0"
e2e_expect "ui_scale.txt" "$(od -An -c "$(scale_file)" | tr -s ' ')" " 1 . 5 0 0"
click_middle_of Button "< Back"
expect_page 1140x918
app_quit

e2e_step "a host that keeps its window shows every page whole and leaves the scale alone"
# The host only grows its window, and sizes the editor back to it through
# the editor's constrainer (as LV2 hosts do) a moment after each request.
fresh_home home-keeps-size
export BREVANT_TEST_HOST=keeps-size
app_start
expect_page_at 760x470 "0,0,760,470"
click_widget TextEditor 120 519 130
e2e_type "97"
e2e_key Return
expect_page_at 760x612 "0,0,760,612"
e2e_click 231 90
# Kick's 650 x 260 page, whole and at the user's scale, in the middle of the
# host's 760 x 612 window.
expect_page_at 760x612 "55,176,650,260"
app_report
expect_selection 1 6 -1 Kick
shot host-keeps-size-kick
click_middle_of Button "< Back"
expect_page_at 760x612 "0,0,760,612"
# The song page, 760 x 470, in the middle of the window's height.
e2e_click 86 398
expect_page_at 760x612 "0,71,760,470"
shot host-keeps-size-song-page
# Typing and Return work on the moved page too.
click_middle_of TextEditor 97
e2e_key ctrl+a
e2e_type "101"
e2e_key Return
expect_page_at 760x612 "0,0,760,612"
app_report
expect_song 101.0 440 9 0
[ -e "$HOME/.config/Brevant/ui_scale.txt" ] && e2e_fail "ui_scale.txt was written: $(cat "$HOME/.config/Brevant/ui_scale.txt")" \
    || e2e_log "ok   ui_scale.txt was not written"

e2e_step "a small corner drag in a window wider than the page scales the page by as much"
# The Vocal page widens the host's window to 1130, and the track page is
# shown at 1.0 in the middle of it.
e2e_click 231 518
expect_page_at 1130x612 "0,176,1130,260"
click_middle_of Button "< Back"
expect_page_at 1130x612 "185,0,760,612"
# The window's corner by +20, +16: the page grows by as much, 780 / 760.
e2e_drag 1124 606 1144 622 4
e2e_wait_size "$WINDOW" 1150x628
e2e_wait_for "ui_scale.txt to be written" -- test -s "$(scale_file)"
scale_file_within 1.0 1.06 && e2e_log "ok   ui_scale.txt holds $(cat "$(scale_file)")" \
    || e2e_fail "ui_scale.txt holds '$(cat "$(scale_file)" 2>/dev/null)', not 1.0 .. 1.06"
# 612 x 780 / 760 = 628.1: the page's last row of pixels is partly covered.
page_is_185_0_780_628() { [[ "$(app_value pageBounds)" =~ ^185,0,780,62[89]$ ]]; }
soon page_is_185_0_780_628
page_is_185_0_780_628 && e2e_log "ok   the page is at 185,0, 780 wide" || e2e_fail "page in the window: $(app_value pageBounds)"

e2e_step "an inward corner drag in a host that keeps its window makes the page smaller"
# The corner by -200, -150 from the page of 780 x 628.1: its corner follows
# the pointer, the side that shrinks the less deciding: 478.1 / 612 = 0.781,
# a page of 593.7 x 478.1. The host keeps its 1150 x 628 window, and the page
# shows in the middle of it: (1150 - 593.7) / 2 = 278, (628 - 478.1) / 2 = 75.
# (The press is a pixel away from where the last drag let go: a pointer
# move to where the pointer already is waits for a move that never comes.)
e2e_drag 1145 623 945 473 8
e2e_wait_size "$WINDOW" 1150x628
page_is_smaller_and_centred() { [[ "$(app_value pageBounds)" =~ ^27[789],7[456],59[345],47[789]$ ]]; }
soon page_is_smaller_and_centred
page_is_smaller_and_centred && e2e_log "ok   the page is $(app_value pageBounds) in the kept window" \
    || e2e_fail "page in the window: $(app_value pageBounds), not about 278,75,594,478"
e2e_wait_for "ui_scale.txt to hold 0.781" -- scale_file_is " 0 . 7 8 1"
e2e_expect "ui_scale.txt" "$(od -An -c "$(scale_file)" | tr -s ' ')" " 0 . 7 8 1"
shot host-keeps-size-smaller
app_quit
unset BREVANT_TEST_HOST

e2e_step "a host that answers a pixel off, late, after a double click on a shape: the scale file stays as it was"
fresh_home home-off-by-one
mkdir -p "$HOME/.config/Brevant"
printf '1.000' >"$(scale_file)"
touch -d '2020-01-01 00:00:00' "$(scale_file)"
scale_mtime=$(stat -c %.9Y "$(scale_file)")
export BREVANT_TEST_HOST=late-off-by-one
app_start
expect_page 760x470
click_widget TextEditor 120 519 130
e2e_type "97"
e2e_key Return
e2e_wait_size "$WINDOW" 761x612
pointer_to_corner
e2e_double_click 231 90
e2e_wait_size "$WINDOW" 651x260
app_report
expect_selection 1 6 -1 Kick
e2e_expect "scale" "$(app_value scale)" 1.000
e2e_expect "ui_scale.txt" "$(cat "$(scale_file)")" 1.000
e2e_expect "ui_scale.txt's time" "$(stat -c %.9Y "$(scale_file)")" "$scale_mtime"
app_quit
unset BREVANT_TEST_HOST

# ---------------------------------------------------------------------------
# The editor closed in the middle of a knob drag, in a fresh process and HOME:
# the button is let go where no window of the app is (the window that took
# the press is gone), and the new editor must take a hover as a hover and a
# quick click as a click.

e2e_step "the editor closed in the middle of a knob drag leaves no press behind"
fresh_home home-held-close
app_start
expect_page 760x470
click_widget TextEditor 120 519 130
e2e_type "97"
e2e_key Return
expect_page 760x612
e2e_click 231 90
expect_page 650x260
app_report
expect_selection 1 6 -1 Kick
comp_value() { awk -F'|' '$1 == "Slider" && $2 == "comp" && $4 == 1 { print $3; exit }' "$OUT/widgets.txt"; }
IFS=, read -r x y w h <<<"$(awk -F'|' '$1 == "Slider" && $2 == "comp" && $4 == 1 { print $5; exit }' "$OUT/widgets.txt")"
comp_x=$((x + w / 2))
comp_y=$((y + h / 2 - 10))
comp_before=$(comp_value)
comp_turned() { app_report; [ "$(comp_value)" != "$comp_before" ]; }

# A press on the knob and a drag down a little (the knob turns down); the
# button stays down.
press_and_turn_comp()
{
    xdotool mousemove --sync "$comp_x" "$comp_y"
    sleep 0.08
    xdotool mousedown 1
    for i in 1 2 3; do
        xdotool mousemove --sync "$comp_x" $((comp_y + 4 * i))
        sleep 0.03
    done
    e2e_wait_for "the drag to turn the knob" -- comp_turned || e2e_fail "the drag did not turn the knob"
}

# Then, still held, out of the window (the drag goes on there) to a spot
# where no window will be.
press_and_turn_comp
xdotool mousemove --sync $((comp_x + 280)) $((comp_y + 300))

old_window=$WINDOW
kill -USR2 "$APP_PID" || e2e_die "the app is gone"
e2e_wait_for "the editor's window to close" -- window_gone "$old_window" || e2e_die "the editor's window did not close"
WINDOW=$(e2e_wait_window "$WINDOW_NAME") || e2e_die "the editor's window did not reopen"
e2e_wait_size "$WINDOW" 650x260
xdotool mouseup 1
e2e_reset_input_counts
app_report
comp_held=$(comp_value)
e2e_log "comp knob at $comp_held when the editor opened again"

# A plain hover: the window sees the pointer over the knob, which stays.
hover_seen() { input_handled "$comp_x,$comp_y"; }
xdotool mousemove --sync $((comp_x + 6)) $((comp_y - 4))
sleep 0.03
xdotool mousemove --sync "$comp_x" "$comp_y"
if e2e_wait_for "the window to see the hover" -- hover_seen; then
    e2e_log "ok   the hover reached the reopened editor"
else
    e2e_fail "the hover over the reopened editor reached nothing"
fi
app_report
e2e_expect "comp knob after a hover" "$(comp_value)" "$comp_held"

# A quick click on "< Back" shows the track page.
expect_widget_at Button "< Back" 53 37
E2E_AFTER_INPUT= e2e_click 53 37
expect_page 760x612 && e2e_log "ok   the quick click went back"
app_report
expect_selection 1 6 -1 Kick

# As a host that only hides its plug-in window on closing: the editor lives
# on, the window system takes the pointer away from the hidden window, the
# button is let go where no window is, and the window shows again; or the
# window shows again first, with the button still down, and the button is let
# go outside it. The next single click acts.
window_file_taken() { [ ! -e "$OUT/window" ]; }
order_window() { printf '%s' "$1" >"$OUT/window.new"; mv "$OUT/window.new" "$OUT/window"; e2e_wait_for "the app to $1 its window" -- window_file_taken; }
window_hidden() { ! xdotool search --onlyvisible --name "^${WINDOW_NAME}\$" >/dev/null 2>&1; }
press_over() { app_report; [ "$(app_value mouseReleases)" -ge "$(app_value mousePresses)" ]; }
for shown_before_release in 0 1; do
    if [ "$shown_before_release" -eq 0 ]; then
        e2e_step "the window hidden in the middle of a knob drag leaves no press behind"
    else
        e2e_step "the window hidden and shown again in the middle of a knob drag, the button let go outside it"
    fi
    e2e_click 231 90
    expect_page 650x260
    app_report
    comp_before=$(comp_value)
    press_and_turn_comp
    order_window hide
    e2e_wait_for "the window to be hidden" -- window_hidden || e2e_fail "the window stayed on the screen"
    if [ "$shown_before_release" -eq 1 ]; then
        order_window show
        WINDOW=$(e2e_wait_window "$WINDOW_NAME") || e2e_die "the editor's window did not show again"
    fi
    xdotool mousemove --sync $((comp_x + 280)) $((comp_y + 300))
    xdotool mouseup 1
    e2e_wait_for "the press to end" -- press_over || e2e_fail "the press outlived the button"
    if [ "$shown_before_release" -eq 0 ]; then
        order_window show
        WINDOW=$(e2e_wait_window "$WINDOW_NAME") || e2e_die "the editor's window did not show again"
    fi
    e2e_reset_input_counts
    rebase_input_counts
    app_report
    comp_held=$(comp_value)
    xdotool mousemove --sync $((comp_x + 6)) $((comp_y - 4))
    sleep 0.03
    xdotool mousemove --sync "$comp_x" "$comp_y"
    e2e_wait_for "the window to see the hover" -- hover_seen || e2e_fail "the hover over the shown window reached nothing"
    app_report
    e2e_expect "comp knob after a hover" "$(comp_value)" "$comp_held"
    E2E_AFTER_INPUT= e2e_click 53 37
    expect_page 760x612 && e2e_log "ok   the quick click went back"
done
app_quit

e2e_log "done: $E2E_FAILURES failed check(s)"
[ "$E2E_FAILURES" -eq 0 ]
