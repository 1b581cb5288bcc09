#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sheet saved as a PDF file through the real save dialog, with Ctrl+S,
# a printer installed (run under cups.sh):
#
#   save_pdf.sh qt|gtk
#
# with Qt's own dialog, or with the GTK dialog that Qt's GTK platform theme
# gives on a GNOME desktop. The name proposed for each surname, files
# replaced (a private one, a group's, a read-only one, which the question
# names), "Non" and the dialog again with the name, links to a folder and
# to nowhere, a name typed with quotes, a long name in an error box and the
# dialog again after it; the results computed first; nothing sent to the
# spooler.
source "$E2E_DIR/lib.sh"
[ -n "${QUOBELIN_CUPS_CAPTURE:-}" ] || fail "run under cups.sh"
KIND="${1:?qt or gtk}"

export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config"
case "$KIND" in
qt) ;;
gtk)
    [ "$(dpkg-query -W -f='${db:Status-Status}' qt6-gtk-platformtheme 2>/dev/null)" = installed ] ||
        fail "qt6-gtk-platformtheme is not installed"
    # A GNOME desktop as Qt tells it; the GTK dialog keeps its settings in
    # memory, with no settings service to reach.
    export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=memory
    ;;
*) fail "unknown dialog '$KIND'" ;;
esac
DOCS="$HOME/Documents"
mkdir -p "$DOCS" "$XDG_CONFIG_HOME"
DIALOG="Enregistrer la fiche en PDF"
DAY="$(date +%d-%m-%Y)"
X_FIELD=200 Y_NOM=160 Y_EDIT2=284

e2e_start_xvfb
e2e_start_app
W="$E2E_WINDOW"

# What the folder holds, hidden files too, one a line.
docs() { ls -A "$DOCS"; }

# The surname replaced by the text (through the clipboard: long names
# type slowly), or emptied.
set_surname() { # text
    e2e_click "$W" "$X_FIELD" "$Y_NOM"
    e2e_key "$W" End shift+Home BackSpace
    [ -z "$1" ] && return
    e2e_offer clipboard "$1"
    e2e_key "$W" ctrl+v
}

# The GTK dialog's window carries GTK's own properties; Qt's does not.
gtk_window() { xprop -id "$1" _GTK_THEME_VARIANT 2>/dev/null | grep -q '^_GTK_THEME_VARIANT('; }
qt_window() { ! gtk_window "$1"; }

# Ctrl+S, then the save dialog; prints its window id.
open_dialog() {
    e2e_key "$W" ctrl+s
    e2e_wait_window "$DIALOG"
}

# The window of the dialog's title other than the dialog: the replace
# question, asked while the dialog is closed.
question_of() { # dialog id
    local id
    for id in $(quobelin_windows "$DIALOG"); do [ "$id" != "$1" ] && { echo "$id"; return 0; }; done
    return 1
}
wait_question() { # dialog id
    e2e_wait_until "the question whether to replace it" question_of "$1" >/dev/null
    question_of "$1"
}
# Answers the question; with "Non" the dialog is shown again (its id is
# printed).
answer_question() { # dialog-id alt+o|alt+n
    local q
    q="$(wait_question "$1")"
    e2e_key "$q" "$2"
    e2e_wait_until "the question answered" bash -c "! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx '$q'"
    [ "$2" = alt+n ] && e2e_wait_window "$DIALOG"
    return 0
}

# Runs a command and waits until the dialog has read a folder's list, which
# it does once it has entered the folder (the linked folder's list is read
# after the dialog has put the name back in its field). The dialog's pixels
# tell nothing there: its field's cursor blinks, and the field reads the
# name proposed before the folder opens as after.
folder_read_after() { # folder command...
    local folder="$1" opened="$E2E_TMP/opened" pid
    shift
    rm -f "$opened"
    python3 -c '
import ctypes, os, select, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
if fd < 0 or libc.inotify_add_watch(fd, sys.argv[1].encode(), 0x20) < 0:  # IN_OPEN
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
print("watching", flush=True)
if select.select([fd], [], [], float(sys.argv[2]))[0]:  # ends on its own if the test failed
    print("opened", flush=True)
' "$folder" $((${E2E_WAIT:-20} + 10)) >"$opened" &
    pid=$!
    e2e_wait_until "a watch on $(basename "$folder")" grep -qx watching "$opened"
    "$@"
    e2e_wait_until "the dialog read the list of $(basename "$folder")" grep -qx opened "$opened"
    wait "$pid"
}

# The sheet is there: a PDF file (a file it replaces may be there before).
saved_as() { pdfinfo "$1" >/dev/null 2>&1; }
wait_saved() { # path
    e2e_wait_until "the sheet saved as $(basename "$1")" saved_as "$1"
    e2e_wait_no_window "$DIALOG"
}

# ---- The name proposed for each surname, saved with Return: the only file
# in the folder afterwards, nothing hidden beside it.
while IFS='%' read -r row surname expected; do
    set_surname "$surname"
    D="$(open_dialog)"
    e2e_key "$D" Return
    wait_saved "$DOCS/$expected"
    check "$row: saved as '$expected', alone" test "$(docs)" = "$expected"
    rm -f "$DOCS/$expected"
done <<ROWS
quote%O"BRIEN%O-BRIEN $DAY.pdf
reserved characters%A\\B*?"<>|:%A-B- $DAY.pdf
leading dots%..CACHE%CACHE $DAY.pdf
no surname%%Fiche $DAY.pdf
235 letters%$(printf 'A%.0s' $(seq 235))%$(printf 'A%.0s' $(seq 235)) $DAY.pdf
118 É%$(printf 'É%.0s' $(seq 118))%$(printf 'É%.0s' $(seq 118)) $DAY.pdf
ROWS
set_surname VELMONDE
NAME="VELMONDE $DAY.pdf"

# The dialog is the one asked for.
D="$(open_dialog)"
if [ "$KIND" = gtk ]; then
    check "the GTK dialog" gtk_window "$D"
else
    check "Qt's own dialog" qt_window "$D"
fi
owned_by_main() { # window
    [ "$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')" = "$(printf '0x%x' "$W")" ]
}
check "the dialog belongs to the main window" owned_by_main "$D"
e2e_key "$D" Escape
e2e_wait_no_window "$DIALOG"

# ---- Files that are already there: each replaced after the question. A
# private file replaced stays private; one a group may read keeps that
# group; a read-only one stays read-only (what the question says of it is
# checked in tst_savepdf).
while IFS='|' read -r row mode group; do
    echo "not a sheet" >"$DOCS/$NAME"
    chmod "$mode" "$DOCS/$NAME"
    chgrp "$group" "$DOCS/$NAME"
    D="$(open_dialog)"
    e2e_key "$D" Return
    Q="$(wait_question "$D")"
    e2e_key "$Q" alt+o # "&Oui"
    e2e_wait_until "$row: the sheet in its place" bash -c "pdfinfo '$DOCS/$NAME' >/dev/null 2>&1"
    e2e_wait_no_window "$DIALOG"
    check "$row: mode $mode and group $group kept" test "$(stat -c '%a %G' "$DOCS/$NAME")" = "$mode $group"
    check "$row: nothing beside it" test "$(docs)" = "$NAME"
    rm -f "$DOCS/$NAME"
done <<ROWS
replaced 0600 file|600|root
replaced group file|640|nogroup
replaced read-only file|444|root
ROWS

# "Non": nothing replaced, the dialog again with the name typed; Return
# asks again, and "Oui" replaces the file.
echo "not a sheet" >"$DOCS/m7.pdf"
D="$(open_dialog)"
e2e_key "$D" ctrl+a
e2e_type "$D" m7
e2e_key "$D" Return
D="$(answer_question "$D" alt+n)"
check "Non: the file as it was" test "$(cat "$DOCS/m7.pdf")" = "not a sheet"
e2e_key "$D" Return
answer_question "$D" alt+o
wait_saved "$DOCS/m7.pdf"
check "Non, then Oui: the file replaced, alone" test "$(docs)" = m7.pdf
rm -f "$DOCS"/*

# A link to a folder at the proposed name: the dialog opens in the
# documents folder with the name; Return opens the folder the link leads
# to, the name proposed in the field, and a second Return saves the sheet
# there (had the first saved, the link would be gone or the folder would
# hold nothing).
mkdir "$E2E_TMP/archives"
ln -s "$E2E_TMP/archives" "$DOCS/$NAME"
D="$(open_dialog)"
folder_read_after "$E2E_TMP/archives" e2e_key "$D" Return
D="$(e2e_wait_window "$DIALOG")"
e2e_expect_text "$D" "link to a folder: the name proposed in the folder" "$NAME"
e2e_key "$D" Return
wait_saved "$E2E_TMP/archives/$NAME"
check "link to a folder: still a link" test -L "$DOCS/$NAME"
check "link to a folder: the folder holds the sheet alone" test "$(ls -A "$E2E_TMP/archives")" = "$NAME"
rm -f "$E2E_TMP/archives"/*
# Again, and a name of the user's typed over the one put back: the field
# keeps it (the name proposed is put back once, not over what the user
# types), and Return saves the sheet under it.
D="$(open_dialog)"
folder_read_after "$E2E_TMP/archives" e2e_key "$D" Return
D="$(e2e_wait_window "$DIALOG")"
e2e_expect_text "$D" "link to a folder: the name proposed again" "$NAME"
e2e_key "$D" ctrl+a
e2e_type "$D" m8
e2e_expect_text "$D" "link to a folder: the name typed kept" m8
e2e_key "$D" Return
wait_saved "$E2E_TMP/archives/m8.pdf"
check "link to a folder: the sheet under the name typed, alone" test "$(ls -A "$E2E_TMP/archives")" = m8.pdf
rm -f "$DOCS/$NAME" "$E2E_TMP/archives"/*

# A link to nowhere at the name: followed, the sheet written where it
# leads with nothing asked (a question would hold the save), the link kept.
ln -s "$E2E_TMP/archives/new.pdf" "$DOCS/$NAME"
D="$(open_dialog)"
e2e_key "$D" Return
wait_saved "$E2E_TMP/archives/new.pdf"
check "dangling link: still a link" test -L "$DOCS/$NAME"
rm -f "$DOCS/$NAME" "$E2E_TMP/archives"/*

# A name typed with quotes: one name in the GTK dialog, the suffix added;
# Qt's own dialog reads the quoted part as the name (as the README says).
D="$(open_dialog)"
e2e_key "$D" ctrl+a
e2e_type "$D" 'Fiche "copie"'
e2e_key "$D" Return
if [ "$KIND" = gtk ]; then QUOTED='Fiche "copie".pdf'; else QUOTED='copie.pdf'; fi
wait_saved "$DOCS/$QUOTED"
check "typed quotes: the file '$QUOTED' alone" test "$(docs)" = "$QUOTED"
rm -f "$DOCS"/*

# A long name that cannot be saved: 253 letters, which the dialog takes,
# and the suffix makes it longer than a file name may be. The error box
# keeps a usual width and shows the whole name; after it the dialog opens
# again with the name typed (Return gives the same error again), and Escape
# leaves it.
LONG="$(printf 'B%.0s' $(seq 253))"
D="$(open_dialog)"
e2e_key "$D" ctrl+a
e2e_offer clipboard "$LONG"
e2e_key "$D" ctrl+v Return
E="$(e2e_wait_window error)"
read -r _ _ WIDTH HEIGHT <<<"$(e2e_geometry "$E")"
echo "error box: ${WIDTH}x${HEIGHT}"
check "error box of usual width" test "$WIDTH" -le 640
check "the long name over several lines" test "$HEIGHT" -ge 120
e2e_key "$E" Return
e2e_wait_no_window error
D="$(e2e_wait_window "$DIALOG")"
e2e_key "$D" Return
E="$(e2e_wait_window error)"
echo "ok: the dialog again after the error box, with the name typed"
e2e_key "$E" Return
e2e_wait_no_window error
D="$(e2e_wait_window "$DIALOG")"
e2e_key "$D" Escape
e2e_wait_no_window "$DIALOG"
check "nothing written" test -z "$(docs)"

# ---- Ctrl+S computes first, as printing does: an edited skinfold is on
# the saved sheet with its new total; an empty one gives the error and no
# dialog.
e2e_click "$W" "$X_FIELD" "$Y_EDIT2"
e2e_key "$W" End shift+Home BackSpace
e2e_key "$W" ctrl+s
E="$(e2e_wait_window error)"
e2e_key "$E" Return
e2e_wait_no_window error
check "empty skinfold: no dialog" e2e_no_window "$DIALOG"
e2e_click "$W" "$X_FIELD" "$Y_EDIT2"
xdotool type --delay 50 12
D="$(open_dialog)"
e2e_key "$D" Return
wait_saved "$DOCS/$NAME"
TEXT="$(pdftotext -layout "$DOCS/$NAME" -)"
check "edited skinfold on the sheet" grep -qE 'tricipital +12 +mm' <<<"$TEXT"
check "its new total on the sheet" grep -qE 'Total des plis +30 +mm' <<<"$TEXT"

# ---- Not under a modal box: Ctrl+S in the About box does nothing.
e2e_key "$W" ctrl+i
A="$(e2e_wait_window " A propos")"
e2e_key "$A" ctrl+s Menu
e2e_wait_no_window " A propos"
check "no dialog from the About box" e2e_no_window "$DIALOG"

# ---- Nothing went to the printer; the saved sheet is the page a print of
# the same fields sends, pixel for pixel at 150 dpi.
check "no job at the spooler" test "$(lpstat -W all -o 2>/dev/null | wc -l)" = 0
e2e_key "$W" ctrl+p
Q="$(e2e_wait_window Confirmation)"
e2e_key "$Q" Return
e2e_wait_until "the printed job" bash -c "ls '$QUOBELIN_CUPS_CAPTURE'/*.pdf >/dev/null 2>&1"
JOB="$(ls "$QUOBELIN_CUPS_CAPTURE"/*.pdf | head -1)"
pdftoppm -r 150 -png "$DOCS/$NAME" "$E2E_TMP/saved"
pdftoppm -r 150 -png "$JOB" "$E2E_TMP/printed"
check "saved page pixel-identical to the printed one" \
    test "$(compare -metric AE "$E2E_TMP/saved-1.png" "$E2E_TMP/printed-1.png" null: 2>&1)" = 0
check "program still running" e2e_app_alive
check "no error box at the end" test -z "$(quobelin_windows error)"
