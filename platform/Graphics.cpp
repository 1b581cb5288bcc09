// SPDX-License-Identifier: GPL-3.0-or-later
#include "Graphics.h"

#include "Fonts.h"

#include <QGuiApplication>
#include <QPalette>

// Turns the designs' colour numbers and font descriptions into Qt's own types. System colours are
// looked up in the application's palette at each call, while plain numbers are unpacked byte by
// byte. Both font makers end in applyStyles, so stretch and styles follow one rule.
QColor ToQColor(TColor color)
{
    if (color & 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (color) {
        case clWindowText:
            return palette.color(QPalette::WindowText);
        case clWindow:
            return palette.color(QPalette::Base);
        case clBtnFace:
            return palette.color(QPalette::Button);
        default:
            return palette.color(QPalette::Window);
        }
    }
    // clMaroon, 0x000080, has 0x80 in its lowest byte and comes out as red 128, green 0, blue 0.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

static void applyStyles(QFont &font, const QString &family, int styles)
{
    // Looked up by the design's family, since the font may already carry the name ServedFamily
    // returned.
    const int stretch = SubstituteStretch(family);
    if (stretch != 100)
        font.setStretch(stretch);
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
}

QFont PixelFont(const QString &family, int characterHeight, int styles)
{
    QFont font(ServedFamily(family));
    font.setPixelSize(characterHeight);
    applyStyles(font, family, styles);
    return font;
}

QFont PointFont(const QString &family, double points, int styles)
{
    QFont font(family);
    font.setPointSizeF(points);
    applyStyles(font, family, styles);
    return font;
}
