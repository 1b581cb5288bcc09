// SPDX-License-Identifier: GPL-3.0-or-later
// A window's drawing paced to an X11 compositing manager's frames.
#pragma once

class QWidget;

// Under an X11 compositing manager that says when it has drawn a window's
// frame (_NET_WM_FRAME_DRAWN in _NET_SUPPORTED, as mutter does), the
// window draws a new frame only once the manager has drawn the last one,
// and marks each frame's start and end on an extended sync counter, as GTK
// does. Mutter before 46 loses drawing that reaches the X server between
// its handling of the window's last damage and its clearing of that damage
// (it asks for bounding-box damage reports): a frame drawn a few
// milliseconds after the first one, as the sample computed at the first
// activation is on a slow start, stayed off the screen for good. Frames
// waited for come together in one once the manager has caught up; none is
// dropped. Call while the window is hidden, before each showing; nothing
// elsewhere than X11, nothing under a window manager without it.
void PaceFramesToCompositor(QWidget *window);
