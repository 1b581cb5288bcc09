// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditMask.h"

#include <QStringList>

namespace {

// Parses a mask string once into a list of positions, then converts between a field's text and its
// cells, a string with one character per position. Fit turns text into cells, and Text and
// EditText turn cells back into stored and displayed text. A null cell means unfilled throughout,
// so cells passed in must be as long as the mask. Accept decides what a position takes, and the
// search methods walk the same positions to find input cells or literals.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

TEditMask::TEditMask(const QString &mask, const TFormatSettings &settings)
{
    // "mask;save literals;blank": split at the first two unescaped semicolons.
    QStringList fields{QString()};
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            // The backslash stays in the field because the second pass below needs it to tell an
            // escaped character from a mask code.
            fields.last() += c;
            fields.last() += mask.at(++i);
        } else if (c == QLatin1Char(';') && fields.size() < 3) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    if (fields.size() > 1)
        saveLiterals_ = fields.at(1) != QLatin1String("0");
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        blank_ = fields.at(2).at(0);

    const QString &m = fields.at(0);
    Case charCase = Case::Keep;
    for (int i = 0; i < m.size(); ++i) {
        Position p;
        // Each position copies the case in force when it is reached. The codes that only change
        // state use continue, so they add no position: "!99/99/0000" gives 10 positions, not 11.
        p.charCase = charCase;
        switch (m.at(i).unicode()) {
        case '!':
            leadingBlanks_ = true;
            continue;
        case '>':
            charCase = Case::Upper;
            continue;
        case '<':
            if (i + 1 < m.size() && m.at(i + 1) == QLatin1Char('>')) {
                charCase = Case::Keep;
                ++i;
            } else {
                charCase = Case::Lower;
            }
            continue;
        case '\\':
            if (i + 1 >= m.size())
                continue;
            p.literal = m.at(++i);
            break;
        case '0': p.kind = Kind::Digit; p.required = true; break;
        case '9': p.kind = Kind::Digit; break;
        case '#': p.kind = Kind::DigitOrSign; break;
        case 'L': p.kind = Kind::Letter; p.required = true; break;
        case 'l': p.kind = Kind::Letter; break;
        case 'A': p.kind = Kind::LetterOrDigit; p.required = true; break;
        case 'a': p.kind = Kind::LetterOrDigit; break;
        case 'C': p.kind = Kind::Any; p.required = true; break;
        case 'c': p.kind = Kind::Any; break;
        case '/': p.literal = QLatin1Char(settings.DateSeparator); break;
        case ':': p.literal = QLatin1Char(':'); break;
        case '_': p.literal = QLatin1Char(' '); break;
        default: p.literal = m.at(i); break;
        }
        positions_.push_back(p);
    }
}

QChar TEditMask::Accept(int pos, QChar c) const
{
    const Position &p = At(pos);
    bool ok = false;
    switch (p.kind) {
    case Kind::Literal: ok = false; break;
    // Digits are ASCII only, whereas isLetter takes any Unicode letter, such as é.
    case Kind::Digit: ok = isDigit(c); break;
    case Kind::DigitOrSign: ok = isDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-'); break;
    case Kind::Letter: ok = c.isLetter(); break;
    case Kind::LetterOrDigit: ok = c.isLetter() || isDigit(c); break;
    case Kind::Any: ok = c.isPrint(); break;
    }
    if (!ok)
        return QChar();
    switch (p.charCase) {
    case Case::Upper: return c.toUpper();
    case Case::Lower: return c.toLower();
    case Case::Keep: break;
    }
    return c;
}

QString TEditMask::Blank() const
{
    QString cells(Length(), QChar());
    for (int pos = 0; pos < Length(); ++pos) {
        if (IsLiteral(pos))
            cells[pos] = At(pos).literal;
    }
    return cells;
}

QString TEditMask::Fit(const QString &text) const
{
    QString cells = Blank();
    const int n = Length();
    auto put = [&](int pos, QChar c) {
        // The blank character counts as unfilled here, even at a position whose kind would accept
        // it.
        if (c != QLatin1Char(' ') && c != blank_)
            cells[pos] = Accept(pos, c);
    };
    if (!saveLiterals_) {
        int i = 0;
        for (int pos = 0; pos < n && i < text.size(); ++pos) {
            // A blank or refused character still uses up its position, so "1 2" in three digit
            // cells fills the first and the third.
            if (!IsLiteral(pos))
                put(pos, text.at(i++));
        }
        return cells;
    }
    int offset = 0;
    for (int pos = 0; pos < n;) {
        if (IsLiteral(pos)) {
            // A literal missing from the text is stepped over without consuming anything, so the
            // next part starts at the same offset.
            if (offset < text.size() && text.at(offset) == At(pos).literal)
                ++offset;
            ++pos;
            continue;
        }
        // A part of input positions [pos, end) and its text up to the
        // literal that ends it.
        int end = pos;
        while (end < n && !IsLiteral(end))
            ++end;
        int stop = int(text.size());
        // Without the closing literal in the text, this part takes all that remains and the later
        // parts stay unfilled.
        if (end < n) {
            const int at = int(text.indexOf(At(end).literal, offset));
            if (at >= 0)
                stop = at;
        }
        QString part = text.mid(offset, stop - offset);
        offset = stop;
        const int width = end - pos;
        if (leadingBlanks_) {
            part = part.right(width);
            // Aligns the part to its right edge: with "!99/99/0000" and "/" as separator,
            // "1/2/2024" puts 1 in cell 1, 2 in cell 4 and 2024 in cells 6 to 9.
            for (int i = 0; i < part.size(); ++i)
                put(end - int(part.size()) + i, part.at(i));
        } else {
            part = part.left(width);
            for (int i = 0; i < part.size(); ++i)
                put(pos + i, part.at(i));
        }
        pos = end;
    }
    return cells;
}

QString TEditMask::Text(const QString &cells) const
{
    QString out;
    const int n = Length();
    for (int pos = 0; pos < n;) {
        if (IsLiteral(pos)) {
            if (saveLiterals_)
                out += At(pos).literal;
            ++pos;
            continue;
        }
        int end = pos;
        QString filled;
        // Gathers the filled cells of a part and drops the gaps between them, so the text doesn't
        // record which cell was empty. With "!", a 1 in the first of two cells is written " 1",
        // and Fit then puts it in the second.
        for (; end < n && !IsLiteral(end); ++end) {
            if (!cells.at(end).isNull())
                filled += cells.at(end);
        }
        const QString blanks(end - pos - filled.size(), QLatin1Char(' '));
        out += leadingBlanks_ ? blanks + filled : filled + blanks;
        pos = end;
    }
    return out;
}

QString TEditMask::EditText(const QString &cells) const
{
    // Replaces characters one for one, so an index in the shown text is also a mask position.
    QString shown = cells;
    for (QChar &c : shown) {
        if (c.isNull())
            c = blank_;
    }
    return shown;
}

int TEditMask::FirstUnfilledRequired(const QString &cells) const
{
    for (int pos = 0; pos < Length(); ++pos) {
        if (!IsLiteral(pos) && IsRequired(pos) && cells.at(pos).isNull())
            return pos;
    }
    return -1;
}

int TEditMask::NextInput(int pos) const
{
    // The search includes pos itself, which must not be negative because At does no range check.
    for (; pos < Length(); ++pos) {
        if (!IsLiteral(pos))
            return pos;
    }
    return -1;
}

int TEditMask::PreviousInput(int pos) const
{
    // Steps back before the first test, so pos may equal Length() to search from the end, and 0
    // gives -1.
    for (--pos; pos >= 0; --pos) {
        if (!IsLiteral(pos))
            return pos;
    }
    return -1;
}

int TEditMask::LiteralAhead(int pos, QChar c) const
{
    for (; pos < Length(); ++pos) {
        // Passes over input positions, filled or not: in "99/99/0000" with "/" as separator, a
        // search for "/" from 1 gives 2, and from 3 gives 5.
        if (IsLiteral(pos) && At(pos).literal == c)
            return pos;
    }
    return -1;
}
