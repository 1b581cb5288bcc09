// SPDX-License-Identifier: GPL-3.0-or-later
#include "Regions.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QRect>
#include <QWindow>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <dlfcn.h>

#include <xcb/xcb.h>

namespace {

// How far the outline lies inside the rectangle's side on a row whose
// centre is dy from the straight part of the sides, for a corner ellipse
// with half-axes a and b.
double insetAt(double dy, double a, double b)
{
    if (dy <= 0)
        return 0;
    const double t = std::min(dy / b, 1.0);
    return a - a * std::sqrt(1 - t * t);
}

} // namespace

QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const int width = right - left;
    const int height = bottom - top;
    if (width == 0 || height == 0)
        return {};
    const double a = std::clamp(ellipseWidth, 0, width) / 2.0;
    const double b = std::clamp(ellipseHeight, 0, height) / 2.0;
    if (a == 0 || b == 0)
        return QRegion(left, top, width, height);

    // One band per run of rows with the same span, top to bottom, which is
    // the banded order QRegion::setRects wants.
    QVector<QRect> bands;
    for (int y = top; y < bottom; ++y) {
        const double centre = y + 0.5;
        const double dy = std::max(top + b - centre, centre - (bottom - b));
        const double inset = insetAt(dy, a, b);
        // Pixels whose centres lie within [left + inset, right - inset].
        const int from = int(std::ceil(left + inset - 0.5));
        const int to = int(std::floor(right - inset - 0.5)); // included
        if (to < from)
            continue;
        if (!bands.isEmpty() && bands.last().left() == from && bands.last().right() == to
            && bands.last().bottom() == y - 1)
            bands.last().setBottom(y);
        else
            bands.push_back(QRect(QPoint(from, y), QPoint(to, y)));
    }
    QRegion region;
    region.setRects(bands.constData(), int(bands.size()));
    return region;
}

int SetWindowRgn(QWidget *window, const QRegion &region, bool redraw)
{
    if (!window)
        return 0;
    // Wayland shapes no surface: there the mask is only the input region,
    // so the window is made translucent and, painting being clipped to the
    // mask, everything outside the outline stays transparent.
    if (window->isWindow() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (!window->testAttribute(Qt::WA_TranslucentBackground)) {
            window->setAttribute(Qt::WA_TranslucentBackground);
            // A surface made before has no alpha channel: made again on show.
            QWindow *handle = window->windowHandle();
            if (handle && handle->handle() && !window->isVisible())
                handle->destroy();
        }
        for (QObject *child : window->children()) {
            auto *element = qobject_cast<QWidget *>(child);
            if (!element || element->isWindow())
                continue;
            const QRegion inside = region.translated(-element->pos()) & element->rect();
            if (!inside.isEmpty() && inside != QRegion(element->rect()))
                element->setMask(inside);
        }
    }
    // An empty mask would mean no outline at all, that is the whole window;
    // an empty region leaves no pixel of it, so give a mask that covers none.
    window->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    if (redraw && window->isVisible())
        window->repaint();
    return 1;
}

namespace {

// The three calls of libxcb it takes, from the library Qt's X11 plugin has
// loaded; the program is not linked against it.
struct XcbCalls {
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_change_property) changeProperty = nullptr;
};

const XcbCalls &xcbCalls()
{
    static const XcbCalls calls = [] {
        XcbCalls resolved;
        if (void *library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD)) {
            resolved.internAtom = reinterpret_cast<decltype(&xcb_intern_atom)>(::dlsym(library, "xcb_intern_atom"));
            resolved.internAtomReply =
                reinterpret_cast<decltype(&xcb_intern_atom_reply)>(::dlsym(library, "xcb_intern_atom_reply"));
            resolved.changeProperty =
                reinterpret_cast<decltype(&xcb_change_property)>(::dlsym(library, "xcb_change_property"));
            // Kept loaded: Qt's plugin holds it for the life of the program.
        }
        return resolved;
    }();
    return calls;
}

} // namespace

void DeclareOwnEdge(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    const XcbCalls &xcb = xcbCalls();
    if (!connection || !xcb.internAtom || !xcb.internAtomReply || !xcb.changeProperty)
        return;
    static const char name[] = "_GTK_FRAME_EXTENTS";
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        const xcb_intern_atom_cookie_t cookie = xcb.internAtom(connection, 0, sizeof name - 1, name);
        if (xcb_intern_atom_reply_t *reply = xcb.internAtomReply(connection, cookie, nullptr)) {
            atom = reply->atom;
            std::free(reply);
        }
        if (atom == XCB_ATOM_NONE)
            return;
    }
    // Left, right, top, bottom.
    const std::uint32_t extents[4] = {0, 0, 0, 0};
    xcb.changeProperty(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom,
                       XCB_ATOM_CARDINAL, 32, 4, extents);
}
