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

# Starts Xvfb on a display it picks itself (-displayfd: no check-then-start
# race between tests running side by side) and exports DISPLAY.
e2e_start_xvfb() {
    local fifo="$E2E_TMP/displayfd" n=""
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN_W}x${E2E_SCREEN_H}x24" -nolisten tcp \
        3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    read -r -t 20 n <"$fifo" || true
    rm -f "$fifo"
    [ -n "$n" ] || fail "no X server could be started ($(tail -1 "$E2E_TMP/xvfb.log"))"
    export DISPLAY=":$n"
}

# Starts the program (path in $QUOBELIN) and waits for its main window.
e2e_start_app() {
    "$QUOBELIN" >"$E2E_TMP/app.log" 2>&1 &
    E2E_APP_PID=$!
    E2E_WINDOW="$(e2e_wait_window main)"
    # Let the first activation and its paint settle.
    sleep 0.5
}

# Prints the id of a visible window of the program, waiting up to 10 s: the
# main window ("main"), an error box ("error") or the window whose name starts
# with the text.
e2e_wait_window() {
    local name="$1" i id
    for i in $(seq 1 100); do
        id="$(quobelin_windows "$name" | head -1)"
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    fail "no window named '$name' appeared"
}

# Waits until no such window is visible (up to 10 s).
e2e_wait_no_window() {
    local name="$1" i
    for i in $(seq 1 100); do
        [ -z "$(quobelin_windows "$name")" ] && return 0
        sleep 0.1
    done
    fail "window '$name' is still shown"
}

e2e_has_window() { [ -n "$(quobelin_windows "$1")" ]; }

# Window geometry as "x y width height".
e2e_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# Mouse actions at coordinates relative to a window.
e2e_click() { # window x y [button]
    xdotool mousemove --window "$1" "$2" "$3" sleep 0.1 click "${4:-1}"
    sleep 0.3
}

e2e_move() { # window x y
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.3
}

e2e_focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }

# Keys go through the X test extension to the window holding the focus,
# after giving it to the named window: what a user's keyboard does.
e2e_key() { # window keys...
    local w="$1"; shift
    e2e_focus "$w"
    xdotool key --delay 50 "$@"
    sleep 0.3
}

e2e_type() { # window text
    e2e_focus "$1"
    xdotool type --delay 50 "$2"
    sleep 0.3
}

# Prints the id of the window under a point of the screen (the root window
# where the program's outline leaves a hole).
e2e_window_under() { # screen x y
    xdotool mousemove "$1" "$2"
    sleep 0.1
    local WINDOW X Y SCREEN
    eval "$(xdotool getmouselocation --shell)"
    echo "$WINDOW"
}

# Writes a PNG of the whole screen.
e2e_screenshot() { import -window root "$1"; }

# Prints "r,g,b" of a pixel of a PNG.
e2e_pixel() { # file x y
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# The program is still running.
e2e_app_alive() { kill -0 "$E2E_APP_PID" 2>/dev/null; }

# Waits for the program to end (up to 10 s) and sets E2E_RC to its exit
# code. Not in a command substitution: only this shell can wait for it.
e2e_wait_exit() {
    local i
    for i in $(seq 1 100); do
        if ! kill -0 "$E2E_APP_PID" 2>/dev/null; then
            E2E_RC=0
            wait "$E2E_APP_PID" || E2E_RC=$?
            E2E_APP_PID=""
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
}
