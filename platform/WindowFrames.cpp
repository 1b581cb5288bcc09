// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFrames.h"

#include <dlfcn.h>

#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <cstring>

namespace {

// libwayland-client's calls, from the library Qt's Wayland plugin has
// loaded (the program is not linked against it), typed from its header.
struct WaylandCalls {
    // decltype does not evaluate its operand, so naming the functions here adds no link dependency
    // on the library.
    decltype(&wl_display_create_queue) createQueue = nullptr;
    decltype(&wl_event_queue_destroy) destroyQueue = nullptr;
    decltype(&wl_proxy_create_wrapper) createWrapper = nullptr;
    decltype(&wl_proxy_wrapper_destroy) destroyWrapper = nullptr;
    decltype(&wl_proxy_set_queue) setQueue = nullptr;
    decltype(&wl_proxy_get_version) version = nullptr;
    decltype(&wl_proxy_marshal_flags) marshal = nullptr;
    decltype(&wl_proxy_add_listener) addListener = nullptr;
    decltype(&wl_proxy_destroy) destroy = nullptr;
    decltype(&wl_display_roundtrip_queue) roundTrip = nullptr;
    const wl_interface *registryInterface = nullptr;

    // One symbol the loaded library lacks leaves its pointer null and makes this false, so no call
    // is ever made through a null pointer.
    bool complete() const
    {
        return createQueue && destroyQueue && createWrapper && destroyWrapper && setQueue && version && marshal
            && addListener && destroy && roundTrip && registryInterface;
    }
};

template <class T>
void resolve(void *library, T &call, const char *name)
{
    call = reinterpret_cast<T>(::dlsym(library, name));
}

WaylandCalls waylandCalls()
{
    WaylandCalls calls;
    // RTLD_NOLOAD gives a handle only when the library is already in the process. Otherwise every
    // pointer stays null and complete() is false.
    void *library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return calls;
    resolve(library, calls.createQueue, "wl_display_create_queue");
    resolve(library, calls.destroyQueue, "wl_event_queue_destroy");
    resolve(library, calls.createWrapper, "wl_proxy_create_wrapper");
    resolve(library, calls.destroyWrapper, "wl_proxy_wrapper_destroy");
    resolve(library, calls.setQueue, "wl_proxy_set_queue");
    resolve(library, calls.version, "wl_proxy_get_version");
    resolve(library, calls.marshal, "wl_proxy_marshal_flags");
    resolve(library, calls.addListener, "wl_proxy_add_listener");
    resolve(library, calls.destroy, "wl_proxy_destroy");
    resolve(library, calls.roundTrip, "wl_display_roundtrip_queue");
    calls.registryInterface = static_cast<const wl_interface *>(::dlsym(library, "wl_registry_interface"));
    // Kept loaded: Qt's plugin holds it for the life of the program.
    return calls;
}

// Runs once per global the compositor announces; found is only ever set, so later globals cannot
// undo a match.
void announced(void *found, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        *static_cast<bool *>(found) = true;
}

// Does nothing, but must be there: libwayland aborts on an event whose listener entry is null.
void removed(void *, wl_registry *, uint32_t) {}

// The compositor's globals listed on a queue of our own, away from Qt's:
// its reading thread and event loop see nothing of it.
bool compositorOffersFrames()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = static_cast<wl_display *>(native ? native->nativeResourceForIntegration("wl_display") : nullptr);
    const WaylandCalls wl = waylandCalls();
    if (!display || !wl.complete())
        return false;
    wl_event_queue *queue = wl.createQueue(display);
    // The queue is set on a wrapper, since setting it on the display itself would move Qt's own
    // events too.
    auto *wrapper = static_cast<wl_proxy *>(wl.createWrapper(display));
    if (!queue || !wrapper) {
        if (wrapper)
            wl.destroyWrapper(wrapper);
        if (queue)
            wl.destroyQueue(queue);
        return false;
    }
    // Must precede the registry request: the new proxy inherits the wrapper's queue, so none of
    // its events can land on Qt's queue first.
    wl.setQueue(wrapper, queue);
    bool found = false;
    static const wl_registry_listener listener = {announced, removed};
    // The null argument holds the place of the new object's id, which the library fills in.
    wl_proxy *registry =
        wl.marshal(wrapper, WL_DISPLAY_GET_REGISTRY, wl.registryInterface, wl.version(wrapper), 0, nullptr);
    if (registry) {
        wl.addListener(registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener *>(&listener)),
                       &found);
        // Blocks until the compositor has answered the requests sent so far. The globals come
        // before that answer, so announced() has run for them when this returns, while found is
        // still in scope.
        wl.roundTrip(display, queue);
        wl.destroy(registry);
    }
    // The proxies go before the queue they are attached to.
    wl.destroyWrapper(wrapper);
    wl.destroyQueue(queue);
    return found;
}

} // namespace

bool DesktopFramesWindows()
{
    // Under "xcb" the first test is true and the compositor is not asked; "wayland" and
    // "wayland-egl" both lead to the query. The first result is final, so the first call must come
    // once the application object exists.
    static const bool frames = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        || compositorOffersFrames();
    return frames;
}
