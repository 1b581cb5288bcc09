// SPDX-License-Identifier: GPL-3.0-or-later
// The main block's sequence, apart from main() so that a test can run it:
// the application's settings, the program's objects in their order, the
// event loop and the end.
#pragma once

#include <functional>
#include <string>

class TApplication;

namespace Startup {

// The application's help file, title and icon; the desktop entry's id, by
// which docks match the windows to the entry and its icon; the main window's
// close request taken even under a modal box.
void PrepareApplication(TApplication &application);

// The desktop entry's id, lower case: org.example.quobelin.
const char *DesktopEntryId();

// What a start without a display says. It names the variable that points the
// program at the session it tried: WAYLAND_DISPLAY when the platform asked
// for (QT_QPA_PLATFORM) is Wayland's or, none being asked for, the session
// (XDG_SESSION_TYPE) is a Wayland one; DISPLAY otherwise. Null stands for an
// unset variable.
std::string NoDisplayMessage(const char *platform, const char *sessionType);

// The main window, the sheet and the About box, in that order.
void CreateProgramObjects();

// Creates the objects with `createObjects`, runs the event loop and destroys
// the objects, the last created first; returns the exit code. An error that
// escapes the creation is not caught by any handler: it is reported in a box
// titled "Erreur d'application" naming its kind, the program file and its
// message, and the result is 1.
int Run(TApplication &application, const std::function<void()> &createObjects);

} // namespace Startup
