// SPDX-License-Identifier: GPL-3.0-or-later
// How the layer runs a handler of the program: an exception it raises ends
// the handler and goes to the error display, never through Qt's own frames.
#pragma once

#include <exception>
#include <functional>

class QWidget;

// Runs an event handler of the program; what it throws goes to ReportError.
void Dispatch(const std::function<void()> &handler);

// Shows an error with the application's error display; with no application
// object yet, the error goes on up.
void ReportError(const std::exception_ptr &error);

// True while the application holds the input back (a print being handed
// over), or still delivers what it held.
bool InputHeld();
// Runs a command of another route than the devices (assistive technology)
// once the held input has been delivered; on the next turn of the loop when
// nothing is held.
void WhenInputFree(std::function<void()> command);

// True while a modal window other than the widget's own window is up: what
// the widget would do on a key or an action must wait.
bool BlockedByModal(const QWidget *widget);
