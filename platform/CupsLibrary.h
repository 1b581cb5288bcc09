// SPDX-License-Identifier: GPL-3.0-or-later
// libcups, reached through a small module of ours that is linked against it
// and loaded the first time the spooler is asked for, not when the program
// starts: the module hands back one table of libcups's functions, each
// pointer typed from libcups's own header.
#pragma once

#include <cups/cups.h>

#define CUPS_FUNCTION(name) decltype(&::name) name

struct TCupsFunctions {
    CUPS_FUNCTION(cupsAddOption);
    CUPS_FUNCTION(cupsCancelJob2);
    CUPS_FUNCTION(cupsCreateJob);
    CUPS_FUNCTION(cupsDoRequest);
    CUPS_FUNCTION(cupsEncryption);
    CUPS_FUNCTION(cupsFinishDocument);
    CUPS_FUNCTION(cupsFreeOptions);
    CUPS_FUNCTION(cupsGetDefault2);
    CUPS_FUNCTION(cupsLastError);
    CUPS_FUNCTION(cupsLastErrorString);
    CUPS_FUNCTION(cupsServer);
    CUPS_FUNCTION(cupsSetUser);
    CUPS_FUNCTION(cupsStartDocument);
    CUPS_FUNCTION(cupsUser);
    CUPS_FUNCTION(cupsWriteRequestData);
    CUPS_FUNCTION(httpAssembleURI);
    CUPS_FUNCTION(httpClose);
    CUPS_FUNCTION(httpConnect2);
    CUPS_FUNCTION(httpError);
    CUPS_FUNCTION(httpGetFd);
    CUPS_FUNCTION(httpSetTimeout);
    CUPS_FUNCTION(ippAddBoolean);
    CUPS_FUNCTION(ippAddInteger);
    CUPS_FUNCTION(ippAddString);
    CUPS_FUNCTION(ippAddStrings);
    CUPS_FUNCTION(ippDelete);
    CUPS_FUNCTION(ippFindAttribute);
    CUPS_FUNCTION(ippFirstAttribute);
    CUPS_FUNCTION(ippGetCount);
    CUPS_FUNCTION(ippGetGroupTag);
    CUPS_FUNCTION(ippGetInteger);
    CUPS_FUNCTION(ippGetName);
    CUPS_FUNCTION(ippGetString);
    CUPS_FUNCTION(ippNewRequest);
    CUPS_FUNCTION(ippNextAttribute);
    CUPS_FUNCTION(ippPort);
};

#undef CUPS_FUNCTION

// The name of the module's one entry point.
#define QUOBELIN_CUPS_ENTRY "quobelin_cups_functions"

namespace CupsLibrary {

// The table, the module loaded at the first call; nullptr when this machine
// has no libcups (or no module).
const TCupsFunctions *Functions();

} // namespace CupsLibrary
