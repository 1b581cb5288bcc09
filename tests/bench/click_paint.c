// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the time from a click to the first frame a program sends after it,
// for several programs in interleaved rounds. Each program runs on an X
// display of its own, so that a click on one never takes the keyboard focus
// from another (a window that becomes active again may do work of its own).
// Each is started with paint_probe preloaded and left to settle; then, round
// after round and program after program:
//   - with a wheel position: the pointer goes there and turns the wheel one
//     step, up in the warm-up round and every other round after it, down
//     in the others (a list box that starts on its second choice changes
//     its choice each time, so that the click has new inputs to work on);
//   - the pointer goes to the click position, and the button is pressed;
//   - the button is released: the click. The time runs from sending the
//     release to the program's first transfer of pixels to its window, to
//     its first transfer that covers the result point (where the click's
//     result shows), and to its last one before the window stays quiet. A
//     push button repaints itself before it runs its command, so its first
//     frame may show only the button let go.
// The list box under the wheel turns only while it holds the keyboard focus:
// before the rounds it is clicked once, which opens its list and gives it
// the focus, and Escape closes the list.
// Each step but the click waits until the window has been quiet for
// QuietMs, so that no frame of the pointer's move, the wheel or the press is
// counted. One round of warm-up comes first, not counted.
// Prints one line per program and round: "<program index> <first ms>
// <result ms> <last ms> <transfers>", the transfers of pixels from the first
// to the last.
// Usage: click_paint <probe.so> <rounds> <target> <program> [args...] [-- <target> <program> [args...]]...
//   target: "display|window-name-prefix|role|x,y|result-x,result-y|wheel-x,wheel-y",
//   positions in the window's coordinates; an empty role matches any window,
//   an empty wheel position turns no wheel.
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const double QuietMs = 200;
static const double GiveUpMs = 20000;
enum { MaxPrograms = 4 };

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

struct Program {
    char display_name[64], prefix[256], role[64];
    int x, y, result_x, result_y, wheel, wheel_x, wheel_y;
    char **argv;
    Display *d;
    Window window;
    pid_t child;
    int fd;
    char pending[4096];
    size_t pending_length;
    double last_report; // ms, of the newest report on the window
    int reports_since;  // reports on the window at or after the time read_reports was given
    double result;      // ms, of the first of those that covers the result point; -1 before
};

static struct Program programs[MaxPrograms];
static int program_count;

static void fail(const char *what)
{
    fprintf(stderr, "click_paint: %s\n", what);
    for (int i = 0; i < program_count; ++i)
        if (programs[i].child > 0) {
            kill(programs[i].child, SIGTERM);
            waitpid(programs[i].child, NULL, 0);
        }
    exit(1);
}

// Reads the probe's reports; returns the time of the first one on the window
// at or after since, or -1 when none came yet.
static double read_reports(struct Program *p, double since)
{
    double first = -1;
    for (;;) {
        const ssize_t n = read(p->fd, p->pending + p->pending_length, sizeof p->pending - p->pending_length - 1);
        if (n <= 0)
            return first;
        p->pending_length += (size_t)n;
        p->pending[p->pending_length] = '\0';
        char *line = p->pending;
        char *end;
        while ((end = strchr(line, '\n'))) {
            unsigned long drawable;
            long long ns;
            int x, y;
            unsigned width, height;
            if (sscanf(line, "%lu %lld %d %d %u %u", &drawable, &ns, &x, &y, &width, &height) == 6 && p->window
                && drawable == p->window) {
                const double ms = (double)ns / 1e6;
                if (ms > p->last_report)
                    p->last_report = ms;
                if (ms >= since) {
                    ++p->reports_since;
                    if (first < 0 || ms < first)
                        first = ms;
                    if (p->result < 0 && p->result_x >= x && p->result_x < x + (int)width && p->result_y >= y
                        && p->result_y < y + (int)height)
                        p->result = ms;
                }
            }
            line = end + 1;
        }
        p->pending_length = (size_t)(p->pending + p->pending_length - line);
        memmove(p->pending, line, p->pending_length);
    }
}

// Waits until the window has sent nothing for QuietMs since the later of
// start and its last frame.
static void wait_quiet(struct Program *p, double start)
{
    for (;;) {
        read_reports(p, start);
        const double now = now_ms();
        const double since = p->last_report > start ? p->last_report : start;
        if (now - since >= QuietMs)
            return;
        if (now - start > GiveUpMs)
            fail("the window never went quiet");
        usleep(500);
    }
}

static int text_property_is(Display *d, Window w, const char *atom, const char *prefix, int whole)
{
    XTextProperty property;
    int ok = 0;
    if (XGetTextProperty(d, w, &property, XInternAtom(d, atom, False)) && property.value) {
        const char *value = (const char *)property.value;
        ok = whole ? strcmp(value, prefix) == 0 : strncmp(value, prefix, strlen(prefix)) == 0;
        XFree(property.value);
    }
    return ok;
}

static void start(struct Program *p, const char *probe)
{
    p->d = XOpenDisplay(p->display_name);
    if (!p->d)
        fail("cannot open a display");
    int event, error, major, minor;
    if (!XTestQueryExtension(p->d, &event, &error, &major, &minor))
        fail("no XTEST extension");
    const Window root = DefaultRootWindow(p->d);
    XSelectInput(p->d, root, SubstructureNotifyMask);
    XSync(p->d, False);
    int fds[2];
    if (pipe(fds) != 0)
        fail("no pipe");
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    p->child = fork();
    if (p->child == 0) {
        char fd[16];
        snprintf(fd, sizeof fd, "%d", fds[1]);
        setenv("DISPLAY", p->display_name, 1);
        setenv("QUOBELIN_PAINT_FD", fd, 1);
        setenv("LD_PRELOAD", probe, 1);
        execvp(p->argv[0], p->argv);
        _exit(127);
    }
    close(fds[1]);
    p->fd = fds[0];
    const double launched = now_ms();
    while (!p->window) {
        if (now_ms() - launched > GiveUpMs)
            fail("no window came up");
        read_reports(p, 0);
        if (!XPending(p->d)) {
            usleep(1000);
            continue;
        }
        XEvent e;
        XNextEvent(p->d, &e);
        if (e.type == MapNotify && e.xmap.event == root
            && text_property_is(p->d, e.xmap.window, "WM_NAME", p->prefix, 0)
            && (!p->role[0] || text_property_is(p->d, e.xmap.window, "WM_WINDOW_ROLE", p->role, 1)))
            p->window = e.xmap.window;
    }
    XSelectInput(p->d, root, NoEventMask);
    wait_quiet(p, now_ms());
}

// The pointer to a point of the window.
static void move_to(struct Program *p, int x, int y);

// The list box under the wheel takes the focus: a click opens its list,
// Escape closes it.
static void focus_wheel_box(struct Program *p)
{
    move_to(p, p->wheel_x, p->wheel_y);
    wait_quiet(p, now_ms());
    XTestFakeButtonEvent(p->d, 1, True, CurrentTime);
    XTestFakeButtonEvent(p->d, 1, False, CurrentTime);
    XSync(p->d, False);
    wait_quiet(p, now_ms());
    const KeyCode escape = XKeysymToKeycode(p->d, XK_Escape);
    XTestFakeKeyEvent(p->d, escape, True, CurrentTime);
    XTestFakeKeyEvent(p->d, escape, False, CurrentTime);
    XSync(p->d, False);
    wait_quiet(p, now_ms());
}

// The pointer to a point of the window.
static void move_to(struct Program *p, int x, int y)
{
    int rx, ry;
    Window child;
    XTranslateCoordinates(p->d, p->window, DefaultRootWindow(p->d), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(p->d, DefaultScreen(p->d), rx, ry, CurrentTime);
    XSync(p->d, False);
}

// One round; returns the first frame after the click, the first that shows
// the result and the last, in ms from it, and how many transfers of pixels
// came from the first to the last.
static void round_of(struct Program *p, int round, double *first, double *result, double *last, int *frames)
{
    if (p->wheel) {
        move_to(p, p->wheel_x, p->wheel_y);
        wait_quiet(p, now_ms());
        const unsigned button = round % 2 ? 5 : 4;
        XTestFakeButtonEvent(p->d, button, True, CurrentTime);
        XTestFakeButtonEvent(p->d, button, False, CurrentTime);
        XSync(p->d, False);
        wait_quiet(p, now_ms());
    }
    move_to(p, p->x, p->y);
    wait_quiet(p, now_ms());
    XTestFakeButtonEvent(p->d, 1, True, CurrentTime);
    XSync(p->d, False);
    wait_quiet(p, now_ms());

    XTestFakeButtonEvent(p->d, 1, False, CurrentTime);
    const double clicked = now_ms();
    XFlush(p->d);
    p->reports_since = 0;
    p->result = -1;
    double frame;
    while ((frame = read_reports(p, clicked)) < 0) {
        if (now_ms() - clicked > GiveUpMs)
            fail("no frame after the click");
        usleep(100);
    }
    *first = frame - clicked;
    wait_quiet(p, clicked);
    if (p->result < 0)
        fail("no frame after the click covers the result point");
    *result = p->result - clicked;
    *last = p->last_report - clicked;
    *frames = p->reports_since;
}

static void parse_target(struct Program *p, const char *target)
{
    char copy[512];
    snprintf(copy, sizeof copy, "%s", target);
    char *fields[6] = {0};
    char *rest = copy;
    for (int i = 0; i < 6; ++i)
        fields[i] = strsep(&rest, "|");
    if (!fields[4])
        fail("a target is display|name|role|x,y|result-x,result-y|wheel-x,wheel-y");
    snprintf(p->display_name, sizeof p->display_name, "%s", fields[0]);
    snprintf(p->prefix, sizeof p->prefix, "%s", fields[1]);
    snprintf(p->role, sizeof p->role, "%s", fields[2]);
    if (sscanf(fields[3], "%d,%d", &p->x, &p->y) != 2)
        fail("no click position");
    if (sscanf(fields[4], "%d,%d", &p->result_x, &p->result_y) != 2)
        fail("no result point");
    p->wheel = fields[5] && sscanf(fields[5], "%d,%d", &p->wheel_x, &p->wheel_y) == 2;
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: click_paint <probe.so> <rounds> <target> <program> [args...] "
                        "[-- <target> <program> [args...]]...\n");
        return 2;
    }
    const char *probe = argv[1];
    const int rounds = atoi(argv[2]);
    for (int i = 3; i < argc;) {
        if (program_count == MaxPrograms)
            fail("too many programs");
        struct Program *p = &programs[program_count++];
        parse_target(p, argv[i]);
        p->argv = argv + i + 1;
        int end = i + 1;
        while (end < argc && strcmp(argv[end], "--") != 0)
            ++end;
        if (end == i + 1)
            fail("a target without a program");
        argv[end < argc ? end : argc] = NULL; // ends this program's arguments
        i = end + 1;
    }
    for (int i = 0; i < program_count; ++i) {
        start(&programs[i], probe);
        if (programs[i].wheel)
            focus_wheel_box(&programs[i]);
    }
    for (int round = 0; round <= rounds; ++round) {
        // Each program goes first in every other round.
        for (int k = 0; k < program_count; ++k) {
            const int i = (k + round) % program_count;
            double first, result, last;
            int frames;
            round_of(&programs[i], round, &first, &result, &last, &frames);
            if (round > 0)
                printf("%d %.3f %.3f %.3f %d\n", i, first, result, last, frames);
        }
        fflush(stdout);
    }
    for (int i = 0; i < program_count; ++i) {
        kill(programs[i].child, SIGTERM);
        waitpid(programs[i].child, NULL, 0);
        XCloseDisplay(programs[i].d);
    }
    return 0;
}
