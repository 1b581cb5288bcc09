// SPDX-License-Identifier: GPL-3.0-or-later
// The first paint's pictures stored decoded: the resource file the build
// writes (assets/CMakeLists.txt), its bytes included by the assembler as they
// are and registered before main, as Qt registers compiled-in resources.
#include <QResource>

#ifndef QUOBELIN_STORED_PICTURES
#error "QUOBELIN_STORED_PICTURES names the resource file to embed"
#endif

// 16-byte aligned, so that the pixels, which the file keeps at 4-byte
// offsets, are aligned as QImage needs them.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl quobelin_stored_pictures\n"
    ".hidden quobelin_stored_pictures\n"
    "quobelin_stored_pictures:\n"
    ".incbin \"" QUOBELIN_STORED_PICTURES "\"\n"
    ".previous\n");

extern "C" const unsigned char quobelin_stored_pictures[];

namespace {

[[maybe_unused]] const bool registered = QResource::registerResource(quobelin_stored_pictures);

} // namespace
