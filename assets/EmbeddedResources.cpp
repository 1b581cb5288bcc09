// SPDX-License-Identifier: GPL-3.0-or-later
// A resource file that rcc wrote in its binary form (quobelin_embed_resources
// in assets/CMakeLists.txt), its bytes included by the assembler as they are
// and registered before main, as Qt registers compiled-in resources.
//   QUOBELIN_EMBEDDED_FILE    the file to include
//   QUOBELIN_EMBEDDED_SYMBOL  the name its bytes go by, one per file
#include <QResource>

#if !defined(QUOBELIN_EMBEDDED_FILE) || !defined(QUOBELIN_EMBEDDED_SYMBOL)
#error "QUOBELIN_EMBEDDED_FILE and QUOBELIN_EMBEDDED_SYMBOL name the file to embed"
#endif

#define QUOBELIN_TEXT(name) #name
#define QUOBELIN_NAME(name) QUOBELIN_TEXT(name)

// 16-byte aligned, so that stored pixels, which the file keeps at 4-byte
// offsets, are aligned as QImage needs them.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl " QUOBELIN_NAME(QUOBELIN_EMBEDDED_SYMBOL) "\n"
    ".hidden " QUOBELIN_NAME(QUOBELIN_EMBEDDED_SYMBOL) "\n"
    QUOBELIN_NAME(QUOBELIN_EMBEDDED_SYMBOL) ":\n"
    ".incbin \"" QUOBELIN_EMBEDDED_FILE "\"\n"
    ".previous\n");

extern "C" const unsigned char QUOBELIN_EMBEDDED_SYMBOL[];

namespace {

// Registered while the program's static objects live, and unregistered with
// them, so that Qt's record of the file goes before the process does.
struct Registration {
    Registration() { QResource::registerResource(QUOBELIN_EMBEDDED_SYMBOL); }
    ~Registration() { QResource::unregisterResource(QUOBELIN_EMBEDDED_SYMBOL); }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;
};

const Registration registration;

} // namespace
