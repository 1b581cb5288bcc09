#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The two package lists: scripts/run installs scripts/packages-run and what
# apt-get pulls in with it, which must hold none of the programs the tests
# drive (servers, compositors, checkers); scripts/test adds
# scripts/packages-test, which must bring every one of them. Each program is
# traced to the package that ships it here, so a list that names a
# metapackage (cups, imagemagick) is judged by what it really installs.
# Usage: package_lists.sh <source dir>
set -euo pipefail
SOURCE="$1"
export PATH=/usr/sbin:/usr/bin:/sbin:/bin

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
names() { sed -e 's/#.*//' -e 's/\s//g' -e '/^$/d' "$SOURCE/scripts/packages-$1"; }
# Every package apt-get installs for the given ones without recommendations.
closure() {
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances "$@" | grep -v '^ ' | sort -u
}

mapfile -t run < <(names run)
mapfile -t test < <(names test)
[ ${#run[@]} -gt 0 ] || fail "scripts/packages-run names no package"
twice="$(printf '%s\n' "${run[@]}" "${test[@]}" | sort | uniq -d)"
[ -z "$twice" ] || fail "listed twice: $twice"

run_closure="$(closure "${run[@]}")"
all_closure="$(closure "${run[@]}" "${test[@]}")"

# The test rig: every program or module the tests, benchmarks and
# screenshots run besides the program itself and the build.
rig=(Xvfb xauth xdotool xclip xwininfo xprop import compare
     weston sway
     cupsd lpadmin lpstat cupsenable cupsdisable pdftoppm
     dbus-run-session /usr/libexec/at-spi-bus-launcher
     desktop-file-validate appstreamcli file lintian debootstrap ccache clang++)
for program in "${rig[@]}"; do
    path="$(command -v "$program" || true)"
    [ -n "$path" ] || { fail "$program is not installed"; continue; }
    owner="$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1)"
    [ -n "$owner" ] || { fail "no package ships $path"; continue; }
    grep -qx "$owner" <<<"$run_closure" && fail "$program ($owner) comes with scripts/packages-run"
    grep -qx "$owner" <<<"$all_closure" || fail "$program ($owner) comes with neither list"
done
module="$(/usr/bin/python3 -c 'import pyatspi, os; print(os.path.dirname(pyatspi.__file__))' 2>/dev/null || true)"
if [ -z "$module" ]; then
    fail "the Python module pyatspi is not installed"
else
    owner="$(dpkg -S "$module" | head -1 | cut -d: -f1)"
    grep -qx "$owner" <<<"$run_closure" && fail "pyatspi ($owner) comes with scripts/packages-run"
    grep -qx "$owner" <<<"$all_closure" || fail "pyatspi ($owner) comes with neither list"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package lists: OK (${#run[@]} to build and run, ${#test[@]} more for the tests)"
