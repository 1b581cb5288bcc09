#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as dpkg-buildpackage makes it from a fresh copy of the
# sources (the files git knows, as a clone would have them): lintian finds no
# error and no warning in the source and binary packages; a second build of
# another copy, in another folder, later, under another time zone, locale,
# umask and number of jobs, gives byte-identical .deb files; the control
# fields hold what the library scan found and none of what nothing uses; the
# package unpacked into a temporary root starts and shows its main window.
# Usage: deb_package.sh <source dir> <project version>
set -euo pipefail
SOURCE="$1"
VERSION="$2"
export E2E_DIR="$(cd "$(dirname "$0")/../e2e" && pwd)"
source "$E2E_DIR/lib.sh"
for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages-test lists its package)"
done

# copy_sources <folder>: the sources as a clone has them, without builds.
copy_sources() {
    mkdir -p "$1"
    if git -C "$SOURCE" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$SOURCE" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar -c --null -T - -f -) | tar -x -C "$1"
    else
        tar -C "$SOURCE" --exclude='./build*' --exclude='./obj-*' -c -f - . | tar -x -C "$1"
    fi
}

# build <folder> <jobs> [dpkg-buildpackage options]: builds there; the
# results land in the folder above.
build() {
    local folder="$1" jobs="$2"; shift 2
    (cd "$folder" && dpkg-buildpackage -us -uc -j"$jobs" "$@" >"$folder.log" 2>&1) \
        || { tail -40 "$folder.log"; fail "dpkg-buildpackage in $folder"; }
}

FIRST="$E2E_TMP/first/quobelin"
SECOND="$E2E_TMP/second/elsewhere/sources"
copy_sources "$FIRST"
copy_sources "$SECOND"
(umask 0022 && TZ=UTC LC_ALL=C build "$FIRST" 6)
DEB="$E2E_TMP/first/quobelin_${VERSION}_$(dpkg --print-architecture).deb"
check "the package quobelin $VERSION is built, with its source package" \
    test -f "$DEB" -a -f "$E2E_TMP/first/quobelin_$VERSION.dsc"

# lintian over the .changes: the source package, the .deb and its debug
# symbols package.
CHANGES="$(ls "$E2E_TMP"/first/quobelin_*.changes)"
lintian --pedantic -I --tag-display-limit 0 "$CHANGES" 2>&1 | grep -v 'running with root privileges' \
    >"$E2E_TMP/lintian.log" || true
cat "$E2E_TMP/lintian.log"
check "lintian --pedantic: no error, no warning" test -z "$(grep -E '^[EW]: ' "$E2E_TMP/lintian.log")"
check "lintian: the program is hardened" test -z "$(grep -E ' hardening-' "$E2E_TMP/lintian.log")"

# The second build: binary only, started after the first one ended, 14
# hours east of it.
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build "$SECOND" 3 -b)
for deb in "$E2E_TMP"/first/*.deb; do
    name="$(basename "$deb")"
    check "$name: the second build's is byte for byte the same" \
        cmp "$deb" "$E2E_TMP/second/elsewhere/$name"
done
check "the second build made no other package" \
    test "$(cd "$E2E_TMP/first" && ls *.deb)" = "$(cd "$E2E_TMP/second/elsewhere" && ls *.deb)"

field() { dpkg-deb -f "$DEB" "$1"; }
DEPENDS="$(field Depends | tr ',' '\n' | sed 's/^ *//')"
depends_on() { grep -q "^$1\( \|$\)" <<<"$DEPENDS"; }
lacks() { ! depends_on "$1"; }
check "the version is the project's ($VERSION)" test "$(field Version)" = "$VERSION"
check "no dependency on cups-client (no lp, no lpstat is run)" lacks cups-client
# The packages that hold the linked libraries on this release (libcups2 on
# Debian 12, libcups2t64 on Debian 13): the scan must have named each.
MULTIARCH="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
owner() { dpkg -S "*/$MULTIARCH/$1" 2>/dev/null | head -1 | cut -d: -f1; }
for library in libcups.so.2 libc.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 libfontconfig.so.1; do
    package="$(owner "$library")"
    check "$library is a package's here ($package)" test -n "$package"
    check "the library scan found $package, which holds $library" depends_on "$package"
done

ROOT="$E2E_TMP/root"
dpkg-deb -x "$DEB" "$ROOT"
PROGRAM="$ROOT/usr/bin/quobelin"
check "program installed" test -x "$PROGRAM"
# Qt's private interface holds between builds of one Qt release only: the
# package is pinned to that release exactly as long as it uses it, by the
# name and version Qt's core package gives its private interface on this
# release (qt6-base-abi (= 6.4.2) on Debian 12, qt6-base-private-abi
# (= 6.8.2) on Debian 13).
PIN="$(dpkg-query -W -f '${Provides}' "$(owner libQt6Core.so.6)" | tr ',' '\n' | sed 's/^ *//' |
    grep -E '^qt6-base(-private)?-abi \(= [^)]*\)$' || true)"
check "Qt's core package names its private interface's version ($PIN)" test -n "$PIN"
if objdump -T "$PROGRAM" | grep 'Qt_6_PRIVATE_API' >/dev/null; then
    check "uses Qt's private interface, so pinned to its Qt release: $PIN" grep -qxF "$PIN" <<<"$DEPENDS"
else
    check "uses no private Qt interface, so not pinned to a Qt release" lacks "${PIN%% *}"
fi
check "no RPATH in the installed program" test -z "$(readelf -d "$PROGRAM" | grep -E 'RPATH|RUNPATH')"
check "French manual page installed, compressed" zgrep -q '^\.SH NOM' "$ROOT/usr/share/man/man1/quobelin.1.gz"
check "desktop file installed" test -f "$ROOT/usr/share/applications/org.example.quobelin.desktop"

e2e_start_xvfb
QUOBELIN="$PROGRAM"
e2e_start_app
read -r _ _ WIDTH HEIGHT < <(e2e_geometry "$E2E_WINDOW")
check "installed program shows its main window" test "$WIDTH" = 639 -a "$HEIGHT" = 478
