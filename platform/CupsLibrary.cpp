// SPDX-License-Identifier: GPL-3.0-or-later
#include "CupsLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>

namespace {

bool exists(const std::string &path)
{
    return ::access(path.c_str(), R_OK) == 0;
}

// The installed module, found from the program's own folder (bin/ beside
// the library folder, whatever the prefix); in a build tree, the one in its
// lib/ folder, a few floors above the program or the test that runs. No
// path of the build machine is compiled in: two builds in two folders make
// the same package.
std::string modulePath()
{
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder(exe, length > 0 ? static_cast<std::size_t>(length) : 0);
    folder = folder.substr(0, folder.rfind('/'));
    const std::string installed = folder + "/../" QUOBELIN_CUPS_MODULE_INSTALLED;
    if (exists(installed))
        return installed;
    for (int floor = 0; floor < 4 && !folder.empty(); ++floor) {
        const std::string built = folder + "/" QUOBELIN_CUPS_MODULE_BUILT;
        if (exists(built))
            return built;
        folder = folder.substr(0, folder.rfind('/'));
    }
    return installed;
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

void LoadSoon()
{
    // One loading thread at most, joined when the program ends.
    static struct Loader {
        std::thread Thread{[] { Functions(); }};
        ~Loader() { Thread.join(); }
    } loader;
}

} // namespace CupsLibrary
