// SPDX-License-Identifier: GPL-3.0-or-later
#include "CloseRequest.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include "Forms.h"

namespace Startup {

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    explicit CloseRequestFilter(xcb_connection_t *connection)
        : protocols_(internAtom(connection, "WM_PROTOCOLS")), deleteWindow_(internAtom(connection, "WM_DELETE_WINDOW"))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_)
            return false;
        // Without a modal window Qt delivers the request itself.
        if (!Application || !QGuiApplication::modalWindow())
            return false;
        TForm *main = Application->MainForm();
        if (!main || client->window != main->internalWinId())
            return false;
        QPointer<TForm> form = main;
        QMetaObject::invokeMethod(
            main, [form] {
                if (form)
                    form->close();
            },
            Qt::QueuedConnection);
        return true;
    }

private:
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
};

} // namespace

void InstallCloseRequestFilter(TApplication &application)
{
    auto *x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    static CloseRequestFilter filter(x11->connection());
    application.installNativeEventFilter(&filter);
}

} // namespace Startup
