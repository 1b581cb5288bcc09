#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The About box in a real X server: its size and place, the cut-away outline,
# the fading line moving, the links (hover look, a left click handed to the
# desktop), and the ways to close it.
source "$E2E_DIR/lib.sh"

# The desktop's opener is replaced by one that writes down what it is given.
mkdir -p "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$E2E_TMP/opened"
EOF
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"
unset BROWSER DEFAULT_BROWSER XDG_CURRENT_DESKTOP KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID DESKTOP_SESSION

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

open_box() {
    e2e_click "$W" 526 108
    BOX="$(e2e_wait_window " A propos")"
    sleep 0.3
}

open_box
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
# A right click in the left strip does not reach the box.
e2e_click "$BOX" 1 118 3
check "a right click in the cut strip leaves the box open" e2e_has_window " A propos"

# The fading line moves: among shots half a second apart over three seconds
# (more than one change of line and its hold), its area differs.
for i in 1 2 3 4 5 6 7; do
    e2e_screenshot "$E2E_TMP/shot$i.png"
    convert "$E2E_TMP/shot$i.png" -crop "377x25+$((BX + 8))+$((BY + 152))" +repage "$E2E_TMP/line$i.png"
    sleep 0.5
done
# Compared by the signature of their pixels (the files differ in their dates).
signatures() { for f in "$@"; do identify -format '%#\n' "$f"; done; }
check "the fading line changes" test "$(signatures "$E2E_TMP"/line*.png | sort -u | wc -l)" -ge 2
# The rest of the box stays as it is meanwhile.
convert "$E2E_TMP/shot1.png" -crop "360x60+$((BX + 20))+$((BY + 86))" +repage "$E2E_TMP/still1.png"
convert "$E2E_TMP/shot7.png" -crop "360x60+$((BX + 20))+$((BY + 86))" +repage "$E2E_TMP/still7.png"
check "the labels above the line stay still" test "$(signatures "$E2E_TMP/still1.png")" = "$(signatures "$E2E_TMP/still7.png")"

# Hover on the e-mail link: pale yellow (255, 255, 128) and back to white.
link_colours() { # shot -> the link box's colours
    convert "$1" -crop "200x18+$((BX + 133))+$((BY + 176))" +repage -format %c histogram:info:
}
e2e_move "$BOX" 233 185
e2e_screenshot "$E2E_TMP/hover.png"
check "hovered link is pale yellow" bash -c "grep -q '(255,255,128)' <<<\"\$1\"" _ "$(link_colours "$E2E_TMP/hover.png")"
e2e_move "$BOX" 20 120
e2e_screenshot "$E2E_TMP/left.png"
check "link is no longer yellow" bash -c "! grep -q '(255,255,128)' <<<\"\$1\"" _ "$(link_colours "$E2E_TMP/left.png")"
check "link is white again" bash -c "grep -q '(255,255,255)' <<<\"\$1\"" _ "$(link_colours "$E2E_TMP/left.png")"

# A left click on it hands "mailto:" and the address to the desktop; the box
# stays open.
e2e_click "$BOX" 233 185
for _ in $(seq 1 50); do [ -s "$E2E_TMP/opened" ] && break; sleep 0.1; done
check "the mail link opened mailto:$EMAIL" test "$(cat "$E2E_TMP/opened" 2>/dev/null)" = "mailto:$EMAIL"
check "the box stays open after a left click" e2e_has_window " A propos"

# A right click on the fading line closes it; the main window takes the
# focus back and nothing is recomputed (no error box about the empty field).
e2e_click "$BOX" 200 164 3
e2e_wait_no_window " A propos"
sleep 0.5
check "main window has the focus again" test "$(xdotool getwindowfocus)" = "$W"
check "no recomputation on return" test -z "$(quobelin_windows error)"

# Opened again: the same place. The context-menu key closes it too.
open_box
check "shown again at the same place" test "$(e2e_geometry "$BOX")" = "$BX $BY $BW $BH"
e2e_key "$BOX" Menu
e2e_wait_no_window " A propos"
check "program still running" e2e_app_alive
