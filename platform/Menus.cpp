// SPDX-License-Identifier: GPL-3.0-or-later
#include "Menus.h"

#include "Dispatch.h"

// Hands the handler to Dispatch with this menu as its sender.
void TPopupMenu::Popup(QObject *, const QPoint &)
{
    if (OnPopup)
        Dispatch([this] { OnPopup(this); });
}
