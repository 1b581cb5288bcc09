// SPDX-License-Identifier: GPL-3.0-or-later
// Edit masks of the classic kind, "!99/99/0000;1;_", read as "mask;save
// literals;blank character": the positions of a masked field, what each
// takes, and the texts of a field's content. No widget: QtCore only.
//
// Mask characters: 0 required digit, 9 optional digit, # optional digit or
// sign, L/l required/optional letter, A/a required/optional letter or digit,
// C/c required/optional character, / the date separator, : the time
// separator, _ a blank, \ takes the next character as a literal, > and <
// turn what follows to capitals or small letters (<> stops that), ! puts the
// blanks of a part in front of its characters in the text. Everything else
// is a literal. "1" or nothing as second field keeps the literals in the
// text, "0" leaves them out; the third field is the blank character shown
// for an unfilled position ("_" when absent).
#pragma once

#include <QChar>
#include <QString>

#include <cstddef>
#include <vector>

#include "SysUtils.h"

// A parsed edit mask. The field's content is a string of cells, one per
// position: a literal position holds its character, an input position the
// character entered or a null QChar when unfilled.
class TEditMask {
public:
    TEditMask() = default;
    TEditMask(const QString &mask, const TFormatSettings &settings);

    bool IsEmpty() const { return positions_.empty(); }
    int Length() const { return int(positions_.size()); }
    bool IsLiteral(int pos) const { return At(pos).kind == Kind::Literal; }
    bool IsRequired(int pos) const { return At(pos).required; }
    bool SavesLiterals() const { return saveLiterals_; }
    QChar BlankChar() const { return blank_; }

    // The character as an input position stores it; null when refused.
    QChar Accept(int pos, QChar c) const;

    // Every input position unfilled.
    QString Blank() const;
    // A text fitted into the positions: with the literals saved, each part
    // between literals goes to its part of the mask, a shorter one getting
    // blanks in front (behind without "!"), a longer one losing its leading
    // (trailing) characters; without them, the characters fill the input
    // positions in order. Blanks and refused characters leave a position
    // unfilled.
    QString Fit(const QString &text) const;
    // The field's text: every position, unfilled ones as blanks placed in
    // front of each part's characters ("!") or behind them.
    QString Text(const QString &cells) const;
    // What the field shows: unfilled positions as the blank character.
    QString EditText(const QString &cells) const;

    // -1 when every required position is filled.
    int FirstUnfilledRequired(const QString &cells) const;
    // The first input position at or after pos; -1 when none.
    int NextInput(int pos) const;
    // The last input position before pos; -1 when none.
    int PreviousInput(int pos) const;
    // The first literal position at or after pos holding c; -1 when none.
    int LiteralAhead(int pos, QChar c) const;

private:
    enum class Kind { Literal, Digit, DigitOrSign, Letter, LetterOrDigit, Any };
    enum class Case { Keep, Upper, Lower };
    struct Position {
        Kind kind = Kind::Literal;
        bool required = false;
        Case charCase = Case::Keep;
        QChar literal;
    };
    const Position &At(int pos) const { return positions_[std::size_t(pos)]; }

    std::vector<Position> positions_;
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    QChar blank_ = QLatin1Char('_');
};
