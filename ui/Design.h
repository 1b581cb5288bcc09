// SPDX-License-Identifier: GPL-3.0-or-later
// Design numbers that more than one window shares.
#pragma once

namespace design {

// Both pies, on the screen and on the sheet: turned 20 degrees
// counter-clockwise, the biggest slice pulled out by 5 % of the radius.
inline constexpr double PieRotationAngle = 20;
inline constexpr int PieExplodeBiggest = 5;

} // namespace design
