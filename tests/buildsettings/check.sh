#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Build settings with quotes, backslashes and accented letters: the
# generated header compiles and the program reads each setting as typed.
#   check.sh <source dir> <C++ compiler>
set -euo pipefail
SOURCE="$1" CXX_COMPILER="$2"
WORK="$(mktemp -d /tmp/quobelin-settings.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

EMAIL='cabinet+"test"@example.org'
WEB='https://example.org/a\b?c="d"'
NOTICE='(c) Cabinet "Vardosse" \ Hélène Œuvre\'
cmake -S "$SOURCE/tests/buildsettings" -B "$WORK" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" \
    -DQUOBELIN_SOURCE_DIR="$SOURCE" \
    -DQUOBELIN_AUTHOR_EMAIL="$EMAIL" -DQUOBELIN_AUTHOR_WEB="$WEB" -DQUOBELIN_MAKER_NOTICE="$NOTICE" >/dev/null
cmake --build "$WORK" >/dev/null
GOT="$("$WORK/print_settings")"
WANTED="$(printf '%s\n%s\n%s' "$EMAIL" "$WEB" "$NOTICE")"
if [ "$GOT" != "$WANTED" ]; then
    echo "FAIL: the settings read back otherwise:" >&2
    diff <(echo "$WANTED") <(echo "$GOT") >&2 || true
    exit 1
fi
echo "ok: the settings read back as typed"
