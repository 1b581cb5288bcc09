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
// That is Qt's behaviour, not its promise: Qt 6.4.2's plugin, qtwayland
// src/client/qwaylanddisplay.cpp (class EventThread, whose reading thread
// and frame-callback thread ~QWaylandDisplay stops); found with
// e2e_wayland_sway under load, 6 hangs in 24 runs without the round trip,
// none in 64 with it. The display is the plugin's native resource
// "wl_display"; when it or the client library cannot be had, a warning says
// so and e2e_wayland_sway fails on it.
void SettleWindowSystem()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    void *display = native ? native->nativeResourceForIntegration("wl_display") : nullptr;
    // The plugin has the client library loaded; the program is not linked
    // against it, and calls it with the type its header gives.
    void *library = display ? ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD) : nullptr;
    auto roundTrip =
        library ? reinterpret_cast<decltype(&wl_display_roundtrip)>(::dlsym(library, "wl_display_roundtrip")) : nullptr;
    if (roundTrip)
        roundTrip(static_cast<wl_display *>(display));
    else
        qWarning("No round trip with the Wayland compositor at exit: %s",
                 display ? "no libwayland-client" : "no wl_display");
    if (library)
        ::dlclose(library);
}

} // namespace Startup
