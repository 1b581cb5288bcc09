// SPDX-License-Identifier: GPL-3.0-or-later
// What the elements tell assistive technology when what it reads of them
// changes. Knows no element: the interfaces themselves are built by the
// factory in Accessibility.
#pragma once

#include <QAccessible>

class QObject;

// Tells a listening client that what it reads of the object changed;
// nothing when no client listens.
void NotifyAccessible(QObject *object, QAccessible::Event change);

// Drops what assistive technology was built of the object, so that the next
// client's question builds it again for the object's present kind (a field
// made read-only, for instance).
void RefreshAccessible(QObject *object);
