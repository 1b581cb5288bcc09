// SPDX-License-Identifier: GPL-3.0-or-later
#include "Title.h"

#include "Graphics.h"

namespace title {

void SetUp(TLabel3D &label)
{
    // draw_title stores exactly this box: 309x83 pixels at scale 1, 618x166 at scale 2.
    label.SetBounds(28, 14, 309, 83);
    label.SetCaption(QStringLiteral("QUOBelin"));
    // draw_title checks the installed font against this same family name, so change both together.
    label.SetFont(PixelFont(QStringLiteral("Bookman Old Style"), 64, fsBold));
    label.SetFontColor(clWhite);
    label.SetWordWrap(true);
    label.SetBevel(bvShadow);
    label.SetShadowSize(3);
    label.SetShadowColor(clBlack);
}

} // namespace title
