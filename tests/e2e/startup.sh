#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up under an English locale, the error display after a failed
# computation, and the end through the window system's close request.
source "$E2E_DIR/lib.sh"

# Without a display the program ends with 1 and names the variable its
# session needs.
for row in "x11 DISPLAY" "wayland WAYLAND_DISPLAY"; do
    read -r session variable <<<"$row"
    rc=0
    out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE="$session" \
        XDG_RUNTIME_DIR="$E2E_TMP" "$QUOBELIN" 2>&1)" || rc=$?
    check "no display in a $session session: exit code 1" test "$rc" = 1
    check "no display in a $session session: the message names $variable" \
        grep -qF "Le programme a besoin d'une session graphique ($variable)." <<<"$out"
done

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
# The class hint docks match to the desktop entry (its StartupWMClass).
ENTRY="$E2E_DIR/../../packaging/org.example.quobelin.desktop"
WM_CLASS_NAME="$(sed -n 's/^StartupWMClass=//p' "$ENTRY")"
check "WM_CLASS is the desktop entry's StartupWMClass" \
    test "$(xprop -id "$W" -notype WM_CLASS)" = "WM_CLASS = \"quobelin\", \"$WM_CLASS_NAME\""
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

# The program reads no command line: Qt's own options change nothing. Each
# row starts it with arguments and compares its window, pixel for pixel,
# and the names the window system sees, with a start without any.
window_look() { # window: the signature of its pixels, its name and class
    import -window "$1" "$E2E_TMP/look.png" &&
        identify -format '%#' "$E2E_TMP/look.png" &&
        xprop -id "$1" -notype WM_NAME _NET_WM_NAME WM_CLASS WM_WINDOW_ROLE
}
e2e_start_app
PLAIN="$(window_look "$E2E_WINDOW")"
e2e_stop_app
while read -r -a arguments; do
    e2e_start_app "${arguments[@]}"
    check "'${arguments[*]}' gives the same window as no argument" \
        test "$(window_look "$E2E_WINDOW")" = "$PLAIN"
    e2e_stop_app
done <<EOF
-reverse
-title Autre
-style fusion
-style windows
-name autre
-platform offscreen
--unknown
EOF
