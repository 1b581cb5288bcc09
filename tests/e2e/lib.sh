# SPDX-License-Identifier: GPL-3.0-or-later
# Shared helpers for the end-to-end tests: a private X server, the real
# program, xdotool for the mouse and keyboard, ImageMagick for screenshots.
# Sourced by each test script; every function fails the test on a timeout.
set -euo pipefail
source "$E2E_DIR/../../scripts/windows.sh"

E2E_TMP="$(mktemp -d /tmp/quobelin-e2e.XXXXXX)"
E2E_XVFB_PID=""
E2E_APP_PID=""
E2E_SCREEN_W=1024
E2E_SCREEN_H=768

e2e_cleanup() {
    [ -n "$E2E_APP_PID" ] && kill "$E2E_APP_PID" 2>/dev/null || true
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ -n "${E2E_KEEP:-}" ]; then echo "kept $E2E_TMP"; else rm -rf "$E2E_TMP"; fi
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

check() { # check <description> <command...>
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# Starts Xvfb on a display it picks itself (with E2E_XVFB_ARGS added to its
# options) (-displayfd: no check-then-start
# race between tests running side by side) and exports DISPLAY. -noreset:
# an X server resets when its last client leaves, and a client connecting
# meanwhile is turned away; the tests' own short-lived clients (xdotool,
# import) would race the program's first connection.
e2e_start_xvfb() {
    local fifo="$E2E_TMP/displayfd" n=""
    mkfifo "$fifo"
    # shellcheck disable=SC2086 # E2E_XVFB_ARGS: the server's own options, split
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN_W}x${E2E_SCREEN_H}x24" -nolisten tcp -noreset ${E2E_XVFB_ARGS:-} \
        3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    read -r -t 20 n <"$fifo" || true
    rm -f "$fifo"
    [ -n "$n" ] || fail "no X server could be started ($(tail -1 "$E2E_TMP/xvfb.log"))"
    export DISPLAY=":$n"
}

# Replaces the desktop's opener with one that writes down each address it
# is given, a line each, in $E2E_OPENED; the desktop's own settings that
# would pick another opener are dropped.
e2e_record_opener() {
    export E2E_OPENED="$E2E_TMP/opened"
    mkdir -p "$E2E_TMP/bin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$E2E_OPENED" >"$E2E_TMP/bin/xdg-open"
    chmod +x "$E2E_TMP/bin/xdg-open"
    export PATH="$E2E_TMP/bin:$PATH"
    unset BROWSER DEFAULT_BROWSER XDG_CURRENT_DESKTOP KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID DESKTOP_SESSION
}

# Polls the command every tenth of a second until it succeeds. After
# E2E_WAIT seconds (20 unless set: the machine may be busy with other
# builds) the test fails, naming what it waited for.
e2e_wait_until() { # description command...
    local what="$1" limit="${E2E_WAIT:-20}"; shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${limit} s for: $what"
        sleep 0.1
    done
}

# Starts the program (path in $QUOBELIN), waits for its main window and for
# the pie its first activation computed.
e2e_start_app() { # [arguments...]
    "$QUOBELIN" "$@" >"$E2E_TMP/app.log" 2>&1 &
    E2E_APP_PID=$!
    e2e_wait_until "the main window shown" e2e_main_window_shown
    e2e_wait_painted "$E2E_WINDOW"
}

# Sets E2E_WINDOW once the main window is shown; fails at once, with what
# it printed, when the program has ended or the X server has gone.
e2e_main_window_shown() {
    E2E_WINDOW="$(quobelin_windows main "$E2E_APP_PID" | head -1)"
    [ -n "$E2E_WINDOW" ] && return 0
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || fail "the X server $DISPLAY has gone ($(tail -1 "$E2E_TMP/xvfb.log"))"
    kill -0 "$E2E_APP_PID" 2>/dev/null || fail "the program ended: $(tr '\n' ' ' <"$E2E_TMP/app.log")"
    return 1
}

# Stops the program started by e2e_start_app.
e2e_stop_app() {
    kill "$E2E_APP_PID" 2>/dev/null || true
    wait "$E2E_APP_PID" 2>/dev/null || true
    E2E_APP_PID=""
}

# Waits until the window shows the start-up pie: its orange fat slice in
# the window's own pixels.
e2e_wait_painted() { # window
    e2e_wait_until "the pie painted in window $1" e2e_window_pixel_is "$1" 492 228 255,128,0
}

e2e_window_pixel_is() { # window x y r,g,b
    import -window "$1" "$E2E_TMP/window.png" 2>/dev/null &&
        [ "$(e2e_pixel "$E2E_TMP/window.png" "$2" "$3")" = "$4" ]
}

# Prints the id of a visible window of the program, waiting for it: the main
# window ("main"), an error box ("error") or the window whose name starts
# with the text; with a process id, that process' window only.
e2e_wait_window() { # main|error|name-prefix [pid]
    local found=""
    first_window() { found="$(quobelin_windows "$@" | head -1)"; [ -n "$found" ]; }
    e2e_wait_until "a window '$1' shown" first_window "$@"
    echo "$found"
}

# Waits until no such window is visible.
e2e_wait_no_window() { # main|error|name-prefix [pid]
    e2e_wait_until "no window '$1' shown" e2e_no_window "$@"
}

e2e_has_window() { [ -n "$(quobelin_windows "$@")" ]; }
e2e_no_window() { [ -z "$(quobelin_windows "$@")" ]; }

# Window geometry as "x y width height".
e2e_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# Mouse actions at coordinates relative to a window. They return at once:
# the X server hands the program its input in order, so a following action
# needs no pause, and a check waits for what it looks at.
e2e_click() { # window x y [button]
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
}

# Clicks until a window of that name shows. The program drops input while
# it finishes a print (under the busy pointer), as a user would see: a click
# that came too soon is given again, every two seconds. Once the window is
# up, a further click on the window beneath it goes nowhere.
e2e_click_for_window() { # window x y name
    local found="" deadline=$((SECONDS + ${E2E_WAIT:-20}))
    while :; do
        e2e_click "$1" "$2" "$3"
        local until=$((SECONDS + 2))
        while [ "$SECONDS" -lt "$until" ]; do
            found="$(quobelin_windows "$4" | head -1)"
            [ -n "$found" ] && { echo "$found"; return; }
            sleep 0.1
        done
        [ "$SECONDS" -lt "$deadline" ] || fail "clicked for ${E2E_WAIT:-20} s, no window '$4' shown"
    done
}

e2e_move() { # window x y
    xdotool mousemove --window "$1" "$2" "$3"
}

# Gives the window the keyboard focus and waits until it holds it.
e2e_focus() {
    xdotool windowfocus "$1" 2>/dev/null || true
    e2e_wait_until "the keyboard focus on window $1" e2e_has_focus "$1"
}

e2e_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Keys go through the X test extension to the window holding the focus,
# after giving it to the named window: what a user's keyboard does.
e2e_key() { # window keys...
    local w="$1"; shift
    e2e_focus "$w"
    xdotool key --delay 50 "$@"
}

e2e_type() { # window text
    e2e_focus "$1"
    xdotool type --delay 50 "$2"
}

# Puts text into an X selection (primary or clipboard) and waits until the
# selection serves it. The xclip serving it ends when another client takes
# the selection, or with the X server.
e2e_offer() { # selection text
    printf '%s' "$2" | xclip -selection "$1" -i
    e2e_wait_until "the $1 selection holding '$2'" e2e_selection_is "$1" "$2"
}

e2e_selection_is() { # selection text
    [ "$(xclip -o -selection "$1" 2>/dev/null || true)" = "$2" ]
}

# True once the field holding the keyboard focus, selected whole from the
# keyboard, reads the text: the selection becomes the X primary selection.
e2e_field_reads() { # text
    local sentinel="(nothing selected)" got="" i
    e2e_offer primary "$sentinel"
    xdotool key Home shift+End
    for i in $(seq 1 50); do
        got="$(xclip -o -selection primary 2>/dev/null || true)"
        [ "$got" != "$sentinel" ] && break
        sleep 0.05
    done
    [ "$got" = "$1" ]
}

# Gives the window the keyboard focus and waits until its focused field
# reads the text.
e2e_expect_text() { # window description text
    e2e_focus "$1"
    e2e_wait_until "$2 ('$3')" e2e_field_reads "$3"
    echo "ok: $2"
}

# Prints the id of the window under a point of the screen (the root window
# where the program's outline leaves a hole). One xdotool run: the pointer
# has moved when its place is read.
e2e_window_under() { # screen x y
    local WINDOW X Y SCREEN
    eval "$(xdotool mousemove "$1" "$2" getmouselocation --shell)"
    echo "$WINDOW"
}

# Writes a PNG of the whole screen.
e2e_screenshot() { import -window root "$1"; }

# Prints "r,g,b" of a pixel of a PNG.
e2e_pixel() { # file x y
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Prints a signature of the pixels of a rectangle of the screen as it is now.
e2e_region() { # x y width height
    import -window root "$E2E_TMP/region.png" &&
        convert "$E2E_TMP/region.png" -crop "${3}x${4}+${1}+${2}" +repage -format '%#' info:
}

e2e_region_differs() { # signature x y width height
    [ "$(e2e_region "$2" "$3" "$4" "$5")" != "$1" ]
}

e2e_region_is() { # signature x y width height
    [ "$(e2e_region "$2" "$3" "$4" "$5")" = "$1" ]
}

# Runs the command, then waits until the rectangle of the screen looks
# different from before it: the command's effect is on screen.
e2e_changes() { # description x y width height command...
    local what="$1" rect=("$2" "$3" "$4" "$5") before
    shift 5
    before="$(e2e_region "${rect[@]}")"
    "$@"
    e2e_wait_until "$what" e2e_region_differs "$before" "${rect[@]}"
}

# The program is still running.
e2e_app_alive() { kill -0 "$E2E_APP_PID" 2>/dev/null; }

# Waits until the About box (the window) is painted: two shots of it alike
# but for its fading line, both showing the box's own brown edge on either
# side (a box not painted yet shows what lies beneath, alike from one shot
# to the next on a slow start). The last shot is left in the file.
E2E_ABOUT_SHOT=""
e2e_about_settled() { # window file
    import -window "$1" "$2" 2>/dev/null || return 1
    [ "$(e2e_pixel "$2" 10 120)" = 50,24,11 ] && [ "$(e2e_pixel "$2" 390 120)" = 48,25,9 ] || return 1
    local now
    now="$(convert "$2" -fill black -draw "rectangle 8,152 384,176" rgb:- | md5sum)"
    [ "$now" = "$E2E_ABOUT_SHOT" ] && return 0
    E2E_ABOUT_SHOT="$now"
    return 1
}
e2e_wait_about_painted() { # window file
    E2E_ABOUT_SHOT=""
    e2e_wait_until "the About box painted" e2e_about_settled "$1" "$2"
}

# Waits until a screenshot shows the window as it must be, as
# window_on_desktop ($WINDOW_ON_DESKTOP) checks it: inside its outline the
# picture the same window gives on X11, outside it what lay beneath. The
# screenshot goes to $E2E_TMP/screen.png, taken by the command E2E_SHOT
# names (e2e_screenshot unless set); E2E_BENEATH_WITHIN holds options of
# window_on_desktop; E2E_RESULT what it printed last ("window at x,y: ...").
E2E_RESULT=""
e2e_window_right() { # x11-shot beneath outline [ignored...]
    e2e_app_alive || fail "the program ended: $(tail -5 "$E2E_TMP/app.log")"
    "${E2E_SHOT:-e2e_screenshot}" "$E2E_TMP/screen.png" 2>/dev/null || return 1
    # shellcheck disable=SC2086 # the options, split
    E2E_RESULT="$("$WINDOW_ON_DESKTOP" ${E2E_BENEATH_WITHIN:-} "$E2E_TMP/screen.png" "$@")" && return 0
    return 1
}
e2e_expect_window() { # description x11-shot beneath outline [ignored...]
    local what="$1" deadline=$((SECONDS + ${E2E_WAIT:-20}))
    shift
    until e2e_window_right "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what: ${E2E_RESULT:-no such window on the screen}"
        sleep 0.2
    done
    echo "ok: $what ($E2E_RESULT)"
}

# How many pixels an edge takes along a row: those that differ from the
# row's first pixel (outside the edge) and still differ from the next pixel
# along, that is steps of the ramp from outside to inside. A gradient
# inside changes too slowly to count; a hard edge counts nothing.
e2e_edge_width() { # picture x y length
    convert "$1" -crop "${4}x1+${2}+${3}" +repage -depth 8 txt:- | awk -F'[(),]' '
        function d(a, b) { return a > b ? a - b : b - a }
        function far(i, j) { return d(r[i], r[j]) + d(g[i], g[j]) + d(b[i], b[j]) > 24 }
        NR > 1 { r[n] = $3; g[n] = $4; b[n] = $5; n++ }
        END { w = 0; for (i = 1; i < n - 1; i++) if (far(i, 0) && far(i, i + 1)) w++; print w }'
}

# Waits for the program to end and sets E2E_RC to its exit code. Not in a
# command substitution: only this shell can wait for it.
e2e_wait_exit() {
    e2e_wait_until "the program to end" e2e_app_ended
    E2E_RC=0
    wait "$E2E_APP_PID" || E2E_RC=$?
    E2E_APP_PID=""
}

e2e_app_ended() { ! kill -0 "$E2E_APP_PID" 2>/dev/null; }
