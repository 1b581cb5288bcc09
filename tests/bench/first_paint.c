// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the time from launching a program to its window's first content.
// It starts the program with paint_probe preloaded, waits for a top-level
// window whose name begins with the given text (and whose WM_WINDOW_ROLE is
// the given role, with -r) to be mapped, and reads the
// probe's reports of pixels sent to that window. Prints three figures, in
// milliseconds from the launch:
//   damage   the first X DAMAGE report on the window: the server filling the
//            window's background as it maps it, not the program's drawing;
//   first    the program's first transfer of pixels to the window: its first
//            drawn frame;
//   settled  its last transfer before the window has stayed quiet for
//            400 ms: the frame it shows once start-up has finished.
// Usage: first_paint [-r role] <probe.so> <window-name-prefix> <program> [args...]
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "../x11_names.h"

static const double QuietMs = 400;
static const double GiveUpMs = 20000;

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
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

// The probe's reports: drawable and time, kept until the window is known.
struct Report {
    unsigned long drawable;
    double ms;
};
static struct Report reports[65536];
static size_t report_count;
static char pending[4096];
static size_t pending_length;

static void read_reports(int fd)
{
    for (;;) {
        const ssize_t n = read(fd, pending + pending_length, sizeof pending - pending_length - 1);
        if (n <= 0)
            return;
        pending_length += (size_t)n;
        pending[pending_length] = '\0';
        char *line = pending;
        char *end;
        while ((end = strchr(line, '\n'))) {
            unsigned long drawable;
            long long ns;
            if (sscanf(line, "%lu %lld", &drawable, &ns) == 2 && report_count < sizeof reports / sizeof *reports) {
                reports[report_count].drawable = drawable;
                reports[report_count].ms = (double)ns / 1e6;
                ++report_count;
            }
            line = end + 1;
        }
        pending_length = (size_t)(pending + pending_length - line);
        memmove(pending, line, pending_length);
    }
}

int main(int argc, char **argv)
{
    const char *role = NULL;
    if (argc > 2 && strcmp(argv[1], "-r") == 0) {
        role = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 4) {
        fprintf(stderr, "usage: first_paint [-r role] <probe.so> <window-name-prefix> <program> [args...]\n");
        return 2;
    }
    const char *probe = argv[1];
    const char *prefix = argv[2];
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

    int fds[2];
    if (pipe(fds) != 0) {
        perror("pipe");
        return 1;
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);

    const double start = now_ms();
    pid_t child = fork();
    if (child == 0) {
        char fd[16];
        snprintf(fd, sizeof fd, "%d", fds[1]);
        setenv("QUOBELIN_PAINT_FD", fd, 1);
        setenv("LD_PRELOAD", probe, 1);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    close(fds[1]);

    Window target = 0;
    double damage = -1, first = -1, last = -1;
    size_t seen = 0;
    for (;;) {
        const double now = now_ms();
        if (now - start > GiveUpMs)
            break;
        read_reports(fds[0]);
        if (target) {
            for (; seen < report_count; ++seen) {
                if (reports[seen].drawable != target)
                    continue;
                if (first < 0)
                    first = reports[seen].ms - start;
                last = reports[seen].ms - start;
            }
            if (first >= 0 && damage >= 0 && now - start - last >= QuietMs)
                break;
        }
        if (!XPending(d)) {
            usleep(200);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (!target && e.type == MapNotify && e.xmap.event == root && x11_name_starts_with(d, e.xmap.window, prefix)
            && role_matches(d, e.xmap.window, role)) {
            target = e.xmap.window;
            XDamageCreate(d, target, XDamageReportNonEmpty); // freed with the connection
            XSync(d, False);
        } else if (target && damage < 0 && e.type == damageEvent + XDamageNotify) {
            damage = now_ms() - start;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XCloseDisplay(d);
    if (first < 0 || damage < 0) {
        fprintf(stderr, "no painted window named '%s'\n", prefix);
        return 1;
    }
    printf("%.2f %.2f %.2f\n", damage, first, last);
    return 0;
}
