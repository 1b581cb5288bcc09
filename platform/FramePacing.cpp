// SPDX-License-Identifier: GPL-3.0-or-later
#include "FramePacing.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#include <xcb/sync.h>
#include <xcb/xcb.h>

namespace {

// The calls of libxcb and of its SYNC extension it takes, from the
// libraries Qt's X11 plugin has loaded; the program is not linked against
// them.
struct XcbCalls {
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) propertyValue = nullptr;
    decltype(&xcb_get_property_value_length) propertyValueLength = nullptr;
    decltype(&xcb_change_property) changeProperty = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) rootsIterator = nullptr;
    decltype(&xcb_generate_id) generateId = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_sync_create_counter) createCounter = nullptr;
    decltype(&xcb_sync_set_counter) setCounter = nullptr;

    bool complete() const
    {
        return internAtom && internAtomReply && getProperty && getPropertyReply && propertyValue
            && propertyValueLength && changeProperty && getSetup && rootsIterator && generateId && flush
            && createCounter && setCounter;
    }
};

template <typename Function>
void resolve(Function &function, void *library, const char *name)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
}

const XcbCalls &xcbCalls()
{
    static const XcbCalls calls = [] {
        XcbCalls resolved;
        // Kept loaded: Qt's plugin holds both for the life of the program.
        void *xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
        void *sync = ::dlopen("libxcb-sync.so.1", RTLD_NOW | RTLD_NOLOAD);
        if (!xcb || !sync)
            return resolved;
        resolve(resolved.internAtom, xcb, "xcb_intern_atom");
        resolve(resolved.internAtomReply, xcb, "xcb_intern_atom_reply");
        resolve(resolved.getProperty, xcb, "xcb_get_property");
        resolve(resolved.getPropertyReply, xcb, "xcb_get_property_reply");
        resolve(resolved.propertyValue, xcb, "xcb_get_property_value");
        resolve(resolved.propertyValueLength, xcb, "xcb_get_property_value_length");
        resolve(resolved.changeProperty, xcb, "xcb_change_property");
        resolve(resolved.getSetup, xcb, "xcb_get_setup");
        resolve(resolved.rootsIterator, xcb, "xcb_setup_roots_iterator");
        resolve(resolved.generateId, xcb, "xcb_generate_id");
        resolve(resolved.flush, xcb, "xcb_flush");
        resolve(resolved.createCounter, sync, "xcb_sync_create_counter");
        resolve(resolved.setCounter, sync, "xcb_sync_set_counter");
        return resolved;
    }();
    return calls;
}

struct Atoms {
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t frameDrawn = XCB_ATOM_NONE;
    xcb_atom_t frameTimings = XCB_ATOM_NONE;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t syncRequest = XCB_ATOM_NONE;
    xcb_atom_t syncRequestCounter = XCB_ATOM_NONE;
};

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    const XcbCalls &xcb = xcbCalls();
    const xcb_intern_atom_cookie_t cookie =
        xcb.internAtom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (xcb_intern_atom_reply_t *reply = xcb.internAtomReply(connection, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

const Atoms &atoms(xcb_connection_t *connection)
{
    static const Atoms known = [connection] {
        Atoms interned;
        interned.supported = intern(connection, "_NET_SUPPORTED");
        interned.frameDrawn = intern(connection, "_NET_WM_FRAME_DRAWN");
        interned.frameTimings = intern(connection, "_NET_WM_FRAME_TIMINGS");
        interned.protocols = intern(connection, "WM_PROTOCOLS");
        interned.syncRequest = intern(connection, "_NET_WM_SYNC_REQUEST");
        interned.syncRequestCounter = intern(connection, "_NET_WM_SYNC_REQUEST_COUNTER");
        return interned;
    }();
    return known;
}

// The 32-bit items of a property, empty when it has none.
QVector<std::uint32_t> property32(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                  xcb_atom_t type)
{
    const XcbCalls &xcb = xcbCalls();
    QVector<std::uint32_t> items;
    const xcb_get_property_cookie_t cookie = xcb.getProperty(connection, 0, window, name, type, 0, 4096);
    if (xcb_get_property_reply_t *reply = xcb.getPropertyReply(connection, cookie, nullptr)) {
        if (reply->format == 32) {
            const auto *values = static_cast<const std::uint32_t *>(xcb.propertyValue(reply));
            const int count = xcb.propertyValueLength(reply) / 4;
            items.reserve(count);
            for (int i = 0; i < count; ++i)
                items.push_back(values[i]);
        }
        std::free(reply);
    }
    return items;
}

xcb_sync_int64_t syncValue(std::int64_t value)
{
    return {static_cast<std::int32_t>(value >> 32), static_cast<std::uint32_t>(value & 0xffffffff)};
}

std::int64_t joined(std::uint32_t low, std::uint32_t high)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// How long a frame waits for the manager's word before the window draws
// again anyway: as long as mutter waits for a client's answer to a sync
// request before it stops waiting.
constexpr int UnansweredFrameMs = 1000;

class FramePacer;
constexpr char PacerName[] = "FramePacer";

// Hands the manager's messages about a paced window to its pacer.
class PacerEvents : public QAbstractNativeEventFilter {
public:
    static PacerEvents &instance()
    {
        static PacerEvents events;
        return events;
    }
    void add(xcb_window_t window, FramePacer *pacer)
    {
        if (pacers_.isEmpty())
            QCoreApplication::instance()->installNativeEventFilter(this);
        pacers_.insert(window, pacer);
    }
    void remove(xcb_window_t window)
    {
        pacers_.remove(window);
        if (pacers_.isEmpty() && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QHash<xcb_window_t, FramePacer *> pacers_;
};

class FramePacer : public QObject {
public:
    FramePacer(QWidget *window, xcb_connection_t *connection, xcb_window_t id, xcb_sync_counter_t counter)
        : QObject(window), window_(window), connection_(connection), id_(id), counter_(counter)
    {
        setObjectName(QLatin1String(PacerName));
        unanswered_.setSingleShot(true);
        unanswered_.setInterval(UnansweredFrameMs);
        connect(&unanswered_, &QTimer::timeout, this, [this] { frameDrawn(); });
        window->installEventFilter(this);
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(this);
        PacerEvents::instance().add(id_, this);
    }
    ~FramePacer() override { PacerEvents::instance().remove(id_); }

    // The manager drew the last frame (or no answer came): the next may be
    // drawn, an exposure held first, then the updates asked for meanwhile.
    void frameDrawn()
    {
        unanswered_.stop();
        if (!waiting_)
            return;
        waiting_ = false;
        QWindow *handle = window_->windowHandle();
        if (exposeHeld_) {
            exposeHeld_ = false;
            if (handle && handle->isExposed() && window_->effectiveWinId() == id_) {
                QExposeEvent expose(QRegion(QRect(QPoint(), handle->size())));
                drawFrame(handle, &expose);
            }
        }
        if (held_ && !waiting_) {
            held_ = false;
            QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }
    void frameDrawn(std::int64_t serial)
    {
        // Only the answer to the frame last ended: the manager also answers
        // the counter's first value, read before the window was mapped.
        if (serial == value_)
            frameDrawn();
    }
    // A sync request of the extended kind: the value the counter takes at
    // the end of the next frame, which the manager waits for.
    void syncRequested(std::int64_t serial)
    {
        requested_ = serial;
        frameDrawn();
        window_->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWindow *handle = window_->windowHandle();
        const bool update = watched == window_ && event->type() == QEvent::UpdateRequest;
        const bool expose = watched == handle && event->type() == QEvent::Expose;
        if (!update && !expose) {
            if (watched == window_ && event->type() == QEvent::Hide)
                frameDrawn(); // no answer comes for an unmapped window
            return false;
        }
        // A window made again (new flags) is no longer the one the manager
        // was told of: drawn as Qt draws it. A window no longer exposed
        // draws nothing.
        if (delivering_ || window_->effectiveWinId() != id_ || (expose && !handle->isExposed()))
            return false;
        // A frame asked for, or exposed, while the last one is not drawn yet
        // waits for it, as GTK's do.
        if (waiting_) {
            (update ? held_ : exposeHeld_) = true;
            return true;
        }
        drawFrame(watched, event);
        return true;
    }

private:
    // The frame the event draws, odd on the counter while it is drawn and
    // even once it is whole; then the manager's word is waited for.
    void drawFrame(QObject *target, QEvent *event)
    {
        const XcbCalls &xcb = xcbCalls();
        xcb.setCounter(connection_, counter_, syncValue(value_ + 1));
        delivering_ = true;
        QCoreApplication::sendEvent(target, event);
        delivering_ = false;
        value_ += 2;
        if (requested_ > value_)
            value_ = requested_ + (requested_ % 2);
        requested_ = 0;
        xcb.setCounter(connection_, counter_, syncValue(value_));
        xcb.flush(connection_);
        waiting_ = true;
        unanswered_.start();
    }

    QWidget *window_;
    xcb_connection_t *connection_;
    xcb_window_t id_;
    xcb_sync_counter_t counter_;
    std::int64_t value_ = 0; // even between frames
    std::int64_t requested_ = 0;
    bool waiting_ = false;
    bool held_ = false;       // an update asked for while waiting
    bool exposeHeld_ = false; // an exposure while waiting
    bool delivering_ = false;
    QTimer unanswered_;
};

bool PacerEvents::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || pacers_.isEmpty())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_UNMAP_NOTIFY) {
        const auto *unmap = static_cast<const xcb_unmap_notify_event_t *>(message);
        if (FramePacer *pacer = pacers_.value(unmap->window))
            pacer->frameDrawn(); // no answer comes for an unmapped window
        return false;
    }
    if (type != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    FramePacer *pacer = pacers_.value(client->window);
    if (!pacer || client->format != 32)
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    const Atoms &known = atoms(x11->connection());
    const std::uint32_t *data = client->data.data32;
    if (client->type == known.frameDrawn) {
        pacer->frameDrawn(joined(data[0], data[1]));
        return true;
    }
    if (client->type == known.frameTimings)
        return true;
    // Qt answers the basic kind on its own counter; the extended kind names ours.
    if (client->type == known.protocols && data[0] == known.syncRequest && data[4] != 0)
        pacer->syncRequested(joined(data[2], data[3]));
    return false;
}

// Whether the window manager running now says it draws frames and tells so.
bool managerTellsFramesDrawn(xcb_connection_t *connection, const Atoms &known)
{
    const XcbCalls &xcb = xcbCalls();
    const xcb_screen_iterator_t screens = xcb.rootsIterator(xcb.getSetup(connection));
    if (!screens.data)
        return false;
    return property32(connection, screens.data->root, known.supported, XCB_ATOM_ATOM).contains(known.frameDrawn);
}

} // namespace

void PaceFramesToCompositor(QWidget *window)
{
    if (!window || !window->isWindow()
        || window->findChild<QObject *>(QLatin1String(PacerName), Qt::FindDirectChildrenOnly))
        return;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !xcbCalls().complete())
        return;
    const Atoms &known = atoms(connection);
    if (known.frameDrawn == XCB_ATOM_NONE || !managerTellsFramesDrawn(connection, known))
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Qt's own counter answers the basic sync requests; the manager takes
    // the second one named, the extended counter, when there are two.
    const QVector<std::uint32_t> counters =
        property32(connection, id, known.syncRequestCounter, XCB_ATOM_CARDINAL);
    if (counters.size() != 1)
        return;
    const XcbCalls &xcb = xcbCalls();
    const xcb_sync_counter_t counter = xcb.generateId(connection);
    xcb.createCounter(connection, counter, syncValue(0));
    const std::uint32_t both[2] = {counters.first(), counter};
    xcb.changeProperty(connection, XCB_PROP_MODE_REPLACE, id, known.syncRequestCounter, XCB_ATOM_CARDINAL, 32, 2,
                       both);
    new FramePacer(window, connection, id, counter);
}
