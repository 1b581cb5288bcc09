#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's drawing paced to a compositing manager that tells when
# it has drawn a frame (_NET_WM_FRAME_DRAWN, as mutter does), against a
# stand-in for its frame clock (frame_clock) on Xvfb, which answers each
# frame a fifth of a second after its end: the window names an extended
# sync counter beside Qt's; keys typed in a burst, each asking for the
# field to be drawn again, start no frame and draw nothing until the last
# frame is answered, and all reach the field; a frame the manager leaves
# unanswered is still drawn (a key typed then shows).
source "$E2E_DIR/lib.sh"

clock_cleanup() {
    [ -n "${CLOCK_PID:-}" ] && kill "$CLOCK_PID" 2>/dev/null || true
    e2e_cleanup
}
trap clock_cleanup EXIT

e2e_start_xvfb
mkfifo "$E2E_TMP/clock-in"
"$FRAME_CLOCK" "QUOBelin" 200 <"$E2E_TMP/clock-in" >"$E2E_TMP/clock.log" 2>&1 &
CLOCK_PID=$!
exec 7>"$E2E_TMP/clock-in"
clock_says() { # extended regular expression
    kill -0 "$CLOCK_PID" 2>/dev/null || fail "frame_clock ended: $(tail -3 "$E2E_TMP/clock.log")"
    grep -Eqx "$1" "$E2E_TMP/clock.log"
}
e2e_wait_until "the frame clock" clock_says ready
frames_ended() { grep -c -Ex 'counter [0-9]*[02468]' "$E2E_TMP/clock.log" || true; }
last_frame_answered() {
    local ended
    ended="$(grep -Ex 'counter [0-9]*[02468]' "$E2E_TMP/clock.log" | tail -1)"
    [ -n "$ended" ] && clock_says "answered ${ended#counter }"
}

e2e_start_app
check "the main window names an extended sync counter beside Qt's" clock_says 'counters 2'

# A burst of keys in the first name.
e2e_click "$E2E_WINDOW" 200 185
e2e_wait_until "the click's frame answered" last_frame_answered
echo judge >&7
xdotool key --delay 0 End a b c d e f
e2e_expect_text "$E2E_WINDOW" "the burst typed in the first name" "Rizararuabcdef"
e2e_wait_until "the burst's frames answered" last_frame_answered
check "no frame started, nothing drawn, before the last frame was answered" \
    bash -c "! grep -E 'unanswered' '$E2E_TMP/clock.log'"

# Frames no longer answered: a key typed still shows, in a frame started
# though the last one was not answered.
echo hold >&7
window_seen() { import -window "$E2E_WINDOW" "$E2E_TMP/seen.png" && convert "$E2E_TMP/seen.png" -format '%#' info:; }
FRAMES="$(frames_ended)"
xdotool key g
one_more_frame() { [ "$(frames_ended)" -gt "$FRAMES" ]; }
e2e_wait_until "the first key's frame ended" one_more_frame
SEEN="$(window_seen)"
xdotool key h
window_changed() { [ "$(window_seen)" != "$SEEN" ]; }
e2e_wait_until "the second key shown, its frame not answered" window_changed
check "a frame started though the last one was not answered" clock_says 'started unanswered [0-9]+'

echo quit >&7
"$WM_DELETE" "$E2E_WINDOW"
e2e_wait_exit
check "exit code 0" test "$E2E_RC" = 0
