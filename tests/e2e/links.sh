#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's e-mail link with nothing on the desktop to open it: the
# error box comes up (naming the address, which the unit tests read), and
# after OK the program goes on.
source "$E2E_DIR/lib.sh"

# No opener anywhere the program looks: an empty PATH for it alone, and no
# browser named in the environment.
mkdir -p "$E2E_TMP/bin"
unset BROWSER DEFAULT_BROWSER XDG_CURRENT_DESKTOP KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID DESKTOP_SESSION

e2e_start_xvfb
SEARCH_PATH="$PATH"
export PATH="$E2E_TMP/bin"
"$QUOBELIN" >"$E2E_TMP/app.log" 2>&1 &
E2E_APP_PID=$!
export PATH="$SEARCH_PATH"
W="$(e2e_wait_window main)"
e2e_wait_painted "$W"

e2e_click "$W" 300 443
BOX="$(e2e_wait_window error)"
e2e_key "$BOX" Return
e2e_wait_no_window error
check "program still running" e2e_app_alive
check "main window still shown" test -n "$(quobelin_windows main)"
