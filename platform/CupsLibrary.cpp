// SPDX-License-Identifier: GPL-3.0-or-later
#include "CupsLibrary.h"

#include <cups/cups.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void *library()
{
    static void *const handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The library's own definition of the function, found in it alone.
template <class Function>
Function resolve(const char *name)
{
    void *handle = library();
    void *function = handle ? dlsym(handle, name) : nullptr;
    if (!function) {
        // Available() said yes, or something else loaded libcups: it lacks a
        // function every libcups 2 has.
        std::fprintf(stderr, "libcups: %s introuvable\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(function);
}

} // namespace

namespace CupsLibrary {

bool Available()
{
    return library() != nullptr;
}

} // namespace CupsLibrary

// Each function resolved at its first call.
#define CUPS_FORWARD(result, name, parameters, arguments)                       \
    result name parameters                                                      \
    {                                                                           \
        static const auto real = resolve<decltype(&::name)>(#name);             \
        return real arguments;                                                  \
    }

extern "C" {

CUPS_FORWARD(int, cupsAddOption, (const char *name, const char *value, int num_options, cups_option_t **options),
             (name, value, num_options, options))
CUPS_FORWARD(ipp_status_t, cupsCancelJob2, (http_t * http, const char *name, int job_id, int purge),
             (http, name, job_id, purge))
CUPS_FORWARD(int, cupsCreateJob,
             (http_t * http, const char *name, const char *title, int num_options, cups_option_t *options),
             (http, name, title, num_options, options))
CUPS_FORWARD(ipp_t *, cupsDoRequest, (http_t * http, ipp_t *request, const char *resource),
             (http, request, resource))
CUPS_FORWARD(http_encryption_t, cupsEncryption, (void), ())
CUPS_FORWARD(ipp_status_t, cupsFinishDocument, (http_t * http, const char *name), (http, name))
CUPS_FORWARD(void, cupsFreeOptions, (int num_options, cups_option_t *options), (num_options, options))
CUPS_FORWARD(const char *, cupsGetDefault2, (http_t * http), (http))
CUPS_FORWARD(ipp_status_t, cupsLastError, (void), ())
CUPS_FORWARD(const char *, cupsLastErrorString, (void), ())
CUPS_FORWARD(const char *, cupsServer, (void), ())
CUPS_FORWARD(void, cupsSetUser, (const char *user), (user))
CUPS_FORWARD(http_status_t, cupsStartDocument,
             (http_t * http, const char *name, int job_id, const char *docname, const char *format, int last_document),
             (http, name, job_id, docname, format, last_document))
CUPS_FORWARD(const char *, cupsUser, (void), ())
CUPS_FORWARD(http_status_t, cupsWriteRequestData, (http_t * http, const char *buffer, size_t length),
             (http, buffer, length))
CUPS_FORWARD(http_uri_status_t, httpAssembleURI,
             (http_uri_coding_t encoding, char *uri, int urilen, const char *scheme, const char *username,
              const char *host, int port, const char *resource),
             (encoding, uri, urilen, scheme, username, host, port, resource))
CUPS_FORWARD(void, httpClose, (http_t * http), (http))
CUPS_FORWARD(http_t *, httpConnect2,
             (const char *host, int port, http_addrlist_t *addrlist, int family, http_encryption_t encryption,
              int blocking, int msec, int *cancel),
             (host, port, addrlist, family, encryption, blocking, msec, cancel))
CUPS_FORWARD(int, httpError, (http_t * http), (http))
CUPS_FORWARD(int, httpGetFd, (http_t * http), (http))
CUPS_FORWARD(void, httpSetTimeout, (http_t * http, double timeout, http_timeout_cb_t cb, void *user_data),
             (http, timeout, cb, user_data))
CUPS_FORWARD(ipp_attribute_t *, ippAddInteger,
             (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name, int value),
             (ipp, group, value_tag, name, value))
CUPS_FORWARD(ipp_attribute_t *, ippAddString,
             (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name, const char *language,
              const char *value),
             (ipp, group, value_tag, name, language, value))
CUPS_FORWARD(ipp_attribute_t *, ippAddStrings,
             (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name, int num_values,
              const char *language, const char *const *values),
             (ipp, group, value_tag, name, num_values, language, values))
CUPS_FORWARD(void, ippDelete, (ipp_t * ipp), (ipp))
CUPS_FORWARD(ipp_attribute_t *, ippFindAttribute, (ipp_t * ipp, const char *name, ipp_tag_t value_tag),
             (ipp, name, value_tag))
CUPS_FORWARD(ipp_attribute_t *, ippFirstAttribute, (ipp_t * ipp), (ipp))
CUPS_FORWARD(int, ippGetCount, (ipp_attribute_t * attr), (attr))
CUPS_FORWARD(ipp_tag_t, ippGetGroupTag, (ipp_attribute_t * attr), (attr))
CUPS_FORWARD(int, ippGetInteger, (ipp_attribute_t * attr, int element), (attr, element))
CUPS_FORWARD(const char *, ippGetName, (ipp_attribute_t * attr), (attr))
CUPS_FORWARD(const char *, ippGetString, (ipp_attribute_t * attr, int element, const char **language),
             (attr, element, language))
CUPS_FORWARD(ipp_t *, ippNewRequest, (ipp_op_t op), (op))
CUPS_FORWARD(ipp_attribute_t *, ippNextAttribute, (ipp_t * ipp), (ipp))
CUPS_FORWARD(int, ippPort, (void), ())

// The one variadic function: its resource formatted here, as libcups
// itself does before assembling the address.
http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char *uri, int urilen, const char *scheme,
                                   const char *username, const char *host, int port, const char *resourcef, ...)
{
    if (!uri || urilen < 1 || !scheme || port < 0 || !resourcef) {
        if (uri)
            *uri = '\0';
        return HTTP_URI_STATUS_BAD_ARGUMENTS;
    }
    char resource[1024];
    va_list ap;
    va_start(ap, resourcef);
    const int bytes = std::vsnprintf(resource, sizeof resource, resourcef, ap);
    va_end(ap);
    if (bytes < 0 || static_cast<size_t>(bytes) >= sizeof resource) {
        *uri = '\0';
        return HTTP_URI_STATUS_OVERFLOW;
    }
    return httpAssembleURI(encoding, uri, urilen, scheme, username, host, port, resource);
}

} // extern "C"
