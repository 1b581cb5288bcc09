// SPDX-License-Identifier: GPL-3.0-or-later
// Colour numbers and fonts as the designs give them.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>

// A colour number: red in the lowest byte, green in the second, blue in the
// third; or a system colour (high byte 0x80) named by its role.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clBtnFace = 0x8000000F;

QColor ToQColor(TColor color);

enum TFontStyle { fsRegular = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// A font by its character height in pixels, as the screen designs give it,
// naming the installed family that serves the design's (ServedFamily).
QFont PixelFont(const QString &family, int characterHeight, int styles = fsRegular);
// A font by its size in points, as the printed sheet gives it.
QFont PointFont(const QString &family, double points, int styles = fsRegular);
