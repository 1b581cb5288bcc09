// SPDX-License-Identifier: GPL-3.0-or-later
// Design numbers that more than one window shares, or that the artwork
// program (assets/draw_assets.cpp) draws to: pixels at 96 pixels per inch,
// colours with red in the low byte. Plain numbers, so that the artwork
// program needs nothing of the platform layer.
#pragma once

#include <cstdint>

namespace design {

// The main window, its outline rounded with corner ellipses of 118 x 118.
inline constexpr int MainWidth = 633;
inline constexpr int MainHeight = 472;
inline constexpr int MainOutlineCorner = 118;

// The About box; its outline starts at (3, 2) and rounds its corners with
// ellipses of 85 x 85.
inline constexpr int AboutWidth = 402;
inline constexpr int AboutHeight = 236;
inline constexpr int AboutOutlineLeft = 3;
inline constexpr int AboutOutlineTop = 2;
inline constexpr int AboutOutlineCorner = 85;

// Both windows' own font, which their elements take unless given another.
inline constexpr char WindowFontFamily[] = "MS Sans Serif";
inline constexpr int WindowFontHeight = 11;

// The picture buttons and the logo, sized to their pictures.
inline constexpr int ButtonWidth = 48;
inline constexpr int ButtonHeight = 25;
inline constexpr int LogoSize = 70;

// A link under the mouse, in both windows: pale yellow (255, 255, 128).
inline constexpr std::uint32_t LinkHoverColor = 8454143;

// Both pies, on the screen and on the sheet: turned 20 degrees
// counter-clockwise, the biggest slice pulled out by 5 % of the radius.
inline constexpr double PieRotationAngle = 20;
inline constexpr int PieExplodeBiggest = 5;

// The main window's pie series, by the name under which the sheet finds it
// on the main form: the sheet's pie follows it.
inline constexpr char MainSeriesName[] = "Series1";

} // namespace design
