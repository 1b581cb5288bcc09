// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetFileName.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString NoSurname = QStringLiteral("Fiche");
const QString Suffix = QStringLiteral(".pdf");

// Characters a file name cannot hold, that a dialog reads otherwise, or that
// show nothing or change how the name around them is shown (the right-to-
// left override shows it reversed, a line separator breaks it).
bool unfit(char32_t c)
{
    static const QString reserved = QStringLiteral("/\\\"*?<>|:");
    if (c < 0x80 && reserved.contains(QChar(c)))
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString fitPart(const QString &text)
{
    QString part;
    bool replacing = false;
    const QList<uint> characters = text.toUcs4();
    for (const char32_t c : characters) {
        const bool replaced = unfit(c);
        if (!replaced)
            part.append(QStringView(QChar::fromUcs4(c)));
        else if (!replacing)
            part += QLatin1Char('-');
        replacing = replaced;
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

// The day of the examination, or nothing for a date the field does not
// hold whole (a blank where a digit goes).
QString fitDate(const QString &date)
{
    if (std::any_of(date.cbegin(), date.cend(), [](QChar c) { return c.isSpace(); }))
        return QString();
    return fitPart(date);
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
    QString date = fitDate(examinationDate);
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
