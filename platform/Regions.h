// SPDX-License-Identifier: GPL-3.0-or-later
// Window outlines: a rounded rectangle made the shape of a window.
#pragma once

#include <QRegion>

class QWidget;

// The rectangle from (left, top) to (right, bottom), right and bottom
// excluded, with each corner cut to a quarter of an ellipse ellipseWidth
// wide and ellipseHeight high. A pixel belongs to it when its centre lies
// inside the outline. An ellipse larger than the rectangle is cut to it.
QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

// Makes region the outline of window, in window coordinates: only the pixels
// inside it are drawn and take the mouse; outside them the window system
// shows, and sends clicks to, whatever lies beneath. With redraw the window is
// repainted at once. Returns nonzero when there was a window to take it.
int SetWindowRgn(QWidget *window, const QRegion &region, bool redraw);

// Tells the X11 window manager that the window draws its whole edge itself
// and nothing beyond it (_GTK_FRAME_EXTENTS of zero on every side): a
// compositing manager would otherwise draw a shadow along the outline of a
// window it does not frame, outside the outline (mutter 43, Debian 12;
// mutter 48, Debian 13, shadows no shaped window anyway). Read when the
// window is mapped: called while it is hidden. Nothing elsewhere than X11.
void DeclareOwnEdge(QWidget *window);
