#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Printing under load: COPIES copies of the program at once, each printing
# PRINTS sheets in a row, ROUNDS times, while busy loops keep the cores
# busy, all through one private spooler. Then every sheet that reached the
# printer is read back and matched to the print that sent it:
#   false reports  prints told they failed whose sheet printed
#   silent losses  prints told nothing whose sheet never came
#   jobs per print sheets at the printer for each print told it went
#
#   tests/bench/print_load.sh <bench_print_load> [COPIES] [ROUNDS] [PRINTS] [LOAD]
#
# Run it pinned to the cores it may use (taskset -c 0-11 ...); LOAD busy
# loops run beside the copies (default: one per core it may use).
set -euo pipefail
BENCH="$1"
COPIES="${2:-8}" ROUNDS="${3:-25}" PRINTS="${4:-50}" LOAD="${5:-$(nproc)}"
HERE="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${CUPS_SERVER:-}" ]; then
    exec bash "$HERE/../e2e/cups.sh" "$0" "$@"
fi

OUT="$(mktemp -d /tmp/quobelin-print-load.XXXXXX)"
LOADERS=()
stop_load() { for pid in "${LOADERS[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap 'stop_load; rm -rf "$OUT"' EXIT
for _ in $(seq 1 "$LOAD"); do
    (while :; do :; done) &
    LOADERS+=($!)
done

started=$SECONDS
for round in $(seq 1 "$ROUNDS"); do
    pids=()
    for copy in $(seq 1 "$COPIES"); do
        QT_QPA_PLATFORM=offscreen "$BENCH" "${round}C${copy}" "$PRINTS" >"$OUT/told.$round.$copy" 2>/dev/null &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || echo "a copy ended with $?" >&2; done
done
stop_load
elapsed=$((SECONDS - started))

# Every sheet at the printer, by the surname printed on it, once the spooler
# has none left to print (at most ten minutes).
for _ in $(seq 1 600); do
    [ "$(lpstat -o 2>/dev/null | wc -l)" -eq 0 ] && break
    sleep 1
done
sleep 2
find "$QUOBELIN_CUPS_CAPTURE" -name '*.pdf' -print0 |
    xargs -0 -P "$(nproc)" -n 20 sh -c 'for f; do pdftotext "$f" - | grep -oE "^B[0-9]+C[0-9]+X[0-9]+$" || echo UNREADABLE; done' sh \
    >"$OUT/printed"
cat "$OUT"/told.* >"$OUT/told"

awk -F'\t' -v elapsed="$elapsed" '
    FNR == NR { sheets[$1]++; total++; next }
    {
        prints++
        n = sheets[$1] + 0
        if ($2 ~ /^error: /) {
            errors++
            if (n > 0) { false_reports++; print "false report: " $0 > "/dev/stderr" }
        } else {
            if ($2 != "ok") notices++
            went++
            went_sheets += n
            if (n == 0 && $2 == "ok") { losses++; print "silent loss: " $0 > "/dev/stderr" }
            if (n > 1) doubled++
        }
    }
    END {
        printf "prints %d in %d s; errors told %d, notices %d\n", prints, elapsed, errors, notices
        printf "false reports %d, silent losses %d, doubled sheets %d\n", false_reports, losses, doubled
        printf "sheets at the printer %d; jobs per print told it went %.4f\n", total, went ? went_sheets / went : 0
    }' "$OUT/printed" "$OUT/told"
echo "not-completed jobs left at the spooler: $(lpstat -o 2>/dev/null | wc -l)"
