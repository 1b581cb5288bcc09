// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology (a screen reader, through AT-SPI) reads of the
// layer's elements: the windows with only what a user can reach, labels as
// labels tied to their fields, picture buttons as push buttons with a press
// action and their shortcut, links as links, the fading line as a label that
// follows the line shown, the chart with the shares it shows.
#pragma once

#include <QAccessible>

class QObject;
class QWidget;

// Installs the layer's accessible interfaces. Nothing is built until a
// client asks for an element, so this costs nothing when none is running.
void InstallAccessibility();

// Whether assistive technology is shown the element. Left out: what lies
// outside its window, labels with nothing to read, pictures that are only
// decoration, and the caption of a picture button, which the button itself
// reads.
bool AccessiblyPresented(const QWidget *widget);

// Tells a listening client that what it reads of the object changed;
// nothing when no client listens.
void NotifyAccessible(QObject *object, QAccessible::Event change);

// Drops what assistive technology was built of the object, so that the next
// client's question builds it again for the object's present kind (a field
// made read-only, for instance).
void RefreshAccessible(QObject *object);
