// SPDX-License-Identifier: GPL-3.0-or-later
// The module that links libcups: the program loads it on its first print and
// takes this table of libcups's functions.
#include "CupsLibrary.h"

extern "C" __attribute__((visibility("default"))) const TCupsFunctions *quobelin_cups_functions()
{
    static const TCupsFunctions table{
        &cupsAddOption,    &cupsCancelJob2,       &cupsCreateJob,     &cupsDoRequest,    &cupsEncryption,
        &cupsFinishDocument, &cupsFreeOptions,    &cupsGetDefault2,   &cupsLastError,    &cupsLastErrorString,
        &cupsServer,       &cupsSetUser,          &cupsStartDocument, &cupsUser,         &cupsWriteRequestData,
        &httpAssembleURI,  &httpClose,            &httpConnect2,      &httpError,        &httpGetFd,
        &httpSetTimeout,   &ippAddBoolean,        &ippAddInteger,     &ippAddString,     &ippAddStrings,
        &ippDelete,        &ippFindAttribute,     &ippFirstAttribute, &ippGetCount,      &ippGetGroupTag,
        &ippGetInteger,    &ippGetName,           &ippGetString,      &ippNewRequest,    &ippNextAttribute,
        &ippPort,
    };
    return &table;
}
