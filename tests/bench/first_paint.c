// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the time from launching a program to the first paint of its
// window: it starts the program, waits for a top-level window whose name
// begins with the given text (and whose WM_WINDOW_ROLE is the given role,
// with -r) to be mapped, then for the first damage (drawn content) on it.
// Prints the milliseconds and stops the program.
// Usage: first_paint [-r role] <window-name-prefix> <program> [args...]
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static int name_matches(Display *d, Window w, const char *prefix)
{
    char *name = NULL;
    int ok = 0;
    if (XFetchName(d, w, &name) && name) {
        ok = strncmp(name, prefix, strlen(prefix)) == 0;
        XFree(name);
    }
    return ok;
}

static int role_matches(Display *d, Window w, const char *role)
{
    if (!role)
        return 1;
    XTextProperty property;
    int ok = 0;
    if (XGetTextProperty(d, w, &property, XInternAtom(d, "WM_WINDOW_ROLE", False)) && property.value) {
        ok = strcmp((const char *)property.value, role) == 0;
        XFree(property.value);
    }
    return ok;
}

int main(int argc, char **argv)
{
    const char *role = NULL;
    if (argc > 2 && strcmp(argv[1], "-r") == 0) {
        role = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: first_paint [-r role] <window-name-prefix> <program> [args...]\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "cannot open display\n");
        return 1;
    }
    int damageEvent, damageError;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        fprintf(stderr, "no DAMAGE extension\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const double start = now_ms();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }

    Window target = 0;
    Damage damage = 0;
    double elapsed = -1;
    while (elapsed < 0) {
        if (now_ms() - start > 20000)
            break;
        if (!XPending(d)) {
            usleep(200);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (!target && e.type == MapNotify && e.xmap.event == root
            && name_matches(d, e.xmap.window, argv[1]) && role_matches(d, e.xmap.window, role)) {
            target = e.xmap.window;
            damage = XDamageCreate(d, target, XDamageReportNonEmpty);
            XSync(d, False);
        } else if (target && e.type == damageEvent + XDamageNotify) {
            elapsed = now_ms() - start;
        }
    }
    (void)damage; // freed with the connection
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XCloseDisplay(d);
    if (elapsed < 0) {
        fprintf(stderr, "no painted window named '%s'\n", argv[1]);
        return 1;
    }
    printf("%.2f\n", elapsed);
    return 0;
}
