# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/run and scripts/test: installs the missing packages and
# configures the build directory. Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUOBELIN_BUILD_DIR:-$ROOT/build}"
# Paths below the checkout are hashed relative to it, so that ccache serves
# a fresh clone from what another checkout compiled.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

# ensure_packages LIST...: installs what is missing of the named lists,
# scripts/packages-LIST ("run": building and running the program; "test":
# what the tests add).
ensure_packages() {
    local list wanted=() missing=()
    for list in "$@"; do
        mapfile -t -O "${#wanted[@]}" wanted < <(sed -e 's/#.*//' -e 's/\s//g' -e '/^$/d' "$ROOT/scripts/packages-$list")
    done
    for p in "${wanted[@]}"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != "installed" ]; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Paquets manquants. Installez-les avec :" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installation de : ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build [cmake options...]: configures $BUILD and builds the
# targets named in $TARGETS (every target when it is empty).
configure_and_build() {
    cmake -S "$ROOT" -B "$BUILD" "$@" >/dev/null
    local targets=()
    [ -n "${TARGETS:-}" ] && targets=(--target $TARGETS)
    cmake --build "$BUILD" --parallel "$(nproc)" "${targets[@]}"
}

# Starts a private Xvfb of the given screen size on a display it picks itself
# (-displayfd), exports DISPLAY and sets XVFB_PID; the caller stops it. It
# does not reset when its last client leaves (-noreset), which would turn
# away a program connecting at that moment.
start_private_xvfb() { # WIDTHxHEIGHTxDEPTH
    local fifo n=""
    fifo="$(mktemp -u /tmp/quobelin-displayfd.XXXXXX)"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    read -r -t 20 n <"$fifo" || true
    rm -f "$fifo"
    [ -n "$n" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$n"
}

# Prints the address of the Debian archive this machine's apt sources name
# for its own release (one-line lists or deb822 .sources), the security
# archive aside; http://deb.debian.org/debian when none does.
debian_mirror() {
    local codename file uri=""
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        uri="$(awk -v suite="$codename" '
            function found() { if (uris != "" && suites != "") { print uris; done = 1; exit } uris = ""; suites = "" }
            /^deb[ \t]/ { i = 2; if ($i ~ /^\[/) while ($i !~ /\]$/) i++
                          if ($i ~ /\]$/ && $2 ~ /^\[/) i++
                          if ($(i + 1) == suite) { print $i; done = 1; exit } }
            /^URIs:/    { uris = $2 }
            /^Suites:/  { for (i = 2; i <= NF; i++) if ($i == suite) suites = suite }
            /^[ \t]*$/  { found() }
            END         { if (!done) found() }
        ' "$file")"
        [ -n "$uri" ] && break
    done
    echo "${uri:-http://deb.debian.org/debian}"
}
