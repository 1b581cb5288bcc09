#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# "Imprimer" in the real program: the confirmation, then one A4 page at the
# private spooler's default queue (run under cups.sh).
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
