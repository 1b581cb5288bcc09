#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR and checks what a desktop reads:
# the .desktop file and the AppStream file pass their validators, and the
# program and icon they name are installed.
# Usage: desktop_files.sh <cmake> <build dir>
set -euo pipefail
CMAKE="$1"
BUILD="$2"
ID=org.example.quobelin

for tool in desktop-file-validate appstreamcli file; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/packages-test lists it)"; exit 1; }
done

ROOT="$(mktemp -d)"
trap 'rm -rf "$ROOT"' EXIT
DESTDIR="$ROOT" "$CMAKE" --install "$BUILD" --prefix /usr >/dev/null
SHARE="$ROOT/usr/share"
DESKTOP="$SHARE/applications/$ID.desktop"
METAINFO="$SHARE/metainfo/$ID.metainfo.xml"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$DESKTOP" ] || { echo "FAIL: $DESKTOP not installed"; exit 1; }
[ -f "$METAINFO" ] || { echo "FAIL: $METAINFO not installed"; exit 1; }

# desktop-file-validate exits 0 on warnings; count its warnings as failures too.
report="$(desktop-file-validate "$DESKTOP" 2>&1)" || fail "desktop-file-validate: $report"
if grep -qE ': (error|warning): ' <<<"$report"; then fail "desktop-file-validate: $report"; fi

appstreamcli validate --no-net "$METAINFO" || fail "appstreamcli validate"

key() { sed -n "s/^$1=//p" "$DESKTOP"; }
[ "$(key Name)" = "QUOBelin" ] || fail "Name is '$(key Name)'"
[ "$(key Comment)" = "Calcul de la masse grasse" ] || fail "Comment is '$(key Comment)'"
[ "$(key Categories)" = "Science;MedicalSoftware;" ] || fail "Categories is '$(key Categories)'"

exec_name="$(key Exec | cut -d' ' -f1)"
[ -x "$ROOT/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"

icon="$(key Icon)"
for size in 32 128; do
    png="$SHARE/icons/hicolor/${size}x${size}/apps/$icon.png"
    if [ ! -f "$png" ]; then
        fail "Icon=$icon has no ${size}x${size} picture in the hicolor theme"
    elif ! file "$png" | grep -q "PNG image data, $size x $size,"; then
        fail "$png is not a $size x $size PNG: $(file -b "$png")"
    fi
done

grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$METAINFO" \
    || fail "the AppStream file does not launch $ID.desktop"

[ "$failures" -eq 0 ] || exit 1
echo "desktop files: OK"
