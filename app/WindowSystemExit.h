// SPDX-License-Identifier: GPL-3.0-or-later
// The last words with the window system before the application object goes.
#pragma once

namespace Startup {

// On Wayland, waits for one answer of the compositor, so that Qt's reading
// thread has read what it was last asked to read before Qt stops it; on
// other window systems, does nothing.
void SettleWindowSystem();

} // namespace Startup
