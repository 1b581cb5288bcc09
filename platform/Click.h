// SPDX-License-Identifier: GPL-3.0-or-later
// A left click as the elements count it: a left press and its release over
// the element. The second press of a double click starts none, so a double
// click is one click. Other buttons are left to the element's parent.
#pragma once

#include <QMouseEvent>
#include <QRect>

class TLeftClick {
public:
    void Press(QMouseEvent *event)
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        pressed_ = true;
        event->accept();
    }

    void DoubleClick(QMouseEvent *event) { event->setAccepted(event->button() == Qt::LeftButton); }

    // True when the release completes a click inside area.
    bool Release(QMouseEvent *event, const QRect &area)
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return false;
        }
        event->accept();
        const bool click = pressed_ && area.contains(event->position().toPoint());
        pressed_ = false;
        return click;
    }

private:
    bool pressed_ = false;
};
