// SPDX-License-Identifier: GPL-3.0-or-later
#include "QRTextLayout.h"

namespace {

// Strips plain spaces only; a text of nothing but spaces comes back empty, which QRBreakLines
// relies on to skip blank lines.
QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

// The pieces a line may end after: each runs up to and including a blank
// or a hyphen.
QStringList breakableSegments(const QString &text)
{
    QStringList segments;
    QString segment;
    for (const QChar c : text) {
        segment += c;
        if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
            segments << segment;
            segment.clear();
        }
    }
    if (!segment.isEmpty())
        segments << segment;
    return segments;
}

// The longest start of the word that fits the width (the width grows with
// the length, so a binary search finds it).
QString fittingStart(const QString &word, double width, const TQRMeasure &measure)
{
    qsizetype low = 0, high = word.size();
    while (low < high) {
        // Rounding up keeps middle above low, so low = middle makes progress; rounding down would
        // loop forever once high is low + 1.
        const qsizetype middle = (low + high + 1) / 2;
        if (measure(word.left(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // A cut between the two halves of a surrogate pair would leave half a character, so the whole
    // pair goes.
    if (low > 0 && low < word.size() && word.at(low - 1).isHighSurrogate())
        --low;
    return word.left(low);
}

} // namespace

// At one unit per character and width 5, "ab cd-efghijk" gives "ab", "cd-" and "efghi".
QStringList QRBreakLines(const QString &text, double width, const TQRMeasure &measure)
{
    QStringList lines;
    QString current;
    for (const QString &segment : breakableSegments(text)) {
        const QString candidate = current + segment;
        // Measured without its ending blanks, so a space hanging past the width forces no break;
        // current keeps it for the segment that may follow.
        if (measure(withoutTrailingBlanks(candidate)) <= width) {
            current = candidate;
            continue;
        }
        const QString done = withoutTrailingBlanks(current);
        if (!done.isEmpty())
            lines << done;
        current.clear();
        const QString word = withoutTrailingBlanks(segment);
        if (measure(word) <= width)
            current = segment;
        else
            lines << fittingStart(word, width, measure);
    }
    const QString last = withoutTrailingBlanks(current);
    if (!last.isEmpty())
        lines << last;
    return lines;
}

std::vector<TQRTextLine> QRLayoutText(const QString &text, const QSizeF &box, TQRAlignment alignment,
                                      double lineHeight, double tolerance, const TQRMeasure &measure)
{
    std::vector<TQRTextLine> placed;
    const QStringList lines = QRBreakLines(text, box.width(), measure);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double top = double(i) * lineHeight;
        // With line height 10, box height 25 and tolerance 1, the third line would end at 30, past
        // 26; later lines lie lower still, so the loop ends.
        if (top + lineHeight > box.height() + tolerance)
            break;
        const double left = alignment == taCenter ? (box.width() - measure(lines[i])) / 2 : 0.0;
        placed.push_back({lines[i], QPointF(left, top)});
    }
    return placed;
}
