// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's title, "QUOBelin" in bold Bookman at 64 px with its
// shadow. The build draws it once over the window's background
// (draw_title), at 100 % and at 200 %, and the window shows that picture at
// those scales in place of drawing the text.
#pragma once

#include "Label3D.h"

namespace title {

// The title as the build drew it (":/ui/title", its double-size drawing
// ":/ui/title@2x"), each stored decoded.
inline constexpr char Picture[] = ":/ui/title";

// Gives the label the title's place, caption and look; the window and the
// build's drawing both set it up here.
void SetUp(TLabel3D &label);

} // namespace title
