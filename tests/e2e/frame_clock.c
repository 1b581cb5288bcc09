// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the frame clock of a compositing window manager that tells
// a window when it has drawn its frame (_NET_WM_FRAME_DRAWN), on an X
// server without a window manager: it names the message in _NET_SUPPORTED
// on the root window, follows the extended sync counter of the first window
// mapped whose name starts with the given prefix, as mutter does (an alarm
// on each change), and its drawing (DAMAGE, every rectangle). A frame ends
// when the counter turns even (the value read first counts as one, as
// mutter has it); the message answers it the given number of milliseconds
// later, as a busy compositor does, until "hold" on the standard input
// ("answer" goes on). It prints "counters N" for the number of counters the
// window names (1: Qt's basic one only), a line for each thing seen,
// "counter N", "damage" and "answered N", and, once "judge" was read,
// "started unanswered N" and "drawn unanswered N" when the window starts a
// frame or draws while the frame N ended and is not answered yet (drawing
// that mutter before 46 may lose). "quit" ends.
// Usage: frame_clock <window name prefix> <milliseconds>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/sync.h>
#include <poll.h>
#include <time.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "../x11_names.h"

static int ignoreErrors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

static int64_t nowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static int64_t value64(XSyncValue value)
{
    return ((int64_t)XSyncValueHigh32(value) << 32) | (int64_t)XSyncValueLow32(value);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s <window name prefix> <milliseconds>\n", argv[0]);
        return 2;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    int damageEvents = 0, damageErrors = 0, syncEvents = 0, syncErrors = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(display, &damageEvents, &damageErrors)
        || !XSyncQueryExtension(display, &syncEvents, &syncErrors) || !XSyncInitialize(display, &major, &minor)) {
        fprintf(stderr, "no DAMAGE or SYNC extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom frameDrawn = XInternAtom(display, "_NET_WM_FRAME_DRAWN", False);
    const Atom counterAtom = XInternAtom(display, "_NET_WM_SYNC_REQUEST_COUNTER", False);
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    (const unsigned char *)&frameDrawn, 1);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    puts("ready");

    Window window = None;
    int64_t value = 0, ended = 0, answered = 0, endedAt = 0;
    const int64_t delay = strtoll(argv[2], NULL, 10);
    int answering = 1, judging = 0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && window == None && x11_name_starts_with(display, event.xmap.window, argv[1])) {
                window = event.xmap.window;
                Atom type = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char *data = NULL;
                XGetWindowProperty(display, window, counterAtom, 0, 2, False, XA_CARDINAL, &type, &format, &count,
                                   &after, &data);
                printf("counters %lu\n", format == 32 ? count : 0);
                if (format == 32 && count == 2) {
                    const XSyncCounter counter = (XSyncCounter)((unsigned long *)data)[1];
                    XSyncValue initial;
                    if (XSyncQueryCounter(display, counter, &initial)) {
                        value = value64(initial);
                        ended = value - value % 2;
                        answered = value % 2 ? ended : ended - 2;
                        endedAt = nowMs();
                    }
                    // From the value read on: a change made meanwhile
                    // triggers the alarm at once.
                    XSyncAlarmAttributes alarm;
                    alarm.trigger.counter = counter;
                    alarm.trigger.value_type = XSyncAbsolute;
                    XSyncIntsToValue(&alarm.trigger.wait_value, (unsigned int)((value + 1) & 0xffffffff),
                                     (int)((value + 1) >> 32));
                    alarm.trigger.test_type = XSyncPositiveComparison;
                    XSyncIntToValue(&alarm.delta, 1);
                    alarm.events = True;
                    XSyncCreateAlarm(display,
                                     XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType
                                         | XSyncCADelta | XSyncCAEvents,
                                     &alarm);
                }
                if (data)
                    XFree(data);
                XDamageCreate(display, window, XDamageReportRawRectangles);
                XSync(display, False);
            } else if (event.type == syncEvents + XSyncAlarmNotify) {
                value = value64(((XSyncAlarmNotifyEvent *)&event)->counter_value);
                if (judging && value % 2 != 0 && ended > answered)
                    printf("started unanswered %lld\n", (long long)ended);
                else
                    printf("counter %lld\n", (long long)value);
                if (value % 2 == 0) {
                    ended = value;
                    endedAt = nowMs();
                }
            } else if (event.type == damageEvents + XDamageNotify
                       && ((XDamageNotifyEvent *)&event)->drawable == window) {
                // No drawing, within a frame or outside one, until the
                // last frame ended is answered.
                if (judging && ended > answered)
                    printf("drawn unanswered %lld\n", (long long)ended);
                else
                    puts("damage");
            }
        }
        int timeout = -1;
        if (answering && window != None && ended > answered) {
            const int64_t left = endedAt + delay - nowMs();
            if (left <= 0) {
                XEvent message;
                memset(&message, 0, sizeof message);
                message.xclient.type = ClientMessage;
                message.xclient.window = window;
                message.xclient.message_type = frameDrawn;
                message.xclient.format = 32;
                message.xclient.data.l[0] = (long)(ended & 0xffffffff);
                message.xclient.data.l[1] = (long)(ended >> 32);
                XSendEvent(display, window, False, NoEventMask, &message);
                XSync(display, False);
                answered = ended;
                printf("answered %lld\n", (long long)answered);
                continue;
            }
            timeout = (int)left;
        }
        struct pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0)
            return 1;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char line[64];
            if (!fgets(line, sizeof line, stdin) || strncmp(line, "quit", 4) == 0)
                return 0;
            if (strncmp(line, "hold", 4) == 0)
                answering = 0;
            else if (strncmp(line, "judge", 5) == 0)
                judging = 1;
        }
    }
}
