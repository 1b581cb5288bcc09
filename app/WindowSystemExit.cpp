// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystemExit.h"

#include <dlfcn.h>

#include <wayland-client-core.h>

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

namespace Startup {

// Qt's Wayland plugin reads the compositor's socket on a thread of its own,
// each read prepared by the main thread's event loop. Stopping the thread
// between that preparation and the read leaves a prepared read behind, and
// its second reading thread (the one for frame callbacks) then waits for it
// forever while Qt waits for that thread: the program never ends. A round
// trip from here reads with them, so it returns only once every prepared
// read is done; no event loop runs afterwards to prepare another.
void SettleWindowSystem()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // Qt's platform interface (its private headers), checked on Qt 6.4.2 and
    // Qt 6.8.2: the public QNativeInterface::QWaylandApplication that names
    // the display came with Qt 6.5.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    void *display = native ? native->nativeResourceForIntegration("wl_display") : nullptr;
    if (!display)
        return;
    // The plugin has the client library loaded; the program is not linked
    // against it, and calls it with the type its header gives.
    void *library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    if (auto roundTrip = reinterpret_cast<decltype(&wl_display_roundtrip)>(::dlsym(library, "wl_display_roundtrip")))
        roundTrip(static_cast<wl_display *>(display));
    ::dlclose(library);
}

} // namespace Startup
