#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The About box in a real X server: its size and place, the cut-away outline,
# the fading line moving, the links (hover look, a left click handed to the
# desktop), and the ways to close it.
source "$E2E_DIR/lib.sh"

# The desktop's opener is replaced by one that writes down what it is given.
e2e_record_opener

# The author's e-mail address the program was built with.
SETTINGS="$(dirname "$QUOBELIN")/../ui/BuildSettings.h"
EMAIL="$(sed -n 's/^#define QUOBELIN_AUTHOR_EMAIL "\(.*\)"$/\1/p' "$SETTINGS")"
[ -n "$EMAIL" ] || fail "no e-mail address in $SETTINGS"

e2e_start_xvfb
e2e_start_app
W="$E2E_WINDOW"

# An empty triceps field: a computation now would show the error box, so
# its absence later shows that closing the box does not recompute.
e2e_click "$W" 200 284
e2e_key "$W" End BackSpace BackSpace

# Opens the box and waits until it is painted: the place of its labels on
# the screen looks different from before.
open_box() {
    local X Y WIDTH HEIGHT
    read -r X Y WIDTH HEIGHT < <(e2e_geometry "$W")
    e2e_changes "the About box painted" $((X + (WIDTH - 402) / 2 + 20)) $((Y + (HEIGHT - 236) / 2 + 86)) 360 60 \
        e2e_click "$W" 526 108
    BOX="$(e2e_wait_window " A propos")"
}

open_box
FIRST_BOX="$BOX"
read -r BX BY BW BH < <(e2e_geometry "$BOX")
check "box is 402 x 236 (${BW}x${BH})" test "$BW" = 402 -a "$BH" = 236
check "box centred at $BX,$BY" test "$BX" = $(( (1024 - 402) / 2 )) -a "$BY" = $(( (768 - 236) / 2 ))
check "two windows shown" test "$(xdotool search --onlyvisible --name '.' | wc -l)" = 2

# The cut strips and corners are not the box's; just inside them is.
for point in "0 118" "2 118" "200 0" "200 1" "4 4" "398 3" "4 232" "399 233"; do
    read -r px py <<<"$point"
    check "$px,$py is outside the box" test "$(e2e_window_under $((BX + px)) $((BY + py)))" != "$BOX"
done
for point in "3 118" "200 2" "20 20" "401 118"; do
    read -r px py <<<"$point"
    check "$px,$py is the box's" test "$(e2e_window_under $((BX + px)) $((BY + py)))" = "$BOX"
done
# A right click in the left strip does not reach the box (checked once the
# fading line has moved on, long after the click).
e2e_click "$BOX" 1 118 3

# The fading line moves (a change of line comes within seconds) while the
# labels above it stay as they are. Regions are compared by the signature of
# their pixels.
LINE="$(e2e_region $((BX + 8)) $((BY + 152)) 377 25)"
LABELS="$(e2e_region $((BX + 20)) $((BY + 86)) 360 60)"
e2e_wait_until "the fading line to change" e2e_region_differs "$LINE" $((BX + 8)) $((BY + 152)) 377 25
check "the labels above the line stay still" test "$(e2e_region $((BX + 20)) $((BY + 86)) 360 60)" = "$LABELS"
check "a right click in the cut strip leaves the box open" e2e_has_window " A propos"

# Hover on the e-mail link: pale yellow (255, 255, 128) and back to white.
link_colours() { # shot -> the link box's colours
    convert "$1" -crop "200x18+$((BX + 133))+$((BY + 176))" +repage -format %c histogram:info:
}
link_shows() { # colour: the link box on the screen now holds it
    e2e_screenshot "$E2E_TMP/link.png" && grep -qF "($1)" <<<"$(link_colours "$E2E_TMP/link.png")"
}
link_lacks() { ! link_shows "$1"; }
e2e_move "$BOX" 233 185
e2e_wait_until "the hovered link to turn pale yellow" link_shows 255,255,128
e2e_move "$BOX" 20 120
e2e_wait_until "the left link to lose its yellow" link_lacks 255,255,128
check "link is white again" link_shows 255,255,255

# A left click on it hands "mailto:" and the address to the desktop; the box
# stays open.
e2e_click "$BOX" 233 185
e2e_wait_until "the desktop's opener to be called" test -s "$E2E_TMP/opened"
check "the mail link opened mailto:$EMAIL" test "$(cat "$E2E_TMP/opened" 2>/dev/null)" = "mailto:$EMAIL"
check "the box stays open after a left click" e2e_has_window " A propos"

# A right click on the fading line closes it; the main window takes the
# focus back and nothing is recomputed (no error box about the empty field).
e2e_click "$BOX" 200 164 3
e2e_wait_no_window " A propos"
e2e_wait_until "the main window to have the focus again" e2e_has_focus "$W"

# Opened again: the same place. The context-menu key closes it too. A
# recomputation on the return would have shown its error box before the
# program took this click.
open_box
check "no recomputation on return" test -z "$(quobelin_windows error)"
check "shown again at the same place" test "$(e2e_geometry "$BOX")" = "$BX $BY $BW $BH"
check "the same window, kept while hidden" test "$BOX" = "$FIRST_BOX"
# Both keyboard ways to a context menu close it.
for key in Menu shift+F10; do
    [ "$key" = Menu ] || open_box
    e2e_key "$BOX" "$key"
    e2e_wait_no_window " A propos"
    echo "ok: $key closes the box"
done
check "program still running" e2e_app_alive
