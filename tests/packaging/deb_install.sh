#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, unpacks it into a temporary root and starts the
# installed program under Xvfb: its main window must come up.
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

DEPENDS="$(dpkg-deb -f "$DEB" Depends)"
for dep in fonts-liberation fonts-urw-base35 cups-client libcups2 libqt6widgets6 libc6; do
    check "depends on $dep" grep -q "$dep" <<<"$DEPENDS"
done

ROOT="$E2E_TMP/root"
dpkg-deb -x "$DEB" "$ROOT"
check "program installed" test -x "$ROOT/usr/bin/quobelin"
check "desktop file installed" test -f "$ROOT/usr/share/applications/org.example.quobelin.desktop"

e2e_start_xvfb
QUOBELIN="$ROOT/usr/bin/quobelin"
e2e_start_app
read -r _ _ WIDTH HEIGHT < <(e2e_geometry "$E2E_WINDOW")
check "installed program shows its main window" test "$WIDTH" = 639 -a "$HEIGHT" = 478
