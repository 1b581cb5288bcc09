// SPDX-License-Identifier: GPL-3.0-or-later
#include "CloseRequest.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QtGui/qpa/qwindowsysteminterface_p.h>

#include "Forms.h"

namespace Startup {

namespace {

// Sees the window system's events before Qt handles them. Every platform
// turns its close request into the same event (X11's WM_DELETE_WINDOW,
// Wayland's xdg_toplevel.close), and Qt drops it for a window a modal one
// blocks; this takes it for the main window then. No public interface sees
// that request before Qt drops it: this handler, from Qt's private headers,
// was checked on Qt 6.4.2 and Qt 6.8.2. Qt drops it in
// src/gui/kernel/qguiapplication.cpp, QGuiApplicationPrivate::processCloseEvent
// ("a modal window is blocking this window, don't allow close events
// through"); e2e_wayland_sway ("the close request under the About box ends
// the program") and e2e_robustness fail when this no longer takes it.
class CloseRequestHandler : public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *event) override
    {
        if (event->type == QWindowSystemInterfacePrivate::Close && takes(*event))
            return true;
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
    static bool takes(QWindowSystemInterfacePrivate::WindowSystemEvent &event)
    {
        auto &close = static_cast<QWindowSystemInterfacePrivate::CloseEvent &>(event);
        // Without a modal window Qt delivers the request itself.
        if (!Application || !QGuiApplication::modalWindow() || !close.window)
            return false;
        TForm *main = Application->MainForm();
        if (!main || close.window != main->windowHandle())
            return false;
        // The form's own Close (hidden, then the termination request), not
        // QWidget::close: on Qt 6.4.2 that sends the widget its close event
        // directly, but on Qt 6.8.2 it asks the window system layer, which
        // hands this handler a new close request while the box is still up,
        // taken and queued again without end. Close never goes through the
        // window system, so it ends the program the same way on both.
        QPointer<TForm> form = main;
        QMetaObject::invokeMethod(
            main, [form] {
                if (form)
                    form->Close();
            },
            Qt::QueuedConnection);
        close.eventAccepted = true;
        return true;
    }
};

} // namespace

void InstallCloseRequestFilter(TApplication &)
{
    static CloseRequestHandler handler;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&handler);
}

} // namespace Startup
