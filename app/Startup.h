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

// The window system to ask Qt for, given the platform the user asked for
// (QT_QPA_PLATFORM), the session's type (XDG_SESSION_TYPE), its desktops
// (XDG_CURRENT_DESKTOP, a list separated by colons) and DISPLAY; null
// leaves Qt's own choice. In a GNOME session under Wayland, when the user
// asked for none, it is X11 (XWayland), Wayland after it when XWayland
// cannot be reached: a Wayland client there can place no window of its own
// (GNOME opens the main window in a corner, not centred) and gets no frame
// from the desktop (Qt would draw a title bar with minimise and maximise
// buttons on each box), where an X11 one is placed as it asks and its boxes
// are framed as dialogs by the desktop. Null elsewhere.
const char *WindowSystemFor(const char *asked, const char *sessionType, const char *desktops, const char *display);

// The main window, the sheet and the About box, in that order.
void CreateProgramObjects();

// Creates the objects with `createObjects`, runs the event loop and destroys
// the objects, the last created first; returns the exit code. An error that
// escapes the creation is not caught by any handler: it is reported in a box
// titled "Erreur d'application" naming its kind, the program file and its
// message, and the result is 1.
int Run(TApplication &application, const std::function<void()> &createObjects);

} // namespace Startup
