#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program against what a desktop can do to it: a second copy
# started beside the first, text pasted through a field's edit menu, and the
# window system's close request while a modal box is up.
source "$E2E_DIR/lib.sh"

SECOND_PID=""
robustness_cleanup() {
    [ -n "$SECOND_PID" ] && kill "$SECOND_PID" 2>/dev/null || true
    e2e_cleanup
}
trap robustness_cleanup EXIT

# The visible main window of one process.
window_of() { e2e_wait_window main "$1"; } # pid

error_box_of() { # pid: the error display's box of that process, if shown
    quobelin_windows error "$1" | head -1
}

# How many windows of the process are visible, named or not (a pop-up menu
# has no name).
visible_windows_of() { xdotool search --onlyvisible --pid "$1" --name '' 2>/dev/null | wc -l; }
visible_windows_are() { test "$(visible_windows_of "$1")" = "$2"; } # pid count

wait_pid_exit() { # pid: sets RC
    e2e_wait_until "process $1 to end" bash -c '! kill -0 "$1" 2>/dev/null' _ "$1"
    RC=0
    wait "$1" || RC=$?
}

e2e_start_xvfb

# ---- A second copy beside the first: both run, each on its own.
e2e_start_app
FIRST="$E2E_WINDOW"
"$QUOBELIN" >"$E2E_TMP/second.log" 2>&1 &
SECOND_PID=$!
SECOND="$(window_of "$SECOND_PID")"
# Both lie at the same place; the second on top takes the focus and shows
# its own start-up pie.
e2e_wait_until "the second copy to take the focus" e2e_has_focus "$SECOND"
e2e_wait_painted "$SECOND"
check "two main windows" test "$(quobelin_windows main | wc -l)" = 2
check "the second window is its own" test "$SECOND" != "$FIRST"
check "no error box in either" test -z "$(error_box_of "$E2E_APP_PID")$(error_box_of "$SECOND_PID")"

# An empty triceps field and "Calculer" in the second copy: its error box,
# not the first's. Both windows lie at the same place; the second is on top.
e2e_click "$SECOND" 200 284
e2e_key "$SECOND" End BackSpace BackSpace
e2e_click "$SECOND" 415 108
BOX="$(e2e_wait_window error "$SECOND_PID")"
check "the second copy shows its error" test -n "$BOX"
check "the first copy shows none" test -z "$(error_box_of "$E2E_APP_PID")"
e2e_key "$BOX" Return
e2e_wait_no_window error "$SECOND_PID"

# Closing the second leaves the first running.
"$WM_DELETE" "$SECOND"
wait_pid_exit "$SECOND_PID"
SECOND_PID=""
check "the second copy ended with 0" test "$RC" = 0
check "the first copy still runs" e2e_app_alive
check "its window is still shown" test "$(window_of "$E2E_APP_PID")" = "$FIRST"

# ---- Text pasted into a skinfold field through its edit menu: the key
# filter does not see it, closing the menu computes nothing, and "Calculer"
# then reports the text that is not a number.
W="$FIRST"
e2e_click "$W" 200 185          # the first name field
e2e_key "$W" End
xdotool type --delay 50 "1a"
e2e_key "$W" shift+Left shift+Left ctrl+c
e2e_click "$W" 200 284          # the triceps field
e2e_key "$W" End BackSpace BackSpace
SHOWN="$(visible_windows_of "$E2E_APP_PID")"
e2e_click "$W" 200 284 3        # its edit menu
e2e_wait_until "the edit menu to open" visible_windows_are "$E2E_APP_PID" $((SHOWN + 1))
e2e_key "$W" l                  # "Co&ller", by its mnemonic
e2e_wait_until "the edit menu to close" visible_windows_are "$E2E_APP_PID" "$SHOWN"
# The quit question comes up only once the program has handled all that
# came before: had closing the menu computed, its error box would be up
# and would hold the right click.
e2e_click "$W" 200 450 3
Q="$(e2e_wait_window "Confirmation")"
check "closing the edit menu computes nothing" test -z "$(error_box_of "$E2E_APP_PID")"
e2e_key "$Q" Escape
e2e_wait_no_window "Confirmation"
e2e_click "$W" 415 108
BOX="$(e2e_wait_window error "$E2E_APP_PID")"
check "Calculer reports the pasted text" test -n "$BOX"
e2e_key "$BOX" Return
e2e_wait_no_window error "$E2E_APP_PID"
check "still running after OK" e2e_app_alive

# ---- The window system's close request while a modal box is up ends the
# program with 0: first under the quit question, then under the About box.
e2e_click "$W" 581 108
Q="$(e2e_wait_window "Confirmation")"
check "the quit question is up" test -n "$Q"
"$WM_DELETE" "$W"
e2e_wait_exit
check "closed under the quit question: exit code 0" test "$E2E_RC" = 0

e2e_start_app
W="$E2E_WINDOW"
e2e_click "$W" 526 108
BOX="$(e2e_wait_window " A propos")"
check "the About box is up" test -n "$BOX"
"$WM_DELETE" "$W"
e2e_wait_exit
check "closed under the About box: exit code 0" test "$E2E_RC" = 0
