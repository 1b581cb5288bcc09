#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR and checks what a desktop reads:
# the .desktop file and the AppStream file pass their validators (the
# AppStream file also with build settings that hold XML's special
# characters), the release is the changelog's, and the program and the icon
# sizes they name are installed.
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

appstreamcli validate --pedantic --no-net "$METAINFO" || fail "appstreamcli validate --pedantic"

# The release is the newest entry of debian/changelog, its version and date.
SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
CHANGELOG="$SOURCE/debian/changelog"
release_version="$(dpkg-parsechangelog -l "$CHANGELOG" -S Version)"
release_date="$(date -u -d "$(dpkg-parsechangelog -l "$CHANGELOG" -S Date)" +%F)"
# read_xml <file> <path of an element> [attribute]: its text or the
# attribute's value, unescaped.
read_xml() {
    python3 -c 'import sys, xml.etree.ElementTree as T
node = T.parse(sys.argv[1]).getroot().find(sys.argv[2])
print(node.get(sys.argv[3]) if len(sys.argv) > 3 else node.text)' "$@"
}
[ "$(read_xml "$METAINFO" releases/release version)" = "$release_version" ] \
    || fail "the AppStream release is $(read_xml "$METAINFO" releases/release version), the changelog's $release_version"
[ "$(read_xml "$METAINFO" releases/release date)" = "$release_date" ] \
    || fail "the AppStream release date is $(read_xml "$METAINFO" releases/release date), the changelog's $release_date"

# Build settings holding XML's special characters: the file is still valid
# and carries them as they were given. Configuring is enough, the file is
# written then.
WEB='https://www.example.org/fiche?id=1&lang=fr&x="<a>"'"'"
SHOT='https://www.example.org/shot.png?size=1&scale=2'
"$CMAKE" -S "$SOURCE" -B "$ROOT/settings" -DQUOBELIN_AUTHOR_WEB="$WEB" -DQUOBELIN_SCREENSHOT_URL="$SHOT" >/dev/null \
    || fail "configuring with the web address $WEB"
ESCAPED="$ROOT/settings/packaging/$ID.metainfo.xml"
appstreamcli validate --pedantic --no-net "$ESCAPED" || fail "appstreamcli validate --pedantic, web address $WEB"
[ "$(read_xml "$ESCAPED" "url[@type='homepage']")" = "$WEB" ] \
    || fail "the web address reads $(read_xml "$ESCAPED" "url[@type='homepage']"), not $WEB"
[ "$(read_xml "$ESCAPED" screenshots/screenshot/image)" = "$SHOT" ] \
    || fail "the screenshot address reads $(read_xml "$ESCAPED" screenshots/screenshot/image), not $SHOT"

key() { sed -n "s/^$1=//p" "$DESKTOP"; }
[ "$(key Name)" = "QUOBelin" ] || fail "Name is '$(key Name)'"
[ "$(key Comment)" = "Calcul de la masse grasse" ] || fail "Comment is '$(key Comment)'"
[ "$(key Categories)" = "Science;MedicalSoftware;" ] || fail "Categories is '$(key Categories)'"

exec_name="$(key Exec | cut -d' ' -f1)"
[ -x "$ROOT/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"

icon="$(key Icon)"
for size in 16 22 24 32 48 64 128 256; do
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
