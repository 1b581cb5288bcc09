// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests' small X11 tools: whether a window's name (WM_NAME) starts
// with the given text.
#pragma once

#include <X11/Xlib.h>
#include <string.h>

static inline int x11_name_starts_with(Display *display, Window window, const char *prefix)
{
    char *name = NULL;
    int match = 0;
    if (XFetchName(display, window, &name) && name) {
        match = strncmp(name, prefix, strlen(prefix)) == 0;
        XFree(name);
    }
    return match;
}
