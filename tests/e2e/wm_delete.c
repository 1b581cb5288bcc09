// SPDX-License-Identifier: GPL-3.0-or-later
// Asks a window to close the way a window manager's close command does:
// a WM_DELETE_WINDOW client message. With --through-wm it asks the window
// manager instead, as a taskbar does (_NET_CLOSE_WINDOW to the root
// window), and the window manager sends its own request.
// Usage: wm_delete [--through-wm] <window id>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    const int throughWm = argc == 3 && strcmp(argv[1], "--through-wm") == 0;
    if (argc != 2 + throughWm) {
        fprintf(stderr, "usage: %s [--through-wm] <window id>\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 1;
    }
    Window window = (Window)strtoul(argv[argc - 1], NULL, 0);
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    if (throughWm) {
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // from a pager or taskbar: the user's request
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    // Returns once the server has sent the request on: a caller that resumes
    // a stopped program next knows the request waits in its connection.
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
