#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program at 200 % (QT_SCALE_FACTOR=2): where the main window lands on
# screens of several sizes (centred when it fits, else its top-left corner
# on screen), and pictures as sharp as their double-size drawings: an edge
# of a picture is narrower than the same edge of the 1x window scaled by 2.
source "$E2E_DIR/lib.sh"

stop_xvfb() {
    kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait "$E2E_XVFB_PID" 2>/dev/null || true
    E2E_XVFB_PID=""
}

# Starts the program at a scale and waits for its pie, at that scale.
start_at() { # scale
    QT_SCALE_FACTOR="$1" "$QUOBELIN" >"$E2E_TMP/app.log" 2>&1 &
    E2E_APP_PID=$!
    E2E_WINDOW="$(e2e_wait_window main "$E2E_APP_PID")"
    e2e_wait_until "the pie painted at scale $1" \
        e2e_window_pixel_is "$E2E_WINDOW" $((492 * $1)) $((228 * $1)) 255,128,0
}
stop_app() {
    kill "$E2E_APP_PID"
    wait "$E2E_APP_PID" 2>/dev/null || true
    E2E_APP_PID=""
}

# Screen size, then where the 1278 x 956 window (639 x 478 at 200 %) goes.
while read -r size x y why; do
    E2E_SCREEN_W="${size%x*}"
    E2E_SCREEN_H="${size#*x}"
    e2e_start_xvfb
    start_at 2
    read -r WX WY WW WH < <(e2e_geometry "$E2E_WINDOW")
    check "$size: the window keeps its size (${WW}x${WH})" test "$WW" = 1278 -a "$WH" = 956
    check "$size: the window at $x,$y, $why (at $WX,$WY)" test "$WX" = "$x" -a "$WY" = "$y"
    [ "$size" = 2560x1440 ] || { stop_app; stop_xvfb; }
done <<'EOF'
1024x768 0 0 its top-left corner on screen
1366x768 44 0 centred across, at the top
2560x1440 640 242 centred
EOF

import -window "$E2E_WINDOW" "$E2E_TMP/scale2.png"
stop_app
start_at 1
import -window "$E2E_WINDOW" "$E2E_TMP/scale1.png"
stop_app
# What a screen at 200 % shows of a picture drawn at 1x: scaled up smoothly.
convert "$E2E_TMP/scale1.png" -resize 200% "$E2E_TMP/scale1x2.png"

# Edges, in 1x window coordinates: a row across them, from outside in.
while read -r x y length what; do
    sharp="$(e2e_edge_width "$E2E_TMP/scale2.png" $((2 * x)) $((2 * y)) $((2 * length)))"
    soft="$(e2e_edge_width "$E2E_TMP/scale1x2.png" $((2 * x)) $((2 * y)) $((2 * length)))"
    check "$what: edge $sharp pixels wide at 200 %, $soft for the 1x picture scaled by 2" test "$sharp" -lt "$soft"
done <<'EOF'
542 53 12 the logo's left edge
571 110 8 the Quitter badge's left edge
EOF
