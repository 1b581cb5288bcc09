// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetFileName.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString NoSurname = QStringLiteral("Fiche");
const QString Suffix = QStringLiteral(".pdf");

bool unfit(QChar c)
{
    static const QString reserved = QStringLiteral("/\\\"*?<>|:");
    return reserved.contains(c) || c.category() == QChar::Other_Control;
}

QString fitPart(const QString &text)
{
    QString part;
    bool replacing = false;
    for (const QChar c : text) {
        if (!unfit(c))
            part += c;
        else if (!replacing)
            part += QLatin1Char('-');
        replacing = unfit(c);
    }
    qsizetype first = 0;
    while (first < part.size() && (part.at(first) == QLatin1Char('.') || part.at(first).isSpace()))
        ++first;
    part = part.mid(first);
    while (!part.isEmpty() && part.back().isSpace())
        part.chop(1);
    if (std::none_of(part.cbegin(), part.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        return QString();
    return part;
}

int utf8Size(const QString &text)
{
    return int(text.toUtf8().size());
}

// The longest start of the text that takes at most the bytes given, ending
// between two characters as the reader sees them (an accent stays with its
// letter).
QString cutToBytes(const QString &text, int bytes)
{
    if (utf8Size(text) <= bytes)
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        if (utf8Size(text.left(next)) > bytes)
            break;
        kept = next;
    }
    return text.left(kept);
}

} // namespace

QString SheetFileName(const QString &surname, const QString &examinationDate)
{
    QString date = fitPart(examinationDate);
    const QString tail = (date.isEmpty() ? QString() : QLatin1Char(' ') + date) + Suffix;
    QString name = fitPart(surname);
    if (!name.isEmpty()) {
        // A cut may leave blanks at the end, or nothing a reader would know.
        name = fitPart(cutToBytes(name, FileNameMaxBytes - utf8Size(tail)));
    }
    if (name.isEmpty())
        name = NoSurname;
    return cutToBytes(name + tail.chopped(Suffix.size()), FileNameMaxBytes - utf8Size(Suffix)) + Suffix;
}
