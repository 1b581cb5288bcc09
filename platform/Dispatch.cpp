// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dispatch.h"

#include <QApplication>
#include <QWidget>

// Runs program handlers behind a catch-all that passes the live exception to ReportError, and
// tells when a modal window holds a widget back.
void Dispatch(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        ReportError(std::current_exception());
    }
}

bool BlockedByModal(const QWidget *widget)
{
    const QWidget *modal = QApplication::activeModalWidget();
    // A null widget is blocked by any active modal window.
    return modal && (!widget || modal != widget->window());
}
