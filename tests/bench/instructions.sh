#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions of a program's start-up, which callgrind counts the same from
# run to run whatever the load: from the launch to the first frame sent to
# the window (the first xcb_shm_put_image), main thread, and the other threads over the whole
# run (they are the start-up's), in millions. Runs on the current X display.
#   instructions.sh <program> [args...]
set -euo pipefail
out="$(mktemp -d /tmp/quobelin-callgrind.XXXXXX)"
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --separate-threads=yes --dump-before=xcb_shm_put_image \
    --callgrind-out-file="$out/cg.out" "$@" >/dev/null 2>&1 &
pid=$!
# The first dump of the main thread holds the start-up up to the first frame.
for _ in $(seq 1 600); do
    [ -s "$out/cg.out.1-01" ] && break
    sleep 0.1
done
sleep 0.5
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
main=0
[ -s "$out/cg.out.1-01" ] && main="$(awk '/^summary:/ {print $2}' "$out/cg.out.1-01")"
others=0
# The other threads are dumped when the program ends, with all they ran.
for f in "$out"/cg.out-*; do
    [ "$f" = "$out/cg.out-01" ] && continue
    [ -s "$f" ] || continue
    others=$((others + $(awk '/^summary:/ {print $2}' "$f")))
done
awk -v m="$main" -v o="$others" 'BEGIN {printf "main %.2f M   other threads %.2f M\n", m / 1e6, o / 1e6}'
