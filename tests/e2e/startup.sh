#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up under an English locale, the error display after a failed
# computation, and the end through the window system's close request.
source "$E2E_DIR/lib.sh"

e2e_start_xvfb
export LANG=C LC_ALL=C
e2e_start_app
W="$E2E_WINDOW"

# The first activation computes without error even under LANG=C.
check "no error box at start-up" test -z "$(quobelin_windows error)"
# The window system lists the program under the application's title.
for property in WM_NAME _NET_WM_NAME; do
    check "$property is the application's title" \
        test "$(xprop -id "$W" -notype "$property")" = "$property = \"$QUOBELIN_TITLE\""
done
check "only the main window is visible" test "$(xdotool search --onlyvisible --name '.' | wc -l)" = 1
check "the About box is hidden" test -z "$(quobelin_windows " A propos")"

# Empty the triceps field and run "Calculer": the error box appears.
e2e_click "$W" 200 284
e2e_key "$W" End BackSpace BackSpace
e2e_click "$W" 415 108
BOX="$(e2e_wait_window error)"
check "error box shown" test -n "$BOX"
e2e_key "$BOX" Return
e2e_wait_no_window error
check "program still running after OK" e2e_app_alive

# The window system's close request ends the program at once, without the
# quit question (which would keep it running).
"$WM_DELETE" "$W"
e2e_wait_exit
check "exit code 0 after close" test "$E2E_RC" = 0
