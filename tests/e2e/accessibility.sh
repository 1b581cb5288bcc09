#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as assistive technology sees it: a private session bus, the
# accessibility bus on it, the program with its accessibility always on, and
# a Python client (the script named as argument) that reads and drives it
# over AT-SPI. Run under cups.sh: "Imprimer" prints to the private spooler.
#
#   accessibility.sh atspi_flow.py|shortcuts.py
#
# Without a session bus of its own, the script starts itself again under
# dbus-run-session, so nothing of the machine's desktop session is used.
if [ -z "${E2E_PRIVATE_BUS:-}" ]; then
    E2E_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$E2E_DIR/lib.sh"
[ -n "${QUOBELIN_CUPS_CAPTURE:-}" ] || fail "run under cups.sh"

# Debian's python3 carries the pyatspi bindings; one earlier on PATH may not.
PYTHON=/usr/bin/python3
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "pyatspi is not installed (python3-pyatspi)"

SETTINGS="$(dirname "$QUOBELIN")/../ui/BuildSettings.h"
EMAIL="$(sed -n 's/^#define QUOBELIN_AUTHOR_EMAIL "\(.*\)"$/\1/p' "$SETTINGS")"
WEB="$(sed -n 's/^#define QUOBELIN_AUTHOR_WEB "\(.*\)"$/\1/p' "$SETTINGS")"
[ -n "$EMAIL" ] && [ -n "$WEB" ] || fail "no author addresses in $SETTINGS"

# The desktop's opener is replaced by one that writes down what it is given.
e2e_record_opener

e2e_start_xvfb
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
ATSPI_PID=$!
trap 'kill "$ATSPI_PID" 2>/dev/null || true; e2e_cleanup' EXIT

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_start_app
"$PYTHON" "$E2E_DIR/$1" "$QUOBELIN_CUPS_CAPTURE" "$EMAIL" "$WEB"
e2e_wait_exit
check "exit code 0 after Quitter and Oui" test "$E2E_RC" = 0
