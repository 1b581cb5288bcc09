// SPDX-License-Identifier: GPL-3.0-or-later
// How the report kit's text boxes break and place their lines, over any
// measure of text width: pure layout, the same for the printer and the tests.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "Classes.h"

using TQRAlignment = TAlignment;

// Gives the width of a text, in the unit of the box.
using TQRMeasure = std::function<double(const QString &text)>;

// Breaks a text into lines no wider than the width. A line may end after a
// blank or after a hyphen; a word that does not fit starts a new line; a word
// wider than the width on its own keeps only its first characters that fit,
// the rest of it is dropped. Blanks ending a line are not part of it.
QStringList QRBreakLines(const QString &text, double width, const TQRMeasure &measure);

struct TQRTextLine {
    QString Text;
    QPointF TopLeft; // from the box's top-left corner
};

// How the box's lines are placed: one line height apart from the top,
// left-aligned or centred, and only the lines that fit whole inside the box
// (the tolerance is the depth a line may reach below the box).
std::vector<TQRTextLine> QRLayoutText(const QString &text, const QSizeF &box, TQRAlignment alignment,
                                      double lineHeight, double tolerance, const TQRMeasure &measure);
