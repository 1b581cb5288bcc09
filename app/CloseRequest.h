// SPDX-License-Identifier: GPL-3.0-or-later
// The window system's close request for the main window while a modal box
// is up. Qt drops a close request for a window that a modal one blocks; the
// program takes it instead and closes the main window, which requests
// termination and so ends the modal box's loop as if it had been cancelled.
#pragma once

class TApplication;

namespace Startup {

// Installs the filter; it serves every window system (X11, Wayland).
void InstallCloseRequestFilter(TApplication &application);

} // namespace Startup
