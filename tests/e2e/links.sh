#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's e-mail link with nothing on the desktop to open it, and
# with an opener that fails: the error box comes up (naming the address,
# which the unit tests read), and after OK the program goes on. An opener
# that succeeds brings up no box.
source "$E2E_DIR/lib.sh"

# No browser named in the environment, no desktop that would pick one, no
# mail program set for the user.
unset BROWSER DEFAULT_BROWSER XDG_CURRENT_DESKTOP KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID DESKTOP_SESSION
export HOME="$E2E_TMP/home"
mkdir -p "$HOME" "$E2E_TMP/none" "$E2E_TMP/bin"

e2e_start_xvfb
SEARCH_PATH="$PATH"

# Starts the program with its own search path.
start_with_path() { # PATH
    export PATH="$1"
    "$QUOBELIN" >"$E2E_TMP/app.log" 2>&1 &
    E2E_APP_PID=$!
    export PATH="$SEARCH_PATH"
    W="$(e2e_wait_window main "$E2E_APP_PID")"
    e2e_wait_painted "$W"
}

# A stand-in for the desktop's opener: writes down its address, then exits
# with the code.
fake_opener() { # exit code
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexit %s\n' "$E2E_TMP/opened" "$1" >"$E2E_TMP/bin/xdg-open"
    chmod +x "$E2E_TMP/bin/xdg-open"
}

# The program has no child left: the opener's end has been handled.
no_child() {
    [ -z "$(cat /proc/"$E2E_APP_PID"/task/*/children 2>/dev/null | tr -d ' ')" ]
}

expect_box() { # description
    local box
    box="$(e2e_wait_window error)"
    echo "ok: $1: an error box"
    e2e_key "$box" Return
    e2e_wait_no_window error
    check "$1: the program still running" e2e_app_alive
    check "$1: the main window still shown" test -n "$(quobelin_windows main)"
}

while IFS='|' read -r what path opener; do
    rm -f "$E2E_TMP/opened"
    [ -z "$opener" ] || fake_opener "$opener"
    start_with_path "$path"
    e2e_click "$W" 300 443
    case "$opener" in
    "") expect_box "$what" ;;
    0)
        e2e_wait_until "$what: the opener given the address" test -s "$E2E_TMP/opened"
        e2e_wait_until "$what: the opener's end handled" no_child
        # The keys reach the main window: no box took them.
        e2e_click "$W" 200 185
        e2e_expect_text "$W" "$what: the window takes the keys" "Rizararu"
        check "$what: no error box" e2e_no_window error ;;
    *)
        e2e_wait_until "$what: the opener given the address" test -s "$E2E_TMP/opened"
        expect_box "$what" ;;
    esac
    e2e_stop_app
done <<EOF
no opener, no browser|$E2E_TMP/none|
xdg-open without a mail program|/usr/bin:/bin|
an opener that fails|$E2E_TMP/bin:/usr/bin:/bin|4
an opener that opens|$E2E_TMP/bin:/usr/bin:/bin|0
EOF
