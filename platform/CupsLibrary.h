// SPDX-License-Identifier: GPL-3.0-or-later
// libcups, reached through a small module of ours that is linked against it
// and loaded the first time the spooler is asked for, not when the program
// starts: the module hands back one table of libcups's functions, each
// pointer typed from libcups's own header.
#pragma once

#include <cups/cups.h>

// The functions of the table, each one name: the struct's member and the
// module's entry are both written from this list.
#define QUOBELIN_CUPS_FUNCTIONS(F) \
    F(cupsAddOption) \
    F(cupsDoAuthentication) \
    F(cupsEncodeOptions2) \
    F(cupsEncryption) \
    F(cupsFreeOptions) \
    F(cupsParseOptions) \
    F(cupsSendRequest) \
    F(cupsServer) \
    F(cupsSetPasswordCB2) \
    F(cupsSetUser) \
    F(cupsUser) \
    F(cupsWriteRequestData) \
    F(httpAssembleURI) \
    F(httpClose) \
    F(httpConnect2) \
    F(httpFlush) \
    F(httpGetRemaining) \
    F(httpGetState) \
    F(httpRead2) \
    F(httpSetTimeout) \
    F(httpUpdate) \
    F(ippAddBoolean) \
    F(ippAddInteger) \
    F(ippAddString) \
    F(ippAddStrings) \
    F(ippDelete) \
    F(ippFirstAttribute) \
    F(ippGetCount) \
    F(ippGetGroupTag) \
    F(ippGetInteger) \
    F(ippGetName) \
    F(ippGetStatusCode) \
    F(ippGetString) \
    F(ippLength) \
    F(ippNew) \
    F(ippNewRequest) \
    F(ippNextAttribute) \
    F(ippPort) \
    F(ippReadIO)

#define QUOBELIN_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
struct TCupsFunctions {
    QUOBELIN_CUPS_FUNCTIONS(QUOBELIN_CUPS_MEMBER)
};
#undef QUOBELIN_CUPS_MEMBER

// The name of the module's one entry point.
#define QUOBELIN_CUPS_ENTRY "quobelin_cups_functions"

namespace CupsLibrary {

// The table, the module loaded at the first call; nullptr when this machine
// has no libcups (or no module).
const TCupsFunctions *Functions();

// Loads the module on a thread of its own, so that a print soon to come
// finds it loaded; Functions() waits for a load under way.
void LoadSoon();

} // namespace CupsLibrary
