#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private print spooler for the printing tests.
#
#   cups.sh <command> [args...]
#
# starts a cupsd of its own in a fresh temporary folder (configuration, spool,
# logs, cache and state there; it listens only on a unix socket there), adds
# one raw queue "sheet" whose backend stores every job it receives, makes it
# the default, runs the command with CUPS_SERVER pointing at that socket,
# then stops the spooler and removes the folder. Nothing of the machine's own
# printing is read or changed.
#
# The command gets in its environment:
#   CUPS_SERVER             the private spooler's socket
#   QUOBELIN_CUPS_QUEUE     the queue's name ("sheet")
#   QUOBELIN_CUPS_URI       the queue's device URI, to add it again
#   QUOBELIN_CUPS_SPOOL     the spooler's own folder, where it files each
#                           document it has received whole: d<id>-001
#   QUOBELIN_CUPS_CAPTURE   the folder where the backend stores the jobs:
#                           <id>.pdf (the document as it reached the printer),
#                           <id>.title, <id>.copies, <id>.options
#   QUOBELIN_CUPS_ABSENT=1  instead of all this when cupsd is not installed
#
# The command's exit code is the script's. QUOBELIN_CUPS_KEEP=1 keeps the
# folder for a look at the logs.
set -euo pipefail

CUPSD="$(command -v cupsd || echo /usr/sbin/cupsd)"
LPADMIN="$(command -v lpadmin || echo /usr/sbin/lpadmin)"
SYSTEM_SERVERBIN=/usr/lib/cups
QUEUE=sheet

if [ $# -eq 0 ]; then
    echo "usage: $0 <command> [args...]" >&2
    exit 2
fi

if [ ! -x "$CUPSD" ] || [ ! -x "$LPADMIN" ]; then
    echo "cups.sh: cupsd is not installed; the printing tests skip" >&2
    QUOBELIN_CUPS_ABSENT=1 exec "$@"
fi

ROOT="$(mktemp -d /tmp/quobelin-cups.XXXXXX)"
CUPSD_PID=""
WATCHDOG_PID=""

cleanup() {
    [ -n "$WATCHDOG_PID" ] && kill "$WATCHDOG_PID" 2>/dev/null || true
    if [ -n "$CUPSD_PID" ] && kill -0 "$CUPSD_PID" 2>/dev/null; then
        kill -TERM "$CUPSD_PID" 2>/dev/null || true
        local i
        for i in $(seq 1 50); do
            kill -0 "$CUPSD_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$CUPSD_PID" 2>/dev/null || true
        wait "$CUPSD_PID" 2>/dev/null || true
    fi
    if [ -n "${QUOBELIN_CUPS_KEEP:-}" ]; then
        echo "cups.sh: kept $ROOT" >&2
    else
        rm -rf "$ROOT"
    fi
}
trap cleanup EXIT

mkdir -p "$ROOT"/{etc,spool,tmp,cache,state,log,capture,bin}
# cupsd refuses programs in a folder that others may write to.
chmod 0755 "$ROOT" "$ROOT/bin"
chmod 0777 "$ROOT/capture"
SOCKET="$ROOT/cups.sock"

# A ServerBin of our own: the system's programs, plus our backend.
for entry in "$SYSTEM_SERVERBIN"/*; do
    [ "$(basename "$entry")" = backend ] && continue
    ln -s "$entry" "$ROOT/bin/"
done
mkdir "$ROOT/bin/backend"
chmod 0755 "$ROOT/bin/backend"
for entry in "$SYSTEM_SERVERBIN"/backend/*; do
    ln -s "$entry" "$ROOT/bin/backend/"
done

# The capture backend. Called without arguments it lists its device; for a
# job it gets: job-id user title copies options [file], the document on
# stdin when there is no file, and the folder in DEVICE_URI (capture:/path).
cat >"$ROOT/bin/backend/capture" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct capture "Unknown" "Quobelin test capture"'
    exit 0
fi
dir="${DEVICE_URI#capture:}"
id="$1"
printf '%s' "$3" >"$dir/$id.title.part"
printf '%s' "$4" >"$dir/$id.copies"
printf '%s' "$5" >"$dir/$id.options"
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$dir/$id.pdf.part" || exit 1
mv "$dir/$id.pdf.part" "$dir/$id.pdf"
# The title file last: its presence tells the test the job is complete.
mv "$dir/$id.title.part" "$dir/$id.title"
exit 0
EOF
# Owned by root and not writable by others, or cupsd will not run it; 0700
# makes cupsd run it as root, so it may write to the capture folder.
chmod 0700 "$ROOT/bin/backend/capture"

cat >"$ROOT/etc/cups-files.conf" <<EOF
ServerRoot $ROOT/etc
ServerBin $ROOT/bin
DataDir /usr/share/cups
RequestRoot $ROOT/spool
TempDir $ROOT/tmp
CacheDir $ROOT/cache
StateDir $ROOT/state
AccessLog $ROOT/log/access_log
ErrorLog $ROOT/log/error_log
PageLog $ROOT/log/page_log
Printcap $ROOT/state/printcap
SystemGroup root
FileDevice No
EOF

cat >"$ROOT/etc/cupsd.conf" <<EOF
Listen $SOCKET
LogLevel debug
MaxLogSize 0
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
PreserveJobFiles Yes
PreserveJobHistory Yes
MaxJobs 0
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
DefaultPolicy default
EOF

"$CUPSD" -f -c "$ROOT/etc/cupsd.conf" -s "$ROOT/etc/cups-files.conf" \
    >"$ROOT/log/cupsd.out" 2>&1 &
CUPSD_PID=$!
# Should this script be killed outright (a test runner's timeout), the
# spooler and its folder go with it.
# A killed script stays a zombie until its parent reaps it: that counts as
# gone too.
(
    while [ -r /proc/$$/stat ] && [ "$(cut -d' ' -f3 /proc/$$/stat 2>/dev/null)" != Z ]; do sleep 1; done
    kill -TERM "$CUPSD_PID" 2>/dev/null
    sleep 2
    [ -n "${QUOBELIN_CUPS_KEEP:-}" ] || rm -rf "$ROOT"
) >/dev/null 2>&1 &
WATCHDOG_PID=$!

export CUPS_SERVER="$SOCKET"
# Only the spooler names the default printer.
unset PRINTER LPDEST
export HOME="$ROOT/state"

ready=""
for i in $(seq 1 100); do
    if lpstat -r 2>/dev/null | grep -q 'is running'; then ready=1; break; fi
    kill -0 "$CUPSD_PID" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$ready" ]; then
    echo "cups.sh: the private cupsd did not start" >&2
    cat "$ROOT/log/cupsd.out" "$ROOT/log/error_log" >&2 2>/dev/null || true
    exit 1
fi

"$LPADMIN" -p "$QUEUE" -E -v "capture:$ROOT/capture"
"$LPADMIN" -d "$QUEUE"

export QUOBELIN_CUPS_QUEUE="$QUEUE"
export QUOBELIN_CUPS_URI="capture:$ROOT/capture"
export QUOBELIN_CUPS_CAPTURE="$ROOT/capture"
export QUOBELIN_CUPS_SPOOL="$ROOT/spool"

rc=0
"$@" || rc=$?
exit "$rc"
