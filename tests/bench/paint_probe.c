// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a program by first_paint and click_paint: reports every
// transfer of pixels to an X drawable (shared-memory put, plain put, copy
// from a pixmap) as a line "<drawable> <monotonic ns> <x> <y> <width>
// <height>" on the file descriptor named by QUOBELIN_PAINT_FD, then passes
// the call on. For a copy the drawable is the destination; the rectangle is
// where the pixels land in it. Nothing is reported when the variable is
// unset.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

static int report_fd(void)
{
    static int fd = -2;
    if (fd == -2) {
        const char *value = getenv("QUOBELIN_PAINT_FD");
        fd = value ? atoi(value) : -1;
    }
    return fd;
}

static void report(uint32_t target, int x, int y, unsigned width, unsigned height)
{
    const int fd = report_fd();
    if (fd < 0)
        return;
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    char line[96];
    const int n = snprintf(line, sizeof line, "%u %lld %d %d %u %u\n", (unsigned)target,
                           (long long)t.tv_sec * 1000000000LL + t.tv_nsec, x, y, width, height);
    // One short write to a pipe is atomic; a failed report is not the program's business.
    if (n > 0 && write(fd, line, (size_t)n) < 0) {
    }
}

// The real function. Qt opens its platform plugin, and with it libxcb-shm,
// without adding them to the global scope, where RTLD_NEXT looks; by then
// the library is loaded and can be asked for by name.
static void *real(const char *library, const char *name)
{
    void *function = dlsym(RTLD_NEXT, name);
    if (!function) {
        void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (handle)
            function = dlsym(handle, name);
    }
    if (!function) {
        fprintf(stderr, "paint_probe: %s not found\n", name);
        abort();
    }
    return function;
}

#define NEXT(library, name) ((name##_fn)real(library, #name))

typedef xcb_void_cookie_t (*xcb_shm_put_image_fn)(xcb_connection_t *, xcb_drawable_t, xcb_gcontext_t,
                                                  uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                                                  uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t,
                                                  xcb_shm_seg_t, uint32_t);
xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t *c, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t total_width, uint16_t total_height, uint16_t src_x,
                                    uint16_t src_y, uint16_t src_width, uint16_t src_height, int16_t dst_x,
                                    int16_t dst_y, uint8_t depth, uint8_t format, uint8_t send_event,
                                    xcb_shm_seg_t shmseg, uint32_t offset)
{
    static xcb_shm_put_image_fn next;
    if (!next)
        next = NEXT("libxcb-shm.so.0", xcb_shm_put_image);
    xcb_void_cookie_t cookie = next(c, drawable, gc, total_width, total_height, src_x, src_y, src_width,
                                    src_height, dst_x, dst_y, depth, format, send_event, shmseg, offset);
    report(drawable, dst_x, dst_y, src_width, src_height);
    return cookie;
}

typedef xcb_void_cookie_t (*xcb_put_image_fn)(xcb_connection_t *, uint8_t, xcb_drawable_t, xcb_gcontext_t,
                                              uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t,
                                              uint32_t, const uint8_t *);
xcb_void_cookie_t xcb_put_image(xcb_connection_t *c, uint8_t format, xcb_drawable_t drawable,
                                xcb_gcontext_t gc, uint16_t width, uint16_t height, int16_t dst_x,
                                int16_t dst_y, uint8_t left_pad, uint8_t depth, uint32_t data_len,
                                const uint8_t *data)
{
    static xcb_put_image_fn next;
    if (!next)
        next = NEXT("libxcb.so.1", xcb_put_image);
    xcb_void_cookie_t cookie = next(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth,
                                    data_len, data);
    report(drawable, dst_x, dst_y, width, height);
    return cookie;
}

typedef xcb_void_cookie_t (*xcb_copy_area_fn)(xcb_connection_t *, xcb_drawable_t, xcb_drawable_t,
                                              xcb_gcontext_t, int16_t, int16_t, int16_t, int16_t, uint16_t,
                                              uint16_t);
xcb_void_cookie_t xcb_copy_area(xcb_connection_t *c, xcb_drawable_t src, xcb_drawable_t dst,
                                xcb_gcontext_t gc, int16_t src_x, int16_t src_y, int16_t dst_x, int16_t dst_y,
                                uint16_t width, uint16_t height)
{
    static xcb_copy_area_fn next;
    if (!next)
        next = NEXT("libxcb.so.1", xcb_copy_area);
    xcb_void_cookie_t cookie = next(c, src, dst, gc, src_x, src_y, dst_x, dst_y, width, height);
    report(dst, dst_x, dst_y, width, height);
    return cookie;
}
