// SPDX-License-Identifier: GPL-3.0-or-later
// The main block's sequence, apart from main() so that a test can run it:
// the application's settings, the program's objects in their order, the
// event loop and the end.
#pragma once

#include <functional>

class TApplication;

namespace Startup {

// The application's help file, title and icon; the main window's close
// request taken even under a modal box.
void PrepareApplication(TApplication &application);

// The main window, the sheet and the About box, in that order.
void CreateProgramObjects();

// Creates the objects with `createObjects`, runs the event loop and destroys
// the objects, the last created first; returns the exit code. An error that
// escapes the creation is not caught by any handler: it is reported in a box
// titled "Erreur d'application" naming its kind, the program file and its
// message, and the result is 1.
int Run(TApplication &application, const std::function<void()> &createObjects);

} // namespace Startup
