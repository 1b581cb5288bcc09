// SPDX-License-Identifier: GPL-3.0-or-later
// libcups, loaded the first time the spooler is asked for rather than when
// the program starts: the program does not link it, it defines the libcups
// functions the spooler calls, and each hands its call on to the library.
#pragma once

namespace CupsLibrary {

// Loads libcups if it is not loaded yet; false when this machine has none.
// The spooler asks before any call.
bool Available();

} // namespace CupsLibrary
