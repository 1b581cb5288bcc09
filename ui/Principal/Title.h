// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's title, "QUOBelin" in bold Bookman at 64 px with its
// shadow. The build draws it once over the window's background
// (draw_title), and the window shows that picture at 100 %.
#pragma once

#include "Label3D.h"

namespace title {

// The title's box in the main window.
inline constexpr int Left = 28;
inline constexpr int Top = 14;
inline constexpr int Width = 309;
inline constexpr int Height = 83;

// The title as the build drew it, its stored decoded copy beside it.
inline constexpr char Picture[] = ":/ui/title";

// Gives the label the title's caption and look; the window and the build's
// drawing both set it up here.
void SetUp(TLabel3D &label);

} // namespace title
