// SPDX-License-Identifier: GPL-3.0-or-later
// A coloured parent for the painted elements' tests: it shows through where
// an element paints nothing, and counts the presses and menu requests that
// reach it past the element.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

struct Surface : QWidget {
    int presses = 0;
    int menus = 0;
    Surface(const QColor &ground, QSize size)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, ground);
        setPalette(p);
        resize(size);
    }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
};
