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
// blocks; this takes it for the main window then.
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
        QPointer<TForm> form = main;
        QMetaObject::invokeMethod(
            main, [form] {
                if (form)
                    form->close();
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
