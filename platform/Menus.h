// SPDX-License-Identifier: GPL-3.0-or-later
// A context menu without items: only its pop-up event matters.
#pragma once

#include <QObject>
#include <QPoint>

#include "Classes.h"

class TPopupMenu : public QObject {
    Q_OBJECT
public:
    explicit TPopupMenu(QObject *owner = nullptr) : QObject(owner) {}

    // Raised just before the menu would be displayed.
    TNotifyEvent OnPopup;

    // Raises OnPopup; a menu without items then shows nothing.
    void Popup(QObject *sender, const QPoint &globalPos);
};
