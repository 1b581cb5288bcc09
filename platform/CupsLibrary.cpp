// SPDX-License-Identifier: GPL-3.0-or-later
#include "CupsLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// The module of this build when the program runs from the build tree; the
// installed one otherwise, found from the program's own folder (bin/ beside
// the library folder, whatever the prefix the package installs to).
std::string modulePath()
{
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string program(exe, length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::string buildTree = QUOBELIN_BUILD_DIR "/";
    if (program.compare(0, buildTree.size(), buildTree) == 0)
        return QUOBELIN_CUPS_MODULE_BUILT;
    return program.substr(0, program.rfind('/') + 1) + "../" QUOBELIN_CUPS_MODULE_INSTALLED;
}

const TCupsFunctions *load()
{
    void *module = ::dlopen(modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    using Entry = const TCupsFunctions *(*)();
    void *entry = ::dlsym(module, QUOBELIN_CUPS_ENTRY);
    if (!entry)
        return nullptr;
    Entry function;
    static_assert(sizeof function == sizeof entry);
    std::memcpy(&function, &entry, sizeof function);
    return function();
}

} // namespace

namespace CupsLibrary {

const TCupsFunctions *Functions()
{
    static const TCupsFunctions *const table = load();
    return table;
}

} // namespace CupsLibrary
