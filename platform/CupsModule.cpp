// SPDX-License-Identifier: GPL-3.0-or-later
// The module that links libcups: the program loads it on its first print and
// takes this table of libcups's functions.
#include "CupsLibrary.h"

namespace {

TCupsFunctions table()
{
    TCupsFunctions functions;
#define QUOBELIN_CUPS_ENTRY_OF(name) functions.name = &::name;
    QUOBELIN_CUPS_FUNCTIONS(QUOBELIN_CUPS_ENTRY_OF)
#undef QUOBELIN_CUPS_ENTRY_OF
    return functions;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const TCupsFunctions *quobelin_cups_functions()
{
    static const TCupsFunctions functions = table();
    return &functions;
}
