#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The two package lists: scripts/run installs scripts/packages-run and what
# apt-get pulls in with it, which must be what the Debian package needs to
# build and run and hold none of the programs the tests drive (servers,
# compositors, checkers); scripts/test adds scripts/packages-test, which
# must bring every one of them. Each program is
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

# The run list is what the Debian package names: the build's Build-Depends
# (debhelper aside, the packaging's own tool) with build-essential, which
# Debian assumes, and what the installed program Depends on or Recommends
# beside the libraries the scan finds. A need added to one and not the
# other shows here.
control_names() { # field...
    local fields
    fields="$(IFS='|'; echo "$*")"
    sed '/^#/d' "$SOURCE/debian/control" |
        awk -v fields="^($fields):" '
            /^[^ \t]/ { on = ($0 ~ fields); sub(/^[^:]*:/, "") }
            on { print }' |
        tr ',|' '\n\n' | sed -e 's/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/:any//; s/\s//g' |
        grep -v -e '^$' -e '^\${' | sort -u
}
mapfile -t control < <({ echo build-essential; control_names Build-Depends Depends Recommends; } |
    grep -v -e '^debhelper-compat$' -e '^debhelper$')
[ ${#control[@]} -gt 1 ] || fail "debian/control names no package"
run_closure="$(closure "${run[@]}")"
for p in "${control[@]}"; do
    grep -qx "$p" <<<"$run_closure" || fail "debian/control names $p, which scripts/packages-run does not bring"
done
named="$(printf '%s\n' "${control[@]}")"
for p in "${run[@]}"; do
    grep -qx "$p" <<<"$named" || fail "scripts/packages-run lists $p, which debian/control does not name"
done

all_closure="$(closure "${run[@]}" "${test[@]}")"

# The test rig: every program or module the tests, benchmarks and
# screenshots run besides the program itself and the build.
rig=(Xvfb xauth xdotool xclip xwininfo xprop import compare
     weston sway gnome-shell gnome-screenshot kwin_wayland kwin_x11
     cupsd lpadmin lpstat cupsenable cupsdisable pdftoppm
     dbus-run-session /usr/libexec/at-spi-bus-launcher orca speech-dispatcher
     desktop-file-validate appstreamcli file lintian debootstrap dh ccache clang++)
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
