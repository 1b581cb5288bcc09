// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleEvents.h"

void NotifyAccessible(QObject *object, QAccessible::Event change)
{
    if (!object || !QAccessible::isActive())
        return;
    QAccessibleEvent event(object, change);
    QAccessible::updateAccessibility(&event);
}

void RefreshAccessible(QObject *object)
{
    // Qt builds interfaces of its own accord, for its events, even before a
    // client is there: so whether one is listening does not tell.
    if (!object)
        return;
    if (QAccessibleInterface *built = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(built));
}
