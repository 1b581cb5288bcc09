// SPDX-License-Identifier: GPL-3.0-or-later
// The masked edit field, with edit masks of the classic kind: "!99/99/0000;1;_"
// reads "mask;save literals;blank character".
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

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

#include "StdCtrls.h"
#include "SysUtils.h"

// The message of a refused entry.
extern const char *const SMaskEditErr; // "Valeur d'entrée incorrecte. Utiliser Echap pour abandonner les modifications"

class EMaskEditError : public std::runtime_error {
public:
    explicit EMaskEditError(const std::string &message) : std::runtime_error(message) {}
};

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

// An edit field with an edit mask. Without a mask it is a plain edit field.
//
// Typing overwrites the position at the caret, and the caret steps over the
// literals. Typing a literal of the mask moves the caret past its next
// occurrence, leaving the positions between unfilled. Other refused
// characters beep. Backspace and Delete clear positions; nothing shifts.
//
// Leaving the field for another element of its window, or Enter in it, after
// an edit that leaves a required position unfilled beeps, keeps the focus in
// the field with the caret on that position, and shows SMaskEditErr on the
// application's error display. Escape after an edit restores the text the
// field had when the focus entered it.
class TMaskEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    void SetEditMask(const QString &mask, const TFormatSettings &settings = FrenchFormatSettings());
    const TEditMask &EditMask() const { return mask_; }

    // With a mask: every position, unfilled ones as blanks, e.g. " 1/ 2/2024".
    QString Text() const override;
    // With a mask: the text fitted into the positions (TEditMask::Fit).
    void SetText(const QString &text) override;
    // What the field shows, unfilled positions as the blank character.
    QString EditText() const;
    // The length limit of a field without a mask; a mask sets its own.
    void SetMaxLength(int length) override;

    // Edited since the focus entered the field.
    bool Modified() const { return modified_; }

    // Replaceable for tests: the beep of a refused character or entry.
    static std::function<void()> BeepHook;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool editable() const { return !mask_.IsEmpty() && !isReadOnly(); }
    void display(int caret);
    // Applies new cells made by an edit: the previous ones become the undo.
    void commit(const QString &cells, int caret);
    // Types characters at the caret; false when one was refused.
    bool type(const QString &chars);
    void clearSelection();
    void clearBackward();
    void clearForward();
    void cutSelection();
    void pasteText(const QString &text);
    void undoEdit();
    void restoreEntry();
    // Caret on the first unfilled required position and the error shown;
    // false when the entry is refused.
    bool checkEntry();
    void reportInvalidEntry();
    void beep();

    TEditMask mask_;
    QString cells_;
    QString entryCells_; // when the focus entered
    QString undoCells_;
    bool modified_ = false;
    bool inField_ = false; // between entering and a granted leave
    bool reportPending_ = false;
    int stepCaret_ = -1;   // where the caret stopped after stepping over literals
    QString stepped_;      // the literals it stepped over, not yet typed
};
