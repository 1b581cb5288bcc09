#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on the desktops Debian users run, started as their sessions
# start it: GNOME Shell under Wayland (headless, one virtual monitor; the
# program picks XWayland there) and under X11 (on Xvfb), KWin under Wayland
# (its output a window of Xvfb; the program on Wayland) and under X11 (on
# Xvfb). On each, at 100 %: the main window centred (within 20 pixels), its
# corners clean (outside its outline every pixel is the desktop's, no
# shadow), the quit question and the About box over it (their centres
# within 40 pixels of its centre), the About box's corners clean, and the
# desktop's own close request, with the About box up, ending the program
# with 0; ten starts and quits without a hang; under GNOME, a start under
# its overview, the computed sample shown once the overview closes; at
# 200 %, the main window at twice its size, centred, its pictures sharper
# than the 100 % ones scaled.
# Usage: desktop.sh gnome-wayland|gnome-x11|kwin-wayland|kwin-x11
source "$E2E_DIR/lib.sh"
DESKTOP="$1"
case "$DESKTOP" in gnome-wayland | gnome-x11 | kwin-wayland | kwin-x11) ;; *) fail "unknown desktop '$DESKTOP'" ;; esac
MAIN_OUTLINE=0,0,639,478,118
ABOUT_OUTLINE=3,2,402,236,85
FADER=8,152,377,25
# The desktop's screen, in pixels at 100 %.
SCREEN_W=1280
SCREEN_H=1024
# GNOME's background, solid (the settings below), so that what shows
# through is known.
GNOME_DESKTOP_RGB=51,102,153

PIDS=()      # what this test started for the desktop, stopped in reverse
RUNTIME=""   # the desktop's private runtime folder
DRIVER_IN="" # GNOME under Wayland: the remote desktop driver's input
desktop_cleanup() {
    [ -n "$E2E_APP_PID" ] && kill "$E2E_APP_PID" 2>/dev/null || true
    desktop_down
    e2e_cleanup
}
trap desktop_cleanup EXIT

# ---------------------------------------------------------------- the desktops

start_bg() { # log command... : started in the background, stopped at the end
    local log="$1"
    shift
    # Gone before the command starts: what an earlier one wrote there must
    # not be read as this one's.
    rm -f "$log"
    "$@" >"$log" 2>&1 &
    PIDS+=($!)
}

desktop_down() {
    local i
    [ -n "$DRIVER_IN" ] && exec 7>&- && DRIVER_IN=""
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[$i]}" 2>/dev/null || true; done
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do wait "${PIDS[$i]}" 2>/dev/null || true; done
    PIDS=()
    [ -n "$E2E_XVFB_PID" ] && { kill "$E2E_XVFB_PID" 2>/dev/null || true; wait "$E2E_XVFB_PID" 2>/dev/null || true; }
    E2E_XVFB_PID=""
    [ -n "$RUNTIME" ] && rm -rf "$RUNTIME"
    RUNTIME=""
}

desktop_alive() { # the processes started for the desktop all run
    local pid
    for pid in "${PIDS[@]}"; do
        kill -0 "$pid" 2>/dev/null || fail "$DESKTOP: a process of the desktop ended: $(tail -3 "$E2E_TMP"/desktop-*.log)"
    done
}

# Private buses, runtime folder and home: nothing of the machine's session.
private_session() {
    RUNTIME="$(mktemp -d /tmp/quobelin-desktop.XXXXXX)"
    chmod 700 "$RUNTIME"
    export XDG_RUNTIME_DIR="$RUNTIME" HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config"
    mkdir -p "$XDG_CONFIG_HOME"
    unset XDG_SESSION_TYPE XDG_CURRENT_DESKTOP QT_QPA_PLATFORM WAYLAND_DISPLAY
    # The system bus a session has (GNOME Shell stops without one); no
    # system service answers on it.
    start_bg "$E2E_TMP/desktop-system-bus.log" dbus-daemon --session --nofork --address="unix:path=$RUNTIME/system_bus"
    start_bg "$E2E_TMP/desktop-bus.log" dbus-daemon --session --nofork --address="unix:path=$RUNTIME/bus"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$RUNTIME/system_bus" DBUS_SESSION_BUS_ADDRESS="unix:path=$RUNTIME/bus"
    buses_up() { [ -S "$RUNTIME/system_bus" ] && [ -S "$RUNTIME/bus" ]; }
    e2e_wait_until "the private buses" buses_up
}

bus_name_owned() { # name
    desktop_alive
    gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# GNOME as Debian installs it (XDG_CURRENT_DESKTOP=GNOME brings the
# shell's own defaults: dialogs attached to their window among them), with
# a solid background, no hot corner, no notice banners and no lock.
gnome_settings() {
    local schemas="$E2E_TMP/schemas"
    mkdir -p "$schemas"
    cp /usr/share/glib-2.0/schemas/*.xml /usr/share/glib-2.0/schemas/*.override "$schemas"/
    cat >"$schemas/99_quobelin-test.gschema.override" <<EOF
[org.gnome.desktop.interface]
enable-hot-corners=false
[org.gnome.desktop.notifications]
show-banners=false
[org.gnome.desktop.background]
picture-uri=''
picture-uri-dark=''
primary-color='#336699'
color-shading-type='solid'
[org.gnome.desktop.screensaver]
lock-enabled=false
[org.gnome.desktop.session]
idle-delay=uint32 0
EOF
    glib-compile-schemas "$schemas"
    export GSETTINGS_SCHEMA_DIR="$schemas" GSETTINGS_BACKEND=memory XDG_CURRENT_DESKTOP=GNOME
}

# What GNOME's settings daemon does at a scale: Xft.dpi for X11 programs.
x11_scale() { # scale
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$((96 * $1))
"
}

# The screen as the desktop shows it, as a PNG of its pixels.
shot() { # file
    case "$DESKTOP" in
    gnome-wayland) gnome-screenshot -f "$1" 2>/dev/null ;;
    kwin-wayland) import -window root -crop "$((SCREEN_W * SCALE))x$((SCREEN_H * SCALE))+0+0" +repage "$1" ;;
    *) import -window root "$1" ;;
    esac
}

desktop_shows() { # rgb: the middle of the screen
    desktop_alive
    shot "$E2E_TMP/desktop.png" 2>/dev/null &&
        [ "$(e2e_pixel "$E2E_TMP/desktop.png" $((SCREEN_W * SCALE / 2)) $((SCREEN_H * SCALE / 2)))" = "$1" ]
}

# GNOME's desktop, not its overview, whose workspace shows the same colour
# in the middle: the colour near the left edge below the top bar, and above
# the bottom edge, where the overview shows its own grey and its dash.
gnome_desktop_shows() { # [window]: the middle is a window's
    local seen="$E2E_TMP/desktop.png"
    if [ -n "${1:-}" ]; then
        desktop_alive
        seen="$E2E_TMP/with-window.png"
        shot "$seen" 2>/dev/null || return 1
    else
        desktop_shows "$GNOME_DESKTOP_RGB" || return 1
    fi
    [ "$(e2e_pixel "$seen" $((20 * SCALE)) $((60 * SCALE)))" = "$GNOME_DESKTOP_RGB" ] &&
        [ "$(e2e_pixel "$seen" $((SCREEN_W * SCALE / 2)) $(((SCREEN_H - 30) * SCALE)))" = "$GNOME_DESKTOP_RGB" ]
}
gnome_overview_shows() {
    desktop_alive
    shot "$E2E_TMP/desktop.png" 2>/dev/null &&
        [ "$(e2e_pixel "$E2E_TMP/desktop.png" $((20 * SCALE)) $((60 * SCALE)))" != "$GNOME_DESKTOP_RGB" ]
}
# The shell starts with its overview shown, once it has started: waited
# for, then closed as a user does, with Escape (a change of the monitor's
# scale in between may close it first).
gnome_overview_at_start() { e2e_wait_until "GNOME's overview at start" gnome_overview_shows; }
gnome_overview_closed() { # [window]
    escaped() { press Escape; gnome_desktop_shows "$@"; }
    e2e_wait_until "GNOME's desktop" escaped "$@"
}

# Keys by their xdotool names; GNOME under Wayland reads only its own
# input devices: there through the remote desktop driver, by evdev code.
declare -A EVDEV=([Escape]=1 [Return]=28 [ctrl+q]=29,16 [ctrl+i]=29,23 [super]=125)
press() { # key
    case "$DESKTOP" in
    gnome-wayland)
        echo "keys ${EVDEV[$1]}" >&7
        ;;
    kwin-wayland)
        # Into KWin's output window, which hands them to its focused window.
        DISPLAY="$HOST_DISPLAY" xdotool windowfocus "$KWIN_OUTPUT" key "$1"
        ;;
    *) xdotool key "$1" ;;
    esac
}

desktop_up() { # scale
    SCALE="$1"
    private_session
    case "$DESKTOP" in
    gnome-wayland)
        gnome_settings
        export XDG_SESSION_TYPE=wayland
        start_bg "$E2E_TMP/desktop-shell.log" gnome-shell --headless --wayland \
            --virtual-monitor "$((SCREEN_W * SCALE))x$((SCREEN_H * SCALE))" --wayland-display quobelin-gnome
        export WAYLAND_DISPLAY=quobelin-gnome
        x11_display() { desktop_alive; grep -qs 'Using public X11 display' "$E2E_TMP/desktop-shell.log"; }
        e2e_wait_until "GNOME Shell's XWayland" x11_display
        DISPLAY="$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$E2E_TMP/desktop-shell.log" | head -1)"
        export DISPLAY
        e2e_wait_until "GNOME Shell's screenshots" bus_name_owned org.gnome.Shell.Screenshot
        gnome_overview_at_start
        export XAUTHORITY
        XAUTHORITY="$(ls "$RUNTIME"/.mutter-Xwaylandauth.* | head -1)"
        if [ "$SCALE" != 1 ]; then
            local serial
            serial="$(gdbus call --session -d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig \
                -m org.gnome.Mutter.DisplayConfig.GetCurrentState | sed -n 's/^(uint32 \([0-9]*\),.*/\1/p')"
            gdbus call --session -d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig \
                -m org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig "$serial" 1 \
                "[(0, 0, $SCALE.0, 0, true, [('Meta-0', '$((SCREEN_W * SCALE))x$((SCREEN_H * SCALE))@60.000', {})])]" \
                "{}" >/dev/null
            x11_scale "$SCALE"
        fi
        rm -f "$E2E_TMP/driver"
        mkfifo "$E2E_TMP/driver"
        # Its input opened in the background: opening a pipe waits for its
        # other end, which this shell opens next.
        rm -f "$E2E_TMP/desktop-driver.log"
        /usr/bin/python3 "$E2E_DIR/remote_desktop.py" <"$E2E_TMP/driver" >"$E2E_TMP/desktop-driver.log" 2>&1 &
        PIDS+=($!)
        exec 7>"$E2E_TMP/driver"
        DRIVER_IN="$E2E_TMP/driver"
        driver_ready() { desktop_alive; grep -qs '^ready' "$E2E_TMP/desktop-driver.log"; }
        e2e_wait_until "the remote desktop session" driver_ready
        gnome_overview_closed
        ;;
    gnome-x11)
        gnome_settings
        export XDG_SESSION_TYPE=x11
        E2E_SCREEN_W=$((SCREEN_W * SCALE)) E2E_SCREEN_H=$((SCREEN_H * SCALE)) e2e_start_xvfb
        [ "$SCALE" != 1 ] && x11_scale "$SCALE"
        start_bg "$E2E_TMP/desktop-shell.log" gnome-shell --x11
        e2e_wait_until "GNOME Shell" bus_name_owned org.gnome.Shell.Screenshot
        gnome_overview_at_start
        gnome_overview_closed
        ;;
    kwin-wayland)
        E2E_SCREEN_W=$((SCREEN_W * SCALE + 64)) E2E_SCREEN_H=$((SCREEN_H * SCALE + 64)) e2e_start_xvfb
        HOST_DISPLAY="$DISPLAY"
        # The Debian binary carries a file capability, which a container
        # refuses to run; a copy carries none.
        cp /usr/bin/kwin_wayland "$E2E_TMP/kwin_wayland"
        # The output's scale as the display settings keep it: KWin 5 takes
        # --scale; KWin 6 gives an output it has no settings for the scale
        # its physical size asks (none for this one: 1) and reads the
        # user's choice from this file.
        cat >"$XDG_CONFIG_HOME/kwinoutputconfig.json" <<EOF
[{"name": "outputs", "data": [{"connectorName": "X11-0", "scale": $SCALE,
  "mode": {"width": $((SCREEN_W * SCALE)), "height": $((SCREEN_H * SCALE)), "refreshRate": 60000}}]},
 {"name": "setups", "data": [{"lidClosed": false,
  "outputs": [{"enabled": true, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}]
EOF
        start_bg "$E2E_TMP/desktop-kwin.log" "$E2E_TMP/kwin_wayland" --x11-display "$HOST_DISPLAY" \
            --width "$SCREEN_W" --height "$SCREEN_H" --scale "$SCALE" --socket quobelin-kwin --no-lockscreen
        export WAYLAND_DISPLAY=quobelin-kwin XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
        e2e_wait_until "KWin" bus_name_owned org.kde.KWin
        # Its output: the window of the output's size on the X server, once
        # it is shown (KWin makes other windows there too).
        kwin_output() {
            desktop_alive
            local size="$((SCREEN_W * SCALE))x$((SCREEN_H * SCALE))" id
            for id in $(xwininfo -root -children 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) .* ${size}+0+0 .*/\1/p"); do
                xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && KWIN_OUTPUT="$id" && return 0
            done
            return 1
        }
        e2e_wait_until "KWin's output" kwin_output
        e2e_wait_until "KWin's desktop" desktop_shows 0,0,0
        ;;
    kwin-x11)
        export XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=KDE
        E2E_SCREEN_W=$((SCREEN_W * SCALE)) E2E_SCREEN_H=$((SCREEN_H * SCALE)) e2e_start_xvfb
        [ "$SCALE" != 1 ] && x11_scale "$SCALE"
        start_bg "$E2E_TMP/desktop-kwin.log" kwin_x11
        e2e_wait_until "KWin" bus_name_owned org.kde.KWin
        kwin_managing() { desktop_alive; xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
        e2e_wait_until "KWin managing the screen" kwin_managing
        ;;
    esac
    shot "$E2E_TMP/desktop.png"
}

# ---------------------------------------------------------------- the program on it

# In the sanitizer build: full stacks, which the suppressions of what Qt's
# Wayland plugin keeps until exit need (tests/lsan.supp).
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"

app_start() {
    case "$DESKTOP" in
    kwin-wayland) env -u DISPLAY "$QUOBELIN" >"$E2E_TMP/app.log" 2>&1 & ;;
    *) "$QUOBELIN" >"$E2E_TMP/app.log" 2>&1 & ;;
    esac
    E2E_APP_PID=$!
}

# KWin under Wayland: runs a script (its text on the input, printing
# "NAME-end" last) under the name given, and waits until it has run: a
# script runs after the call that starts it returns; unloaded before it
# has run, it would not run at all.
kwin_script() { # what name <script
    local script="$E2E_TMP/$2.js"
    cat >"$script"
    gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.loadScript "$script" "$2" >/dev/null
    gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.start >/dev/null
    kwin_script_ran() { desktop_alive; grep -qsx "js: $1-end" "$E2E_TMP/desktop-kwin.log"; }
    e2e_wait_until "$1" kwin_script_ran "$2"
    gdbus call --session -d org.kde.KWin -o /Scripting -m org.kde.kwin.Scripting.unloadScript "$2" >/dev/null
    rm -f "$script"
}
# A name of its own for each script (they run in subshells: no counter).
kwin_script_name() { echo "quobelin$(date +%s%N)"; }

# KWin under Wayland: its windows as its scripting lists them, a line each:
# "x y width height caption", in the screen's pixels.
kwin_windows() {
    local name
    name="$(kwin_script_name)"
    kwin_script "KWin's list of windows" "$name" <<EOF
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; i++) {
    var g = list[i].frameGeometry;
    print("$name " + g.x + " " + g.y + " " + g.width + " " + g.height + " " + list[i].caption);
}
print("$name-end");
EOF
    # KWin 6 (Debian 13) gives a window placed between pixels a fractional
    # place (457.5), KWin 5 (Debian 12) whole ones: rounded to the pixel.
    sed -n "s/^js: $name \([-0-9.]* [-0-9.]* [0-9.]* [0-9.]*\) /\1 /p" "$E2E_TMP/desktop-kwin.log" |
        awk -v s="$SCALE" 'function px(v) { return int(v * s + (v < 0 ? -0.5 : 0.5)) }
            match($0, /^[-0-9.]+ [-0-9.]+ [0-9.]+ [0-9.]+ /) {
            split(substr($0, 1, RLENGTH), g, " "); print px(g[1]), px(g[2]), px(g[3]), px(g[4]), substr($0, RLENGTH + 1) }'
}

# Prints "x y width height" of the program's window (main, Confirmation or
# " A propos"), in the screen's pixels; nothing while there is none. With
# "frame", the window's frame (KWin under Wayland gives it always).
geometry() { # main|name-prefix [frame]
    local id X Y W H
    if [ "$DESKTOP" = kwin-wayland ]; then
        local caption="$1"
        [ "$1" = main ] && caption="$QUOBELIN_TITLE"
        # KWin's captions lose their leading blanks (" A propos").
        kwin_windows | awk -v c="$caption" 'BEGIN { sub(/^ +/, "", c) } match($0, /^[-0-9]+ [-0-9]+ [0-9]+ [0-9]+ /) {
            if (index(substr($0, RLENGTH + 1), c) == 1) { print substr($0, 1, RLENGTH - 1); exit } }'
        return
    fi
    id="$(quobelin_windows "$1" "$E2E_APP_PID" | head -1)"
    [ -n "$id" ] || return 0
    eval "$(xwininfo -id "$id" | awk -F: '/Absolute upper-left X/ { print "X=" $2 } /Absolute upper-left Y/ { print "Y=" $2 }
        /^ *Width/ { print "W=" $2 } /^ *Height/ { print "H=" $2 }' | tr -d ' ')"
    if [ "${2:-}" = frame ]; then
        # With the frame the window manager drew around it.
        local left=0 right=0 top=0 bottom=0
        read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null |
            sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p') || true
        X=$((X - ${left:-0})) Y=$((Y - ${top:-0})) W=$((W + ${left:-0} + ${right:-0})) H=$((H + ${top:-0} + ${bottom:-0}))
    fi
    echo "$X $Y $W $H"
}

# The main window holds the keyboard focus: keys pressed then reach it (a
# key pressed while the desktop hands the focus back from a closed box
# would reach no window, as it would a user's).
main_active() {
    e2e_app_alive || fail "the program ended: $(tail -5 "$E2E_TMP/app.log")"
    if [ "$DESKTOP" = kwin-wayland ]; then
        local name
        name="$(kwin_script_name)"
        kwin_script "KWin's active window" "$name" <<EOF
var w = workspace.activeWindow || workspace.activeClient;
print("$name " + (w ? w.caption : ""));
print("$name-end");
EOF
        grep -qxF "js: $name $QUOBELIN_TITLE" "$E2E_TMP/desktop-kwin.log"
        return
    fi
    local focused main
    focused="$(xdotool getwindowfocus 2>/dev/null)" || return 1
    main="$(quobelin_windows main "$E2E_APP_PID" | head -1)"
    [ -n "$main" ] && [ "$focused" = "$main" ]
}

GEOMETRY=""
has_window() { # main|name-prefix
    e2e_app_alive || fail "the program ended: $(tail -5 "$E2E_TMP/app.log")"
    GEOMETRY="$(geometry "$1")"
    [ -n "$GEOMETRY" ]
}
no_window() { [ -z "$(geometry "$1")" ]; }

main_painted() { # the start-up pie on the screen
    has_window main || return 1
    local x y w h
    read -r x y w h <<<"$GEOMETRY"
    shot "$E2E_TMP/screen.png" 2>/dev/null &&
        [ "$(e2e_pixel "$E2E_TMP/screen.png" $((x + 492 * SCALE)) $((y + 228 * SCALE)))" = 255,128,0 ]
}

# The desktop's close request for the main window: the window manager's
# under X11 (asked as a taskbar asks it), KWin's own under Wayland.
close_main() {
    if [ "$DESKTOP" = kwin-wayland ]; then
        local name
        name="$(kwin_script_name)"
        kwin_script "KWin's close request" "$name" <<EOF
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; i++)
    if (list[i].caption == "$QUOBELIN_TITLE")
        list[i].closeWindow();
print("$name-end");
EOF
        return
    fi
    "$WM_DELETE" --through-wm "$(quobelin_windows main "$E2E_APP_PID" | head -1)"
}

centre() { # x y w h: prints the centre
    echo "$(($1 + $3 / 2)) $(($2 + $4 / 2))"
}
within() { # limit a b c d: |a-c| and |b-d| within limit
    local dx=$(($2 - $4)) dy=$(($3 - $5))
    [ "${dx#-}" -le "$1" ] && [ "${dy#-}" -le "$1" ]
}

# Screenshots of the desktop, for e2e_expect_window.
E2E_SHOT=shot

# ---------------------------------------------------------------- X11 reference pictures

# The two windows as X11 shows them without a desktop, shaped by the X
# server, and with the look the desktop's session gives the program: what
# each desktop must show inside their outlines. Under GNOME, Qt's GTK theme
# gives the palette: Qt 6.8's (Debian 13) takes GNOME's colours (the
# drop-down list's face, in the window colour, #faf9f8 instead of white),
# Qt 6.4's (Debian 12) none. The program has the private buses and runtime
# folder it has under the desktop (without a session bus, LeakSanitizer's
# tracer crashed at its exit about six times as often, GTK theme loaded).
private_session
case "$DESKTOP" in
gnome-*) gnome_settings ;;
kwin-*) export XDG_CURRENT_DESKTOP=KDE ;;
esac
e2e_start_xvfb
e2e_start_app
import -window "$E2E_WINDOW" "$E2E_TMP/x11-main.png"
e2e_click "$E2E_WINDOW" 526 108
BOX="$(e2e_wait_window " A propos")"
e2e_wait_about_painted "$BOX" "$E2E_TMP/x11-about.png"
"$WM_DELETE" "$E2E_WINDOW"
e2e_wait_exit
kill "$E2E_XVFB_PID"
wait "$E2E_XVFB_PID" 2>/dev/null || true
E2E_XVFB_PID=""
desktop_down

# ---------------------------------------------------------------- at 100 %

desktop_up 1
app_start
e2e_wait_until "the main window painted" main_painted
read -r MX MY MW MH <<<"$GEOMETRY"
read -r MCX MCY < <(centre "$MX" "$MY" "$MW" "$MH")
check "$DESKTOP: the main window centred (at $MX,$MY, ${MW}x$MH)" \
    within 20 "$MCX" "$MCY" $((SCREEN_W / 2)) $((SCREEN_H / 2))
e2e_expect_window "$DESKTOP: the main window's corners show the desktop" \
    "$E2E_TMP/x11-main.png" "$E2E_TMP/desktop.png" "$MAIN_OUTLINE"
cp "$E2E_TMP/screen.png" "$E2E_TMP/main-shown.png"

e2e_wait_until "the main window active" main_active
press ctrl+q
e2e_wait_until "the quit question" has_window Confirmation
# The box as the user sees it: with the frame the desktop draws.
read -r QX QY QW QH < <(geometry Confirmation frame)
check "$DESKTOP: the quit question over the main window (at $QX,$QY, ${QW}x$QH with its frame)" \
    within 40 $(centre "$QX" "$QY" "$QW" "$QH") "$MCX" "$MCY"
# What lies beneath the About box when it comes: the main window as it
# looks under a box (some desktops dim it), the question aside.
question_settled() {
    shot "$E2E_TMP/question.png" 2>/dev/null || return 1
    local now
    now="$(md5sum <"$E2E_TMP/question.png")"
    [ "$now" = "$PREVIOUS" ] && return 0
    PREVIOUS="$now"
    return 1
}
PREVIOUS=""
e2e_wait_until "the quit question settled on the screen" question_settled
press Escape
e2e_wait_until "the quit question answered" no_window Confirmation

e2e_wait_until "the main window active again" main_active
press ctrl+i
e2e_wait_until "the About box" has_window " A propos"
read -r AX AY AW AH <<<"$GEOMETRY"
check "$DESKTOP: the About box over the main window (at $AX,$AY, ${AW}x$AH)" \
    within 40 $(centre "$AX" "$AY" "$AW" "$AH") "$MCX" "$MCY"
# The question's place in the About box's coordinates, with its frame and
# room for its shadow, which falls lower than it rises: left out of the
# comparison.
MARGIN=8
BELOW=24
QUESTION_AREA="$((QX - AX - MARGIN)),$((QY - AY - MARGIN)),$((QW + 2 * MARGIN)),$((QH + MARGIN + BELOW))"
# A desktop that dims the window under a box (GNOME) shows it dimmed
# beneath the About box too: it is then taken from the screen with the
# question up, the question left out. The question's shadow fades out near
# its frame: what lies beneath is taken within a few steps of colour there;
# a shadow of the box's own darkens its edge by far more (the desktop's 92
# blue became 65). A desktop that does not dim shows the main window as it
# was.
probe_x=$((MX + 580)) probe_y=$((MY + 40)) # the logo's light top, away from the boxes
if [ "$(e2e_pixel "$E2E_TMP/question.png" "$probe_x" "$probe_y")" = \
    "$(e2e_pixel "$E2E_TMP/main-shown.png" "$probe_x" "$probe_y")" ]; then
    e2e_expect_window "$DESKTOP: the About box's corners show the main window beneath" \
        "$E2E_TMP/x11-about.png" "$E2E_TMP/main-shown.png" "$ABOUT_OUTLINE" "$FADER"
else
    E2E_BENEATH_WITHIN="--beneath-within 4"
    e2e_expect_window "$DESKTOP: the About box's corners show the main window, dimmed, beneath" \
        "$E2E_TMP/x11-about.png" "$E2E_TMP/question.png" "$ABOUT_OUTLINE" "$FADER" "$QUESTION_AREA"
    E2E_BENEATH_WITHIN=""
fi

close_main
e2e_wait_exit
check "$DESKTOP: the desktop's close request under the About box ends the program with 0" test "$E2E_RC" = 0

# Ten starts and quits, by the quit question and by the close request.
for i in 1 2 3 4 5 6 7 8 9 10; do
    app_start
    e2e_wait_until "start $i: the main window painted" main_painted
    if [ $((i % 2)) = 1 ]; then
        e2e_wait_until "start $i: the main window active" main_active
        press ctrl+q
        e2e_wait_until "start $i: the quit question" has_window Confirmation
        press Return
    else
        close_main
    fi
    e2e_wait_exit
    [ "$E2E_RC" = 0 ] || fail "$DESKTOP: start $i ended with $E2E_RC"
done
echo "ok: $DESKTOP: ten starts and quits, each ended with 0"

# Started while GNOME's overview shows (at login, by autostart): the window
# comes, and once the overview closes it shows its computed sample.
if [ "$DESKTOP" = gnome-wayland ] || [ "$DESKTOP" = gnome-x11 ]; then
    # The key toggles the overview: pressed again only when the overview
    # has not come for a few seconds after the last press (pressed while
    # it opens, it would close it again).
    opened() {
        press super
        local deadline=$((SECONDS + 5))
        until gnome_overview_shows; do
            [ "$SECONDS" -lt "$deadline" ] || return 1
            sleep 0.2
        done
    }
    e2e_wait_until "GNOME's overview opened" opened
    app_start
    e2e_wait_until "the main window, under the overview" has_window main
    gnome_overview_closed window
    e2e_wait_until "the computed sample once the overview has closed" main_painted
    echo "ok: $DESKTOP: started under the overview, the window shows its sample once the overview closes"
    close_main
    e2e_wait_exit
    check "$DESKTOP: closed after a start under the overview, with 0" test "$E2E_RC" = 0
fi
# The main window at 100 % as this desktop shows it.
convert "$E2E_TMP/main-shown.png" -crop "${MW}x${MH}+${MX}+${MY}" +repage "$E2E_TMP/scale1.png"
desktop_down

# ---------------------------------------------------------------- at 200 %

desktop_up 2
app_start
e2e_wait_until "the main window painted at 200 %" main_painted
read -r MX MY MW MH <<<"$GEOMETRY"
check "$DESKTOP: at 200 % the main window is twice as large (${MW}x$MH)" test "$MW" = 1278 -a "$MH" = 956
check "$DESKTOP: at 200 % the main window centred (at $MX,$MY)" \
    within 20 $(centre "$MX" "$MY" "$MW" "$MH") "$SCREEN_W" "$SCREEN_H"
convert "$E2E_TMP/screen.png" -crop "${MW}x${MH}+${MX}+${MY}" +repage "$E2E_TMP/scale2.png"
convert "$E2E_TMP/scale1.png" -resize 200% "$E2E_TMP/scale1x2.png"
while read -r x y length what; do
    sharp="$(e2e_edge_width "$E2E_TMP/scale2.png" $((2 * x)) $((2 * y)) $((2 * length)))"
    soft="$(e2e_edge_width "$E2E_TMP/scale1x2.png" $((2 * x)) $((2 * y)) $((2 * length)))"
    check "$DESKTOP: $what: edge $sharp pixels wide at 200 %, $soft for the 100 % picture scaled" test "$sharp" -lt "$soft"
done <<'EOF'
542 53 12 the logo's left edge
571 110 8 the Quitter badge's left edge
EOF
close_main
e2e_wait_exit
check "$DESKTOP: at 200 % the close request ends the program with 0" test "$E2E_RC" = 0
