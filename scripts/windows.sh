# SPDX-License-Identifier: GPL-3.0-or-later
# The program's windows on an X display, found with xdotool and xprop.
# Sourced by the end-to-end tests, the screenshots and the benchmarks.
#
# The main window and the error boxes are both named with the application's
# title; the main window alone has the role TForm1 (its form's class).

QUOBELIN_TITLE="QUOBelin ( Version 1.1 )"
QUOBELIN_MAIN_ROLE="TForm1"

quobelin_regex() { printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g'; }

quobelin_role() { # window
    xprop -id "$1" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/^WM_WINDOW_ROLE(STRING) = "\(.*\)"$/\1/p'
}

# Prints the ids of the visible windows that match, one a line: "main" is
# the main window, "error" an error box, anything else the start of a name;
# with a process id, only that process' windows.
quobelin_windows() { # main|error|name-prefix [pid]
    local what="$1" pid="${2:-}" name="$1" id
    case "$what" in main | error) name="$QUOBELIN_TITLE" ;; esac
    for id in $(xdotool search --all --onlyvisible ${pid:+--pid "$pid"} \
        --name "^$(quobelin_regex "$name")" 2>/dev/null || true); do
        case "$what" in
        main) [ "$(quobelin_role "$id")" = "$QUOBELIN_MAIN_ROLE" ] || continue ;;
        error) [ "$(quobelin_role "$id")" != "$QUOBELIN_MAIN_ROLE" ] || continue ;;
        esac
        echo "$id"
    done
}
