// SPDX-License-Identifier: GPL-3.0-or-later
#include "Menus.h"

void TPopupMenu::Popup(QObject *, const QPoint &)
{
    if (OnPopup)
        OnPopup(this);
}
