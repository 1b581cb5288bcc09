#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on Wayland, in a compositor whose output is a window of a
# private X server: the main window and the About box must look exactly as
# on X11 inside their rounded outlines and let the desktop (or the window
# beneath) show outside them; the quit question framed by the compositor
# (sway) or by itself (weston: its title and a close button, none of Qt's
# minimise and maximise buttons), and so is Qt's own save dialog under
# weston, whose close button closes it. Under sway, whose IPC can ask a window to
# close, the close request for the main window with the About box up must
# end the program with 0, and both windows carry the desktop entry's app id.
# Usage: wayland.sh weston|sway
source "$E2E_DIR/lib.sh"
COMPOSITOR="$1"
APP_ID=org.example.quobelin
# The desktop's colour, solid so that what shows through is known.
DESKTOP_HEX=336699
MAIN_OUTLINE=0,0,639,478,118
ABOUT_OUTLINE=3,2,402,236,85
# The fading line of the About box changes on its own.
FADER=8,152,377,25

COMPOSITOR_PID=""
WL_RUNTIME=""
wayland_cleanup() {
    [ -n "$E2E_APP_PID" ] && kill "$E2E_APP_PID" 2>/dev/null || true
    [ -n "$COMPOSITOR_PID" ] && kill "$COMPOSITOR_PID" 2>/dev/null || true
    [ -n "$WL_RUNTIME" ] && rm -rf "$WL_RUNTIME"
    e2e_cleanup
}
trap wayland_cleanup EXIT

# The compositor's output is a window of this size in the top-left corner
# of a larger X screen, so that the pointer can leave it and come back.
OUTPUT_W=1024
OUTPUT_H=768
E2E_SCREEN_W=$((OUTPUT_W + 64))
E2E_SCREEN_H=$((OUTPUT_H + 64))
e2e_start_xvfb

# The two windows as X11 shows them, shaped by the X server.
e2e_start_app
W="$E2E_WINDOW"
import -window "$W" "$E2E_TMP/x11-main.png"
# The quit question's height without a frame (none is drawn on Xvfb).
e2e_click "$W" 300 440 3
QUESTION="$(e2e_wait_window Confirmation)"
read -r _ _ X11_QUESTION_W X11_QUESTION_H < <(e2e_geometry "$QUESTION")
import -window "$QUESTION" "$E2E_TMP/x11-question.png"
e2e_key "$QUESTION" Escape
e2e_wait_no_window Confirmation
e2e_click "$W" 526 108
BOX="$(e2e_wait_window " A propos")"
e2e_wait_about_painted "$BOX" "$E2E_TMP/x11-about.png"
"$WM_DELETE" "$W"
e2e_wait_exit

# The compositor, its output filling the X server's screen.
WL_RUNTIME="$(mktemp -d /tmp/quobelin-wl.XXXXXX)"
chmod 700 "$WL_RUNTIME"
export XDG_RUNTIME_DIR="$WL_RUNTIME"
export WAYLAND_DISPLAY=quobelin-wayland
case "$COMPOSITOR" in
weston)
    # No on-screen keyboard: weston starts weston-keyboard (10 on Debian 12
    # as 14 on Debian 13); Qt 6.8.2 asks for it through text-input when a
    # field takes the focus (show_input_panel), Qt 6.4.2 never does; shown,
    # it covers part of the screen the checks read. An empty path starts none.
    cat >"$WL_RUNTIME/weston.ini" <<EOF
[core]
idle-time=0
[input-method]
path=
[shell]
background-color=0xff$DESKTOP_HEX
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
EOF
    weston --backend=x11-backend.so --use-pixman --width="$OUTPUT_W" --height="$OUTPUT_H" \
        --socket="$WAYLAND_DISPLAY" --config="$WL_RUNTIME/weston.ini" >"$E2E_TMP/compositor.log" 2>&1 &
    COMPOSITOR_PID=$!
    ;;
sway)
    cat >"$WL_RUNTIME/sway.config" <<EOF
output * bg #$DESKTOP_HEX solid_color
xwayland disable
focus_follows_mouse no
default_floating_border none
EOF
    # sway will not run as root: as root, it runs as nobody, in a runtime
    # folder of nobody's that the program (root) may still use.
    AS=()
    if [ "$(id -u)" = 0 ]; then
        chown nobody "$WL_RUNTIME"
        AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 WAYLAND_DISPLAY= \
        "${AS[@]}" sway -c "$WL_RUNTIME/sway.config" >"$E2E_TMP/compositor.log" 2>&1 &
    COMPOSITOR_PID=$!
    ;;
*) fail "unknown compositor '$COMPOSITOR'" ;;
esac
compositor_up() { kill -0 "$COMPOSITOR_PID" 2>/dev/null || fail "$COMPOSITOR ended: $(tail -3 "$E2E_TMP/compositor.log")"; }
sway_socket() { ls "$WL_RUNTIME"/sway-ipc.*.sock 2>/dev/null | head -1; }
if [ "$COMPOSITOR" = sway ]; then
    # sway names its Wayland socket itself; its IPC socket tells it is up.
    sway_ready() { compositor_up; [ -n "$(sway_socket)" ]; }
    e2e_wait_until "sway's IPC socket" sway_ready
    export WAYLAND_DISPLAY="$(cd "$WL_RUNTIME" && ls wayland-? | head -1)"
    SWAYSOCK="$(sway_socket)"
    export SWAYSOCK
fi

# The pointer waits in the output's corner, away from the windows: the
# compositor draws it into its output.
park_pointer() { xdotool mousemove $((OUTPUT_W - 1)) $((OUTPUT_H - 1)); }
park_pointer
desktop_shown() {
    compositor_up
    e2e_screenshot "$E2E_TMP/desktop.png" 2>/dev/null &&
        [ "$(e2e_pixel "$E2E_TMP/desktop.png" $((OUTPUT_W / 2)) $((OUTPUT_H / 2)))" = "51,102,153" ]
}
e2e_wait_until "the $COMPOSITOR desktop" desktop_shown
# weston's X11 output follows the pointer once it has entered it: in from
# outside until its pointer shows.
pointer_drawn() {
    xdotool mousemove $((OUTPUT_W + 32)) $((OUTPUT_H + 32)) sleep 0.1 mousemove 100 100 sleep 0.1 mousemove 101 101
    e2e_screenshot "$E2E_TMP/pointer.png" 2>/dev/null &&
        [ "$(e2e_pixel "$E2E_TMP/pointer.png" 102 106)" != "51,102,153" ]
}
[ "$COMPOSITOR" = weston ] && e2e_wait_until "weston's pointer" pointer_drawn
park_pointer
e2e_wait_until "the $COMPOSITOR desktop with the pointer away" desktop_shown

# In the sanitizer build: full stacks, which the suppressions of what Qt's
# Wayland plugin keeps until exit need (tests/lsan.supp).
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
# The requests the program makes of the compositor go to its log too.
# Its home is the test's: Qt's save dialog keeps its settings there.
mkdir -p "$E2E_TMP/home/Documents"
HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" \
    WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$QUOBELIN" >"$E2E_TMP/app.log" 2>&1 &
E2E_APP_PID=$!

e2e_expect_window "main window: the X11 picture inside its outline, the desktop outside" \
    "$E2E_TMP/x11-main.png" "$E2E_TMP/desktop.png" "$MAIN_OUTLINE"
read -r MX MY < <(sed -n 's/^window at \([0-9]*\),\([0-9]*\):.*/\1 \2/p' <<<"$E2E_RESULT")
cp "$E2E_TMP/screen.png" "$E2E_TMP/main-shown.png"

# The quit question as the compositor frames it. Its height, from the
# window geometry the program gave the compositor: sway frames the box, which
# is then as on X11; weston frames no window, and the box draws its own
# title bar (taller than on X11), with no minimise or maximise button as
# Qt's own bar would have.
# libwayland writes an object as xdg_toplevel@25 in its debug log on Debian 12
# (1.21), as xdg_toplevel#25 on Debian 13 (1.23).
window_toplevel() { # title: prints the last toplevel of that title
    sed -n "s/.*-> \(xdg_toplevel[@#][0-9]*\)\.set_title(\"$1\").*/\1/p" "$E2E_TMP/app.log" | tail -1
}
window_geometry() { # title: prints "x y width height" of the last window of that title
    local toplevel surface
    toplevel="$(window_toplevel "$1")"
    [ -n "$toplevel" ] || return 0
    surface="$(sed -n "s/.*-> \(xdg_surface[@#][0-9]*\)\.get_toplevel(new id $toplevel).*/\1/p" "$E2E_TMP/app.log" | tail -1)"
    [ -n "$surface" ] || return 0
    sed -n "s/.*-> $surface\.set_window_geometry(\([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)).*/\1 \2 \3 \4/p" \
        "$E2E_TMP/app.log" | tail -1
}
question_geometry() { window_geometry Confirmation; }
question_placed() { e2e_app_alive && [ -n "$(question_geometry)" ]; }
xdotool mousemove $((MX + 300)) $((MY + 440)) sleep 0.2 click 3 sleep 0.2
e2e_wait_until "the quit question" question_placed
read -r QX QY QW QH < <(question_geometry)
if [ "$COMPOSITOR" = weston ]; then
    check "weston: the quit question draws its own title bar ($QH high, $X11_QUESTION_H on X11)" \
        test "$QH" -gt "$X11_QUESTION_H"
    # Its title bar: the box as on X11 below it, and between the title and
    # the close button nothing (Qt's bar has its minimise and maximise
    # buttons there).
    question_shown() {
        e2e_screenshot "$E2E_TMP/screen.png" 2>/dev/null || return 1
        E2E_RESULT="$("$WINDOW_ON_DESKTOP" "$E2E_TMP/screen.png" "$E2E_TMP/x11-question.png" "$E2E_TMP/desktop.png" \
            "0,0,$X11_QUESTION_W,$X11_QUESTION_H,0")"
        [ $? -ne 2 ] || return 1
    }
    e2e_wait_until "the quit question as on X11 on the screen" question_shown
    read -r CX CY < <(sed -n 's/^window at \([0-9]*\),\([0-9]*\):.*/\1 \2/p' <<<"$E2E_RESULT")
    colours="$(convert "$E2E_TMP/screen.png" -crop "64x16+$((CX + X11_QUESTION_W - 98))+$((CY - 20))" +repage \
        -unique-colors -format '%w' info:)"
    check "weston: no minimise or maximise button beside the question's close button ($colours colours there)" \
        test "$colours" = 1
else
    check "$COMPOSITOR: the quit question is framed by the compositor, not by itself ($QH high)" \
        test "$QH" = "$X11_QUESTION_H"
fi
question_closed() {
    e2e_app_alive && grep -q "$(question_surface_toplevel).destroy()" "$E2E_TMP/app.log"
}
question_surface_toplevel() { window_toplevel Confirmation; }
xdotool key Escape
e2e_wait_until "the quit question answered with Escape" question_closed
park_pointer

# Qt's own save dialog: weston frames it no more than the box, and it
# frames itself as the box does, its title and a close button, which closes
# it with nothing saved. Where weston put it: what differs from the screen
# before it came, the size it gave weston.
if [ "$COMPOSITOR" = weston ]; then
    DIALOG="Enregistrer la fiche en PDF"
    main_alone() {
        e2e_screenshot "$E2E_TMP/before.png" 2>/dev/null &&
            [ "$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/main-shown.png" null: 2>&1)" = 0 ]
    }
    e2e_wait_until "the main window alone again" main_alone
    xdotool key ctrl+s
    dialog_placed() { e2e_app_alive && [ -n "$(window_geometry "$DIALOG")" ]; }
    e2e_wait_until "the save dialog" dialog_placed
    read -r _ _ DW DH < <(window_geometry "$DIALOG")
    dialog_shown() {
        e2e_screenshot "$E2E_TMP/screen.png" 2>/dev/null || return 1
        read -r BW BH BX BY < <(convert "$E2E_TMP/before.png" "$E2E_TMP/screen.png" -compose difference \
            -composite -threshold 0 -trim -format '%w %h %[fx:page.x] %[fx:page.y]' info:)
        [ "$BW $BH" = "$DW $DH" ]
    }
    e2e_wait_until "the save dialog shown whole (${DW}x${DH})" dialog_shown
    colours="$(convert "$E2E_TMP/screen.png" -crop "64x16+$((BX + DW - 98))+$((BY + 4))" +repage \
        -unique-colors -format '%w' info:)"
    check "weston: no minimise or maximise button beside the save dialog's close button ($colours colours there)" \
        test "$colours" = 1
    xdotool mousemove $((BX + DW - 14)) $((BY + 14)) sleep 0.2 click 1 sleep 0.2
    park_pointer
    dialog_gone() { e2e_app_alive && grep -q "$(window_toplevel "$DIALOG").destroy()" "$E2E_TMP/app.log"; }
    e2e_wait_until "the save dialog closed by its close button" dialog_gone
    check "nothing saved" test -z "$(ls -A "$E2E_TMP/home/Documents")"
    e2e_wait_until "the main window alone again after the dialog" main_alone
fi

# A right click just outside the rounded corner goes to the desktop: taken
# by the window it would raise the quit question, which would block the
# click on "A propos" that follows, and the About box would not come.
xdotool mousemove $((MX + 2)) $((MY + 2)) sleep 0.2 click 3 sleep 0.2
xdotool mousemove $((MX + 526)) $((MY + 108)) sleep 0.2 click 1 sleep 0.2
park_pointer
e2e_expect_window "About box: the X11 picture inside its outline, the main window or the desktop outside" \
    "$E2E_TMP/x11-about.png" "$E2E_TMP/main-shown.png" "$ABOUT_OUTLINE" "$FADER"

if [ "$COMPOSITOR" = sway ]; then
    tree="$(swaymsg -t get_tree)"
    check "both windows carry the app id $APP_ID" \
        test "$(grep -c "\"app_id\": \"$APP_ID\"" <<<"$tree")" = 2
    check "no quit question from the click outside the corner" \
        test -z "$(grep '"name": "Confirmation"' <<<"$tree")"
    # The main window is asked to close while the About box is up.
    swaymsg "[app_id=\"^$(quobelin_regex "$APP_ID")\$\" title=\"^$(quobelin_regex "$QUOBELIN_TITLE")\$\"] kill" >/dev/null
    e2e_wait_exit
    check "the close request under the About box ends the program with 0" test "$E2E_RC" = 0
    # The last round trip with the compositor (app/WindowSystemExit.cpp)
    # relies on the plugin's display and client library.
    check "the round trip with the compositor at exit was made" \
        test -z "$(grep 'No round trip with the Wayland compositor' "$E2E_TMP/app.log")"
fi
