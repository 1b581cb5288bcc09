// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the build settings as the program's code gets them, one a line.
#include <cstdio>

#include "BuildSettings.h"

// The windows take them as UTF-16 literals too.
static_assert(sizeof(u"" QUOBELIN_MAKER_NOTICE) > sizeof(char16_t));

int main()
{
    std::printf("%s\n%s\n%s\n", QUOBELIN_AUTHOR_EMAIL, QUOBELIN_AUTHOR_WEB, QUOBELIN_MAKER_NOTICE);
}
