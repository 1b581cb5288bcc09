#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks it with lintian (no error, no warning,
# no hardening note) and its control fields, unpacks it into a temporary
# root and starts the installed program under Xvfb: its main window must
# come up.
# Usage: deb_install.sh <cpack> <build dir>
set -euo pipefail
CPACK="$1"
BUILD="$2"
export E2E_DIR="$(cd "$(dirname "$0")/../e2e" && pwd)"
source "$E2E_DIR/lib.sh"

OUT="$E2E_TMP/package"
mkdir -p "$OUT"
(cd "$BUILD" && "$CPACK" -G DEB -B "$OUT" >"$E2E_TMP/cpack.log" 2>&1) || { cat "$E2E_TMP/cpack.log"; fail "cpack"; }
DEB="$(ls "$OUT"/*.deb | head -1)"
check "package built" test -f "$DEB"

command -v lintian >/dev/null || fail "lintian is missing (scripts/packages-test lists it)"
lintian --tag-display-limit 0 -I "$DEB" 2>&1 | grep -v 'running with root privileges' >"$E2E_TMP/lintian.log" || true
cat "$E2E_TMP/lintian.log"
check "lintian: no error, no warning" test -z "$(grep -E '^[EW]: ' "$E2E_TMP/lintian.log")"
# The sanitizer build is not hardened (the fortified calls would bypass its
# checks): there lintian's hardening notes are expected.
if [ "${HARDENED:-1}" = 1 ]; then
    check "lintian: the binary is hardened" test -z "$(grep -E '^I: .* hardening-' "$E2E_TMP/lintian.log")"
fi

DEPENDS="$(dpkg-deb -f "$DEB" Depends)"
# Qt's French texts (its edit menus, the buttons of its boxes) come with
# qt6-translations-l10n, only a recommendation of Qt's own packages.
for dep in fonts-liberation fonts-urw-base35 cups-client libcups2 qt6-translations-l10n libqt6widgets6 libc6; do
    check "depends on $dep" grep -q "$dep" <<<"$DEPENDS"
done
check "recommends qt6-wayland" grep -qx "qt6-wayland" <<<"$(dpkg-deb -f "$DEB" Recommends)"

ROOT="$E2E_TMP/root"
dpkg-deb -x "$DEB" "$ROOT"
check "program installed" test -x "$ROOT/usr/bin/quobelin"
check "no RPATH in the installed program" test -z "$(readelf -d "$ROOT/usr/bin/quobelin" | grep -E 'RPATH|RUNPATH')"
check "French manual page installed" zgrep -q '^\.SH NOM' "$ROOT/usr/share/man/man1/quobelin.1.gz"
check "desktop file installed" test -f "$ROOT/usr/share/applications/org.example.quobelin.desktop"

e2e_start_xvfb
QUOBELIN="$ROOT/usr/bin/quobelin"
e2e_start_app
read -r _ _ WIDTH HEIGHT < <(e2e_geometry "$E2E_WINDOW")
check "installed program shows its main window" test "$WIDTH" = 639 -a "$HEIGHT" = 478
