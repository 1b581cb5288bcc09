// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the window system frames the program's windows.
#pragma once

// True when the desktop draws the frame of a window that asks for one (its
// title bar, its close button): the window manager under X11; under
// Wayland, a compositor that offers to (zxdg_decoration_manager_v1).
// Without one, Qt draws a frame of its own, with minimise and maximise
// buttons whatever the window. Asked of the compositor once, then kept.
bool DesktopFramesWindows();
