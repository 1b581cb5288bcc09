#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# "Imprimer" in the real program: the confirmation, then one A4 page at the
# private spooler's default queue (run under cups.sh).
source "$E2E_DIR/lib.sh"
[ -n "${QUOBELIN_CUPS_CAPTURE:-}" ] || fail "run under cups.sh"

jobs_done() { ls "$QUOBELIN_CUPS_CAPTURE"/*.title 2>/dev/null | wc -l; }
wait_jobs() { # count
    local i
    for i in $(seq 1 150); do
        [ "$(jobs_done)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "expected $1 job(s), the spooler has $(jobs_done)"
}

e2e_start_xvfb
e2e_start_app
W="$E2E_WINDOW"

# "&Non" prints nothing.
e2e_click "$W" 470 108
Q="$(e2e_wait_window "Confirmation")"
e2e_key "$Q" Escape
e2e_wait_no_window "Confirmation"
sleep 1
check "no job after Non" test "$(jobs_done)" = 0

# "&Oui" (Return, the default button) prints one page.
e2e_click "$W" 470 108
Q="$(e2e_wait_window "Confirmation")"
e2e_key "$Q" Return
wait_jobs 1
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
