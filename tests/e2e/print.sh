#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# "Imprimer" in the real program: the confirmation, then one A4 page at the
# private spooler's default queue; a stopped queue's notice; with no
# printer, the sheet saved as a PDF file (run under cups.sh).
source "$E2E_DIR/lib.sh"
[ -n "${QUOBELIN_CUPS_CAPTURE:-}" ] || fail "run under cups.sh"

jobs_done() { ls "$QUOBELIN_CUPS_CAPTURE"/*.title 2>/dev/null | wc -l; }
jobs_at_least() { [ "$(jobs_done)" -ge "$1" ]; }
wait_jobs() { e2e_wait_until "$1 job(s) at the printer" jobs_at_least "$1"; } # count
# Every job the spooler was given, printed or not.
jobs_known() { lpstat -W all -o 2>/dev/null | wc -l; }

e2e_start_xvfb
e2e_start_app
W="$E2E_WINDOW"

# "&Non" prints nothing.
e2e_click "$W" 470 108
Q="$(e2e_wait_window "Confirmation")"
e2e_key "$Q" Escape
e2e_wait_no_window "Confirmation"

# "&Oui" (Return, the default button) prints one page. The question shows
# once the program is done with the "&Non": had it printed, the spooler
# would have the job by now. Clicked a little away from the first click:
# a press at the same place this soon after would be a double click.
e2e_click "$W" 482 118
Q="$(e2e_wait_window "Confirmation")"
check "no job after Non" test "$(jobs_known)" = 0
e2e_key "$Q" Return
wait_jobs 1
check "one job in all" test "$(jobs_known)" = 1
JOB="$(ls "$QUOBELIN_CUPS_CAPTURE"/*.pdf | head -1)"
check "job named ' Aperçu avant impression'" test "$(cat "${JOB%.pdf}.title")" = " Aperçu avant impression"
check "one page" test "$(pdfinfo "$JOB" | awk '/^Pages:/ {print $2}')" = 1
check "A4 page" grep -q "595.* x 842" <(pdfinfo "$JOB")
TEXT="$(pdftotext -layout "$JOB" -)"
for word in VELMONDE Rizararu Féminin 23/04/1982 "17,2" "82,8 %"; do
    check "sheet shows $word" grep -qF -- "$word" <<<"$TEXT"
done
check "program still running" e2e_app_alive
check "no error box" test -z "$(quobelin_windows error)"

# A stopped queue: the job is held, not lost, and an information box says
# so; it prints once the queue runs again.
QUEUE="$QUOBELIN_CUPS_QUEUE"
cupsdisable -r "Hors service" "$QUEUE"
Q="$(e2e_click_for_window "$W" 470 108 "Confirmation")"
e2e_key "$Q" Return
I="$(e2e_wait_window "Information")"
check "the held job is not printed" test "$(jobs_done)" = 1
check "the spooler holds it" test "$(jobs_known)" = 2
e2e_key "$I" Return
e2e_wait_no_window "Information"
cupsenable "$QUEUE"
wait_jobs 2

# No printer at all: the offer of a PDF file, then the save dialog, where a
# full path typed without its suffix gets it. The file is the page the
# printer got.
URI="$(lpstat -v "$QUEUE" | sed 's/^device for [^:]*: //')"
lpadmin -x "$QUEUE"
Q="$(e2e_click_for_window "$W" 482 118 "Confirmation")"
e2e_key "$Q" Return
offer_shown() { local id; id="$(quobelin_windows Confirmation | head -1)"; [ -n "$id" ] && [ "$id" != "$Q" ]; }
e2e_wait_until "the offer of a PDF file" offer_shown
O="$(quobelin_windows Confirmation | head -1)"
e2e_key "$O" Return
D="$(e2e_wait_window "Enregistrer la fiche en PDF")"
# Pasted whole: typed a key at a time, the dialog's completer could open its
# list of the folders under /tmp late, and take the Return.
e2e_offer clipboard "$E2E_TMP/fiche"
e2e_key "$D" ctrl+a ctrl+v Return
saved() { [ -s "$E2E_TMP/fiche.pdf" ]; }
e2e_wait_until "the sheet saved as fiche.pdf" saved
e2e_wait_no_window "Enregistrer la fiche en PDF"
check "nothing else in the folder" test "$(ls "$E2E_TMP" | grep -c '^fiche')" = 1
check "saved file is one page" test "$(pdfinfo "$E2E_TMP/fiche.pdf" | awk '/^Pages:/ {print $2}')" = 1
check "saved file is the printed page" \
    test "$(pdftotext -layout "$E2E_TMP/fiche.pdf" -)" = "$(pdftotext -layout "$JOB" -)"
check "nothing more at the spooler" test "$(jobs_done)" = 2
lpadmin -p "$QUEUE" -E -v "$URI"
check "program still running" e2e_app_alive
check "no error box at the end" test -z "$(quobelin_windows error)"

# The window system's close request while the sheet goes to a spooler that
# no longer answers: no busy loop meanwhile, the error box once the limit is
# reached, then the program ends with 0.
CUPSD_PID="$(pgrep -f -- "-c $(dirname "$CUPS_SERVER")/etc/cupsd.conf" | head -1)"
check "the private cupsd found" test -n "$CUPSD_PID"
kill -STOP "$CUPSD_PID"
trap 'kill -CONT "$CUPSD_PID" 2>/dev/null; e2e_cleanup' EXIT
Q="$(e2e_click_for_window "$W" 470 108 "Confirmation")"
e2e_key "$Q" Return
e2e_wait_no_window "Confirmation"
# CPU time of the program's main thread, in clock ticks.
main_thread_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$E2E_APP_PID/task/$E2E_APP_PID/stat"; }
read -r WX WY _ < <(e2e_geometry "$W")
BEFORE="$(main_thread_ticks)"
STARTED=$SECONDS
"$WM_DELETE" "$W"
# A click where "Nouveau" was and its key meanwhile change nothing: the
# window is gone and the program takes no input until the print has ended.
xdotool mousemove $((WX + 390)) $((WY + 108)) click 1
xdotool key ctrl+n
E2E_WAIT=30 e2e_wait_until "the error box after the limit" e2e_has_window error "$E2E_APP_PID"
AFTER="$(main_thread_ticks)"
WAITED=$((SECONDS - STARTED))
TICKS=$((AFTER - BEFORE))
echo "close request during a frozen print: error box after ${WAITED} s, main thread ${TICKS} ticks of CPU"
check "the main thread stayed idle (under 1 s of CPU)" test "$TICKS" -lt "$(getconf CLK_TCK)"
check "no window but the error box" test -z "$(quobelin_windows "Confirmation")"
kill -CONT "$CUPSD_PID"
e2e_key "$(quobelin_windows error "$E2E_APP_PID" | head -1)" Return
e2e_wait_exit
check "ended after the error box: exit code 0" test "$E2E_RC" = 0

# The same close request handled with the answer itself: both wait in the
# program's connection (the program stopped meanwhile) and come in one turn
# of the question's loop, before the print has begun to hold the input. The
# print still goes to its end and its failure is told before the program
# ends.
e2e_start_app
W="$E2E_WINDOW"
kill -STOP "$CUPSD_PID"
Q="$(e2e_click_for_window "$W" 470 108 "Confirmation")"
kill -STOP "$E2E_APP_PID"
e2e_key "$Q" Return
"$WM_DELETE" "$W"
kill -CONT "$E2E_APP_PID"
E2E_WAIT=30 e2e_wait_until "the error box after a close with the answer" e2e_has_window error "$E2E_APP_PID"
kill -CONT "$CUPSD_PID"
e2e_key "$(quobelin_windows error "$E2E_APP_PID" | head -1)" Return
e2e_wait_exit
check "a close with the answer ended after the error box: exit code 0" test "$E2E_RC" = 0
