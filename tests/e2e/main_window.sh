#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window in a real X server: its size and place, the rounded
# outline, the pie on screen, the quit question both ways.
source "$E2E_DIR/lib.sh"

e2e_start_xvfb
e2e_start_app
W="$E2E_WINDOW"

# The designed 633 x 472 plus the frame strip the creation handler leaves,
# centred on the 1024 x 768 screen.
read -r X Y WIDTH HEIGHT < <(e2e_geometry "$W")
check "window size ${WIDTH}x${HEIGHT}" test "$WIDTH" = 639 -a "$HEIGHT" = 478
check "window centred at $X,$Y" test "$X" = $(( (1024 - 639) / 2 )) -a "$Y" = $(( (768 - 478) / 2 ))

# Points just inside the rounded corners belong to the root window, points
# a little further in to the program's.
for corner in "1 1" "$((WIDTH - 2)) 1" "1 $((HEIGHT - 2))" "$((WIDTH - 2)) $((HEIGHT - 2))"; do
    read -r cx cy <<<"$corner"
    check "corner $cx,$cy is outside the window" test "$(e2e_window_under $((X + cx)) $((Y + cy)))" != "$W"
done
check "a point inside the outline is the window's" test "$(e2e_window_under $((X + 60)) $((Y + 60)))" = "$W"

# The chart shows the start-up pie: orange in the upper right of the pie,
# brown in the lower left.
SHOT="$E2E_TMP/start.png"
e2e_screenshot "$SHOT"
check "orange fat slice on screen" test "$(e2e_pixel "$SHOT" $((X + 492)) $((Y + 228)))" = "255,128,0"
check "brown lean slice on screen" test "$(e2e_pixel "$SHOT" $((X + 386)) $((Y + 292)))" = "128,64,0"
check "chart background white" test "$(e2e_pixel "$SHOT" $((X + 280)) $((Y + 150)))" = "255,255,255"

# The sex box's list drops below it: the examination date above stays in
# view, the list shows where the triceps field was.
ORIGINAL_SKINFOLD="$(e2e_region $((X + 152)) $((Y + 274)) 105 21)"
DATE_SIGNATURE="$(e2e_region $((X + 152)) $((Y + 225)) 105 21)"
e2e_changes "the sex box's list shown below it" $((X + 152)) $((Y + 274)) 105 21 e2e_click "$W" 200 260
check "the examination date stays in view" test "$(e2e_region $((X + 152)) $((Y + 225)) 105 21)" = "$DATE_SIGNATURE"
e2e_key "$W" Escape
e2e_wait_until "the list closed" e2e_region_is "$ORIGINAL_SKINFOLD" $((X + 152)) $((Y + 274)) 105 21

# A question answered "no" gives the main window its focus back, with no
# window manager to do it: a key typed next goes to the field that had the
# focus before.
while IFS='|' read -r question x y button answer; do
    row="$question answered with $answer"
    e2e_click "$W" 200 185                  # the first name field
    e2e_key "$W" End
    e2e_click "$W" "$x" "$y" "$button"
    Q="$(e2e_wait_window "Confirmation")"
    e2e_key "$Q" "$answer"
    e2e_wait_no_window "Confirmation"
    e2e_wait_until "$row: the main window has the focus again" e2e_has_focus "$W"
    xdotool type --delay 50 x
    e2e_expect_text "$W" "$row: the key went to the first name" "Rizararux"
    e2e_key "$W" End BackSpace
done <<EOF
the quit question|581|108|1|Escape
the quit question|581|108|1|alt+n
the quit question, by a right click|200|450|3|Escape
the print question|470|108|1|Escape
the print question|470|108|1|alt+n
EOF

# The keyboard's context-menu keys ask the quit question where a right click
# would: with the focus on no edit field (the off-window button, after the
# last field in tab order); in an edit field they open its own edit menu.
e2e_click "$W" 200 334                      # Edit5, then Edit13, Edit12, Button1
e2e_key "$W" Tab Tab Tab
for key in Menu shift+F10; do
    e2e_key "$W" "$key"
    Q="$(e2e_wait_window "Confirmation")"
    echo "ok: $key asks the quit question"
    e2e_key "$Q" Escape
    e2e_wait_no_window "Confirmation"
done
for key in Menu shift+F10; do
    e2e_offer clipboard z
    e2e_click "$W" 200 185
    e2e_key "$W" End "$key" l                # "Co&ller" in the field's menu
    e2e_expect_text "$W" "$key in a field: its edit menu pasted" "Rizararuz"
    check "$key in a field: no quit question" e2e_no_window "Confirmation"
    e2e_key "$W" End BackSpace
done

# "Quitter", answered with Escape: nothing changes.
e2e_click "$W" 581 108
Q="$(e2e_wait_window "Confirmation")"
e2e_key "$Q" Escape
e2e_wait_no_window "Confirmation"
check "still running after Escape" e2e_app_alive

# A right click on the background asks again; Return answers "&Oui".
e2e_click "$W" 200 450 3
Q="$(e2e_wait_window "Confirmation")"
e2e_key "$Q" Return
e2e_wait_exit
check "exit code 0 after Oui" test "$E2E_RC" = 0
