#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a blind examiner hears: Debian's screen reader Orca, in French, reads
# the real program while the test types on its keyboard, and every phrase
# Orca speaks is checked. Orca runs on a private session bus with its own
# accessibility bus, speaks to a private speech-dispatcher whose only voice
# writes each utterance to a file, and writes every phrase it speaks as a
# "SPEECH OUTPUT" line of its debug file. Each step waits for its phrase:
# Orca lags behind the keys under load. Orca and the program run as in a
# French session (fr_FR.UTF-8, made here), the program without being told
# to keep its accessibility on: it learns from the bus that a reader runs.
# Run under cups.sh: the boxes that follow "Oui" come from the spooler.
#
#   orca.sh [openbox]   (with "openbox", under that window manager)
if [ -z "${E2E_PRIVATE_BUS:-}" ]; then
    E2E_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$E2E_DIR/lib.sh"
E2E_XVFB_ARGS="-r" # no key repeats: keys are held on purpose below
PYTHON=/usr/bin/python3
command -v orca >/dev/null || fail "Orca is not installed (orca)"
command -v speech-dispatcher >/dev/null || fail "speech-dispatcher is not installed"
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "pyatspi is not installed (python3-pyatspi)"
[ -n "${QUOBELIN_CUPS_CAPTURE:-}" ] || fail "run under cups.sh"
WM="${1:-}"
[ -z "$WM" ] || command -v "$WM" >/dev/null || fail "$WM is not installed"

# A French session: the locale made from the system's sources (locales)
# into a folder of this test, read through LOCPATH.
export LOCPATH="$E2E_TMP/locale"
mkdir -p "$LOCPATH"
localedef -i fr_FR -f UTF-8 "$E2E_TMP/locale/fr_FR.UTF-8" >"$E2E_TMP/localedef.log" 2>&1 ||
    fail "fr_FR.UTF-8 could not be made (locales): $(tail -1 "$E2E_TMP/localedef.log")"
french() { LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 LANGUAGE=fr "$@"; }

# Orca refuses to start beside another Orca of the same user (pgrep -x
# orca): other tests and programs on this machine may run one. This Orca
# lives on its own buses, so the check is answered "none".
mkdir -p "$E2E_TMP/bin" "$E2E_TMP/orca-bin" "$E2E_TMP/speech/modules" "$E2E_TMP/speech/log" "$E2E_TMP/orca"
printf '#!/bin/sh\nexit 1\n' >"$E2E_TMP/orca-bin/pgrep"
chmod +x "$E2E_TMP/orca-bin/pgrep"

# The speech server: no sound card, one generic voice that appends what it
# is given to a file.
SPOKEN="$E2E_TMP/spoken"
cat >"$E2E_TMP/speech/speechd.conf" <<CONF
LogLevel 2
LogDir "$E2E_TMP/speech/log"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "fr"
CONF
cat >"$E2E_TMP/speech/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >>$SPOKEN"
AddVoice "fr" "MALE1" "fr"
GenericLanguage "fr" "fr" "utf-8"
GenericLanguage "en" "en" "utf-8"
CONF

# The desktop's opener is replaced by one that writes down what it is given.
e2e_record_opener

e2e_start_xvfb
WM_PID=""
if [ -n "$WM" ]; then
    "$WM" >"$E2E_TMP/wm.log" 2>&1 &
    WM_PID=$!
    # The manager is there once it owns the screen's selection.
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    e2e_wait_until "$WM managing the screen" wm_running
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
ATSPI_PID=$!
speech-dispatcher -s -t 0 -C "$E2E_TMP/speech" -S "$E2E_TMP/speech.sock" -c unix_socket \
    >"$E2E_TMP/speechd.log" 2>&1 &
SPEECHD_PID=$!
ORCA_PID=""
trap 'kill $ORCA_PID $WM_PID "$SPEECHD_PID" "$ATSPI_PID" 2>/dev/null || true; e2e_cleanup' EXIT

# Orca in French, its settings in a folder of its own.
DEBUG="$E2E_TMP/orca.debug"
SPEECHD_ADDRESS="unix_socket:$E2E_TMP/speech.sock" PATH="$E2E_TMP/orca-bin:$PATH" \
    french "$PYTHON" "$E2E_DIR/orca_run.py" -u "$E2E_TMP/orca" --debug-file="$DEBUG" >"$E2E_TMP/orca.log" 2>&1 &
ORCA_PID=$!

# What Orca said since the last mark, one phrase a line.
MARK=0
spoken() { grep -a "SPEECH OUTPUT: " "$DEBUG" 2>/dev/null | sed -E -e "s/^.*SPEECH OUTPUT: '//" -e "s/' ?\[?\{'established.*$//"; }
said_since_mark() { spoken | tail -n +$((MARK + 1)); }
mark() { MARK="$(spoken | wc -l)"; }
# A failure also tells what Orca had said since the step began, when it
# failed.
fail() {
    echo "FAIL: $*" >&2
    echo "    Orca said since the step began: $(said_since_mark | tr '\n' '|')" >&2
    exit 1
}
orca_alive() { kill -0 "$ORCA_PID" 2>/dev/null || fail "Orca ended: $(tail -3 "$E2E_TMP/orca.log")"; }
heard() { orca_alive; said_since_mark | grep -qiF -- "$1"; }
# Orca read the field named so and then its value whole, as the next
# utterance begins: a value cut short ("VELMOND") does not count.
read_whole() { # field value
    orca_alive
    said_since_mark | awk -v field="$1" -v value="$2" '
        found { exit !(index($0, value) == 1 && substr($0, length(value) + 1) ~ /^($|[ .])/) }
        index($0, field) == 1 && /texte\.?$/ { found = 1 }
        END { if (!found) exit 1 }'
}
# Waits until Orca has said each phrase since the mark (in any order).
expect_heard() { # description phrase...
    local what="$1" phrase; shift
    for phrase in "$@"; do
        E2E_WAIT="${E2E_WAIT:-30}" e2e_wait_until "Orca to say '$phrase' ($what)" heard "$phrase"
    done
    echo "ok: $what"
    echo "    Orca: $(said_since_mark | tr '\n' '|')"
}

# Waits until Orca has read the field and its whole value.
expect_whole() { # description field value
    E2E_WAIT="${E2E_WAIT:-30}" e2e_wait_until "Orca to read '$2' and '$3' whole ($1)" read_whole "$2" "$3"
    echo "ok: $1"
    echo "    Orca: $(said_since_mark | tr '\n' '|')"
}

# Fails when Orca said the phrase since the mark.
expect_not_heard() { # description phrase
    if said_since_mark | grep -qiF -- "$2"; then
        fail "$1: Orca said '$2' ($(said_since_mark | tr '\n' '|'))"
    fi
    echo "ok: $1"
}

# How many of Orca's phrases since the mark hold the phrase.
count_heard() { said_since_mark | grep -ciF -- "$1" || true; }

# Orca has handled every event it was sent and every key it was given:
# what a user waits for who listens to the end before the next key. (Qt's
# bridge gives Orca a tenth of a second to say whether it takes a key, then
# hands the key to the program anyway: a key pressed while Orca is still busy
# may act before Orca knows of it, and Orca then passes over what it did.)
# Under a flood of events Orca drops from its queue those it would not
# present, and says how many.
orca_idle() {
    awk '/EVENT MANAGER: Queueing/ { q++ } /EVENT MANAGER: Dequeued/ { d++ }
         /EVENT MANAGER: [0-9]+ events pruned/ { sub(/.*EVENT MANAGER: /, ""); p += $1 }
         /^vvvvv / { o++ } /^\^\^\^\^\^ / { c++ } END { exit !(q == d + p && o == c) }' "$DEBUG"
}
settle() { E2E_WAIT="${E2E_WAIT:-30}" e2e_wait_until "Orca done with what it was given" orca_idle; }

# Keys go to the window that holds the focus, as on a keyboard.
press() { xdotool key --delay 80 "$@"; }
step() { settle; mark; press "$@"; }

# Orca's command for the window's status bar: the Orca key (Insert) held
# and the keypad's Enter pressed twice.
step_status_bar() { settle; mark; xdotool keydown Insert key --delay 80 KP_Enter KP_Enter keyup Insert; }

# A key that closes a box is held until Orca has said the phrase, then let
# go: Qt's bridge holds each key event until the reader has said whether it
# takes it, and loses (never frees) one whose box is gone meanwhile; let go
# later, the release goes to the window beneath. The X server repeats no
# key (E2E_XVFB_ARGS).
step_held() { # key description phrase...
    local key="$1"; shift
    settle
    mark
    xdotool keydown "$key"
    expect_heard "$@"
    xdotool keyup "$key"
}


expect_heard "Orca started" "Lecteur d’écran activé"
mark
TODAY="$(date +%d/%m/%Y)" # the examination date the program puts in
french e2e_start_app

SETTINGS="$(dirname "$QUOBELIN")/../ui/BuildSettings.h"
EMAIL="$(sed -n 's/^#define QUOBELIN_AUTHOR_EMAIL "\(.*\)"$/\1/p' "$SETTINGS")"
WEB="$(sed -n 's/^#define QUOBELIN_AUTHOR_WEB "\(.*\)"$/\1/p' "$SETTINGS")"
[ -n "$EMAIL" ] && [ -n "$WEB" ] || fail "no author addresses in $SETTINGS"

# ---- The walk. At start-up Orca reads the window and the commands' keys.
KEYS=("Raccourcis : Ctrl+N Nouveau" "F9 Calculer" "Ctrl+P Imprimer" "Ctrl+I A propos" "Ctrl+Q Quitter"
    "Ctrl+S Enregistrer la fiche en PDF")
expect_heard "the keys of the commands told at start-up" "${KEYS[@]}"
e2e_focus "$E2E_WINDOW"

# The first Tab lands on a helper the window keeps out of sight: where am
# I tells the window, not a field that has no focus.
step Tab
expect_heard "the first Tab names the helper" "Champ hors de la fenêtre"
step KP_Enter
expect_heard "where am I after the first Tab" "Champ hors de la fenêtre"
expect_not_heard "where am I names no other field" "Total des plis"
SAMPLE="Total des plis : 24 mm. Masse grasse : 17,2 %"
step F9
expect_heard "F9 on a helper says the results" "$SAMPLE"

# Tab through the identity: each field read whole.
step Tab Tab
expect_whole "the surname read whole" "Nom" "VELMONDE"
step Tab
expect_whole "the first name read whole" "Prénom" "Rizararu"
step Tab
expect_whole "the birth date read whole" "Date de naissance" "23/04/1982"
step F9
expect_heard "F9 in a date field says the results" "$SAMPLE"
step Tab
expect_whole "the examination date read whole" "Date de l' examen" "$TODAY"

# The sex box: its value on focus, on each change and where am I.
step Tab
expect_heard "the sex box with its value" "Sexe liste déroulante" "Féminin"
step Up
expect_heard "Up on the sex box" "Masculin"
step Down
expect_heard "Down on the sex box" "Féminin"
step KP_Enter
expect_heard "where am I on the sex box" "Sexe liste déroulante" "Féminin"
step F9
expect_heard "F9 on the sex box says the results" "$SAMPLE"

# The skinfolds, typed; the units are read with the fields.
step Tab
expect_whole "the triceps field with its unit" "Pli tricipital, en millimètres" "6"
settle; mark; xdotool type --delay 80 12
expect_heard "typing into the triceps field" "1" "2"
step Tab
expect_whole "the subscapular field" "Pli scapulaire, en millimètres" "10"
settle; mark; xdotool type --delay 80 15
expect_heard "typing into the subscapular field" "5"
step Tab
expect_whole "the suprailiac field" "Pli supra iliaque, en millimètres" "8"
settle; mark; xdotool type --delay 80 9
expect_heard "typing into the suprailiac field" "9"

# "Calculer": the new total, the percentage and the shares, said once.
step ctrl+Return
expect_heard "Calculer says the results" "Total des plis : 36 mm" "Masse grasse : 25,0 %" \
    "MASSE GRASSE 25 %" "MASSE NON GRASSE 75 %"
step KP_Enter
expect_heard "where am I after Calculer" "Pli supra iliaque"
[ "$(count_heard "25,0")" = 0 ] || fail "the percentage said again after the results: $(said_since_mark | tr '\n' '|')"
echo "ok: the results said once"

# F9 in a skinfold field, three rounds, typed as a user types: the digit
# and the key at once. Each time the results are said before the next key.
for round in "1 28" "2 29" "3 30"; do
    read -r digit total <<<"$round"
    step BackSpace "$digit" F9
    expect_heard "F9 in a skinfold says the results (round $digit)" "Total des plis : $total mm" "Masse grasse : "
done

# A click on "Calculer", once the changed skinfold has been said.
step BackSpace 7
expect_heard "a new suprailiac skinfold" "7"
settle; mark; e2e_click "$E2E_WINDOW" 415 108
expect_heard "a click on Calculer says the results" "Total des plis : 34 mm" "Masse grasse : "

# Ctrl+Return on the percentage field, a result field, right after a
# skinfold changed, three rounds.
for round in "4 31" "5 32" "6 33"; do
    read -r digit total <<<"$round"
    step BackSpace "$digit" Tab Tab ctrl+Return
    expect_heard "Ctrl+Return on a result field says the results (round $digit)" "Total des plis : $total mm" \
        "Masse grasse : "
    FAT="$(said_since_mark | sed -n 's/.*Masse grasse : \([0-9,]*\) %.*/\1/p' | tail -1)"
    step shift+Tab shift+Tab
    expect_whole "back on the suprailiac field (round $digit)" "Pli supra iliaque, en millimètres" "$digit"
done

# The results read whole, with their units, and in the line review.
step Tab
expect_heard "the total says it is read-only" "Total des plis, en millimètres lecture seule"
expect_whole "the total read whole" "Total des plis, en millimètres" "33"
step Tab
expect_whole "the percentage read whole" "Masse grasse, en pour cent" "$FAT"
step KP_Up
expect_heard "the line review reads the value" "Masse grasse % $FAT"

# The box that follows "Oui", each time whole, and where am I on it reads
# its text: the sheet waiting on a stopped printer, a queue that refuses
# it, no printer at all.
QUEUE="$QUOBELIN_CUPS_QUEUE"
URI="$QUOBELIN_CUPS_URI"
# Once Orca is done with it, a box's text said once as the box appeared.
said_once() { # description phrase
    settle
    [ "$(count_heard "$2")" = 1 ] || fail "$1: Orca said '$2' $(count_heard "$2") times ($(said_since_mark | tr '\n' '|'))"
    echo "ok: $1"
}
# Where am I on a box's button: the button, its mnemonic if it has one
# (Orca 43 says "Alt+O", Orca 48 its letter), then the box's text; nothing
# else between them (Orca 48 said a stray "e." after "OK bouton.").
where_am_i_on_box() { # description button key phrase
    expect_heard "$1" "$2 bouton" "$4"
    said_since_mark | awk -v button="$2 bouton" -v key="$3" -v phrase="$4" '
        !on && index($0, button) == 1 { on = 1; $0 = substr($0, length(button) + 1) }
        on && index($0, phrase) { done = 1; exit }
        on {
            sub(/^[ .]+/, ""); sub(/[ .]+$/, "")
            if ($0 != "" && !(key != "" && ($0 == key || $0 == substr(key, length(key))))) { stray = $0; exit }
        }
        END { if (stray != "") print stray; exit !done || stray != "" }' >"$E2E_TMP/stray" ||
        fail "$1: Orca said '$(cat "$E2E_TMP/stray")' between the button and the box's text"
    echo "ok: $1 (the button and the text only)"
}
print_box() { # description setup phrase button key
    local what="$1" phrase="$3"
    eval "$2"
    step ctrl+p
    expect_heard "the print question ($what)" "Imprimer le contenu de la fiche en cours"
    said_once "the print question said once ($what)" "Imprimer le contenu de la fiche en cours"
    step_held Return "the box after Oui ($what)" "$phrase"
    said_once "the box after Oui said once ($what)" "$phrase"
    step KP_Enter
    where_am_i_on_box "where am I on the box ($what)" "$4" "$5" "$phrase"
}
# Back in the main window after a box: the window's keys are not said
# again; the user asks for them (the window's status bar).
back_without_keys() { # description
    settle
    expect_not_heard "$1" "Raccourcis"
}
print_box "a stopped printer" 'cupsdisable -r "Hors service" "$QUEUE"' "La fiche attend sur l'imprimante « $QUEUE », arrêtée" OK ""
step_held Return "the box closed, the focus said where it is" "Masse grasse, en pour cent"
back_without_keys "the keys not said again after the box"
step_status_bar
expect_heard "the keys said where the user asks for the status bar" "${KEYS[@]}"
cupsenable "$QUEUE"
print_box "a queue that refuses" 'cupsreject "$QUEUE"' "l'imprimante n'accepte pas de travaux" OK ""
step_held Return "the error box closed, the focus said where it is" "Masse grasse, en pour cent"
back_without_keys "the keys not said again after the error box"
cupsaccept "$QUEUE"
print_box "no printer" 'lpadmin -x "$QUEUE"' "Aucune imprimante n'est installée. Enregistrer la fiche en PDF" Oui Alt+O
step_held Escape "the offer declined, the focus said where it is" "Masse grasse, en pour cent"
back_without_keys "the keys not said again after the offer"
lpadmin -p "$QUEUE" -E -v "$URI"
lpadmin -d "$QUEUE"

# The save dialog proposes the sheet's file name: read whole, suffix and
# all, as it is shown selected.
step ctrl+s
expect_whole "the save dialog's name read whole" "Nom de fichier" "VELMONDE $(date +%d-%m-%Y).pdf"
step_held Escape "the save dialog closed, the focus said where it is" "Masse grasse, en pour cent"

# "Nouveau" changes the sex: it is said.
step ctrl+n
expect_heard "Nouveau says the sex it chose" "Sexe : Masculin"

# An empty skinfold: the error is read.
step Tab Tab Tab Tab Tab
expect_whole "back on the triceps field" "Pli tricipital, en millimètres" "00"
# Each way to "Calculer" on an empty skinfold: the error is read, and no
# results are said, also once the box has closed.
fails_with_error() { # description keys...
    local what="$1"; shift
    if [ "$1" = click ]; then settle; mark; e2e_click "$E2E_WINDOW" 415 108; else step "$@"; fi
    expect_heard "the error of an empty skinfold ($what)" "n'est pas une valeur entière correcte"
    said_once "the error said once ($what)" "n'est pas une valeur entière correcte"
    expect_not_heard "no results after a failed computation ($what)" "Total des plis :"
    step_held Return "the error box closed, the focus said where it is ($what)" "Pli tricipital"
    settle
    expect_not_heard "no results once the error box closed ($what)" "Total des plis :"
    back_without_keys "the keys not said again after the error box ($what)"
}
fails_with_error "Ctrl+Return" BackSpace ctrl+Return
fails_with_error "F9" F9
fails_with_error "a click on Calculer" click

# The About box by keyboard. At its opening no link holds the focus:
# Return and Space open nothing, and no link is said to be focused.
step ctrl+i
expect_heard "the About box read" "A propos boîte de dialogue" "Logiciel développé par le Docteur Vardosse." \
    "Médecin du sport." "Pour fermer : Échap"
expect_not_heard "no link focused at the opening" "lien"
step Return space
step Tab
expect_heard "Tab moves to the e-mail link" "$EMAIL lien"
step Tab
expect_heard "Tab moves to the web link" "$WEB lien"
step Return
e2e_wait_until "the web address handed to the desktop" grep -qxF "$WEB" "$E2E_OPENED"
echo "ok: Return opens the focused link"
step Escape
expect_heard "Escape closes the About box, the focus said where it is" "Pli tricipital"
back_without_keys "the keys not said again after the About box"
# At the next opening the focus is again on no link, though the last one
# held it when the box closed.
step ctrl+i
expect_heard "the About box again" "A propos boîte de dialogue"
step Return space
step Tab
expect_heard "Tab moves to the e-mail link again" "$EMAIL lien"
step Escape
expect_heard "Escape closes the About box again" "Pli tricipital"

# The quit question: Escape answers Non, Return Oui.
step ctrl+q
expect_heard "the quit question read" "Voulez-vous vraiment quitter le programme"
said_once "the quit question said once" "Voulez-vous vraiment quitter le programme"
step_held Escape "Escape answers Non, the focus said where it is" "Pli tricipital"
back_without_keys "the keys not said again after the quit question"
step ctrl+q
expect_heard "the quit question again" "Voulez-vous vraiment quitter le programme"
settle
xdotool keydown Return
e2e_wait_exit
xdotool keyup Return
check "Return answers Oui: exit code 0" test "$E2E_RC" = 0
# Every key went by; only the web address went to the desktop, once.
check "Return and Space at the About box's openings opened nothing" test "$(cat "$E2E_OPENED")" = "$WEB"
