#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The entry fields of the real program, by the routes a user takes: every
# way out of an edited date field, refused characters typed over a
# selection, and every route by which text enters a skinfold field or the
# surname.
source "$E2E_DIR/lib.sh"

X_FIELD=200 # the fields' left part, in window coordinates
Y_NOM=160 Y_PRENOM=185 Y_NAISSANCE=210 Y_EXAMEN=235 Y_SEXE=260 Y_EDIT2=284 Y_EDIT5=334

e2e_start_xvfb
e2e_start_app
W="$E2E_WINDOW"
read -r X Y _ _ < <(e2e_geometry "$W")
TODAY="$(date +%d/%m/%Y)"

# Waits for the error box, answers OK and waits for it to go.
expect_refusal() { # description
    local box
    box="$(e2e_wait_window error)"
    echo "ok: $1"
    e2e_key "$box" Return
    e2e_wait_no_window error
}

# After the focus went on, a click on the first name and its text read back
# show that the program handled everything before; no error box came up.
expect_left() { # description
    e2e_click "$W" "$X_FIELD" "$Y_PRENOM"
    e2e_expect_text "$W" "$1: the focus went on" "Rizararu"
    check "$1: no error box" e2e_no_window error
}

leave_by() { # how [y of the field it aims at]
    case "$1" in
    tab) e2e_key "$W" Tab ;;
    shift+tab) e2e_key "$W" shift+Tab ;;
    "click on a field") e2e_click "$W" "$X_FIELD" "$Y_PRENOM" ;;
    "click on the sex box") e2e_click "$W" "$X_FIELD" "$Y_SEXE" ;;
    enter) e2e_key "$W" Return ;;
    # The field's own edit menu opens and is closed: no leave; then Tab.
    "menu key") e2e_key "$W" Menu Escape Tab ;;
    # The press is the leave; the release would paste the primary selection
    # into the field under the pointer.
    "middle click on "*) e2e_offer primary 7x; e2e_click "$W" 240 "$2" 2 ;;
    *) fail "no way out named $1" ;;
    esac
}

# ---- Every way out of an edited date field: refused while the year is
# incomplete, refused again, Escape gives back the text the field had on
# entering, and then the field may be left. A way out by the mouse that aims
# at another field leaves that field as it was (its text read back, and the
# total after "Calculer" the sample's 24).
while IFS='|' read -r name y entry how aimed aimed_text; do
    row="$name, $how"
    e2e_click "$W" "$X_FIELD" "$y"
    e2e_key "$W" ctrl+a
    xdotool type --delay 50 0101
    leave_by "$how" "$aimed"
    expect_refusal "$row: the first leave is refused"
    e2e_expect_text "$W" "$row: the field keeps what was typed" "01/01/____"
    leave_by "$how" "$aimed"
    expect_refusal "$row: a second leave is refused"
    e2e_key "$W" Escape
    e2e_expect_text "$W" "$row: Escape gives back the entry text" "$entry"
    e2e_key "$W" Tab
    expect_left "$row: left after Escape"
    if [ -n "$aimed" ]; then
        e2e_click "$W" "$X_FIELD" "$aimed"
        e2e_expect_text "$W" "$row: the field aimed at is unchanged" "$aimed_text"
        # Edit13, the total, is the tab stop after Edit5.
        e2e_key "$W" F9
        e2e_click "$W" "$X_FIELD" "$Y_EDIT5"
        e2e_key "$W" Tab
        e2e_expect_text "$W" "$row: the total after Calculer" 24
    fi
done <<EOF
EditEXAMEN|$Y_EXAMEN|$TODAY|tab
EditEXAMEN|$Y_EXAMEN|$TODAY|shift+tab
EditEXAMEN|$Y_EXAMEN|$TODAY|click on a field
EditEXAMEN|$Y_EXAMEN|$TODAY|click on the sex box
EditEXAMEN|$Y_EXAMEN|$TODAY|menu key
EditEXAMEN|$Y_EXAMEN|$TODAY|enter
EditEXAMEN|$Y_EXAMEN|$TODAY|middle click on Pli tricipital|$Y_EDIT2|6
EditEXAMEN|$Y_EXAMEN|$TODAY|middle click on Prénom|$Y_PRENOM|Rizararu
EditEXAMEN|$Y_EXAMEN|$TODAY|middle click on Nom|$Y_NOM|VELMONDE
EditNAISSANCE|$Y_NAISSANCE|23/04/1982|tab
EditNAISSANCE|$Y_NAISSANCE|23/04/1982|click on the sex box
EditNAISSANCE|$Y_NAISSANCE|23/04/1982|middle click on Pli tricipital|$Y_EDIT2|6
EOF

# ---- A press held on another field until the error box is up: the box
# takes its release. Once the box is answered and Escape has given the date
# back, a right click on a field, without a move in between, opens its edit
# menu ("Co&ller" pastes into it).
e2e_click "$W" "$X_FIELD" "$Y_PRENOM"
e2e_key "$W" End shift+Home BackSpace
e2e_click "$W" "$X_FIELD" "$Y_NAISSANCE"
e2e_key "$W" ctrl+a
xdotool type --delay 50 0101
xdotool mousemove --window "$W" "$X_FIELD" "$Y_PRENOM" mousedown 1
BOX="$(e2e_wait_window error)"
xdotool mouseup 1
echo "ok: a press held on Prénom: the leave is refused"
e2e_key "$BOX" Return
e2e_wait_no_window error
e2e_key "$W" Escape
e2e_offer clipboard Zoé
xdotool click 3
e2e_key "$W" l
e2e_expect_text "$W" "after a press whose release the box took, a right click opens the edit menu" "Zoé"
e2e_key "$W" End shift+Home BackSpace
xdotool type --delay 50 Rizararu
e2e_expect_text "$W" "Prénom given back" "Rizararu"

# ---- The wheel over the sex box while an edited date field holds the
# focus: the box neither takes the focus nor changes its sex, so no leave is
# tried. Escape then reaching the date field shows the wheel was handled.
e2e_click "$W" "$X_FIELD" "$Y_NAISSANCE"
SEX_BOX=($((X + 152)) $((Y + 250)) 105 21)
SEX_BEFORE="$(e2e_region "${SEX_BOX[@]}")"
e2e_key "$W" ctrl+a
xdotool type --delay 50 0101
xdotool mousemove --window "$W" "$X_FIELD" "$Y_SEXE" click 4 mousemove --window "$W" "$X_FIELD" "$Y_NAISSANCE"
e2e_key "$W" Escape
e2e_expect_text "$W" "the wheel over the sex box: the date field kept the focus" "23/04/1982"
check "the wheel over the sex box: no error box" e2e_no_window error
e2e_wait_until "the sex box as it was" e2e_region_is "$SEX_BEFORE" "${SEX_BOX[@]}"
echo "ok: the wheel over the sex box: the sex unchanged"

# ---- A refused character typed over the whole date changes nothing, its
# selection included: a digit typed next replaces the selection.
while IFS='|' read -r name key; do
    e2e_click "$W" "$X_FIELD" "$Y_NAISSANCE"
    e2e_key "$W" ctrl+a
    xdotool type --delay 50 12345
    e2e_key "$W" ctrl+a "$key"
    e2e_expect_text "$W" "$name over a selection: the date stays" "12/34/5___"
    e2e_key "$W" ctrl+a "$key" 9
    e2e_expect_text "$W" "$name over a selection: the selection stays" "9_/__/____"
    e2e_key "$W" Escape
    e2e_expect_text "$W" "$name: Escape gives back the entry text" "23/04/1982"
    e2e_key "$W" Tab
    expect_left "$name: left after Escape"
done <<EOF
a letter|x
the minus sign|minus
a blank|space
EOF

# ---- Every route by which text enters a skinfold field or the surname.
# Typed characters and the primary selection's middle-button paste pass the
# skinfold fields' digit filter one by one; Ctrl+V types a control character
# the filter drops; the edit menu's "Coller" and Shift+Insert (a key without
# a character) paste unfiltered, within the length limit of 2; a drop from
# another program is refused. The surname turns to capitals whichever way its text comes.
enter_by() { # how y text
    case "$1" in
    typed) e2e_key "$W" End; xdotool type --delay 50 "$3" ;;
    ctrl+v) e2e_offer clipboard "$3"; e2e_key "$W" End ctrl+v ;;
    menu) e2e_offer clipboard "$3"; e2e_click "$W" 230 "$2" 3; e2e_key "$W" l ;; # "Co&ller"
    shift+insert) e2e_offer clipboard "$3"; e2e_key "$W" End shift+Insert ;;
    primary) e2e_offer primary "$3"; e2e_click "$W" 240 "$2" 2 ;;
    drop) # from another program, dragged onto the field at a hand's pace:
        # the drag and drop protocol's messages go back and forth meanwhile
        "$DRAG_TEXT" "$3" >"$E2E_TMP/drop" 2>/dev/null &
        local source=$! step
        e2e_wait_window drag_text >/dev/null
        xdotool mousemove 40 20 mousedown 1 sleep 0.2
        for step in 1 2 3 4 5 6 7 8 9 10; do
            xdotool mousemove $((40 + step * (X + 200 - 40) / 10)) $((20 + step * (Y + $2 - 20) / 10)) sleep 0.1
        done
        for step in 1 2 3; do xdotool mousemove $((X + 200 + step)) $((Y + $2)) sleep 0.1; done
        xdotool mouseup 1
        # The source ends once the program has taken the text or refused it.
        e2e_wait_until "the drop over" bash -c "! kill -0 $source 2>/dev/null"
        wait "$source" || true
        check "the program refused the drop" test "$(cat "$E2E_TMP/drop")" = refused ;;
    *) fail "no route named $1" ;;
    esac
}

while IFS='|' read -r field y start how text expected; do
    row="$field, $how '$text'"
    e2e_click "$W" "$X_FIELD" "$y"
    e2e_key "$W" End shift+Home BackSpace
    [ -z "$start" ] || xdotool type --delay 50 "$start"
    enter_by "$how" "$y" "$text"
    e2e_click "$W" "$X_FIELD" "$y"
    e2e_expect_text "$W" "$row" "$expected"
done <<EOF
Edit2|$Y_EDIT2||typed|1a,5|15
Edit2|$Y_EDIT2|6|ctrl+v|42|6
Edit2|$Y_EDIT2||menu|4z9|4z
Edit2|$Y_EDIT2||shift+insert|x7|x7
Edit2|$Y_EDIT2|6|primary|zz|6
Edit2|$Y_EDIT2|6|primary|7z|67
Edit2|$Y_EDIT2|6|drop|12|6
EditNOM|$Y_NOM||typed|dupont|DUPONT
EditNOM|$Y_NOM||ctrl+v|martin|MARTIN
EditNOM|$Y_NOM||menu|léa|LÉA
EditNOM|$Y_NOM||primary|zoé|ZOÉ
EditNOM|$Y_NOM|dupont|drop|zz|DUPONT
EOF
