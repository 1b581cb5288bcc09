// SPDX-License-Identifier: GPL-3.0-or-later
// The masked edit field over an edit mask (EditMask.h).
#pragma once

#include <QPointer>
#include <QString>

class QAction;

#include <functional>
#include <stdexcept>

#include "EditMask.h"
#include "StdCtrls.h"

// The message of a refused entry.
extern const char *const SMaskEditErr; // "Valeur d'entrée incorrecte. Utiliser Echap pour abandonner les modifications"

class EMaskEditError : public std::runtime_error {
public:
    explicit EMaskEditError(const std::string &message) : std::runtime_error(message) {}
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
// application's error display; when a mouse press was the leave, the rest of
// its gesture reaches no other element. Escape after an edit restores the
// text the field had when the focus entered it.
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
    // Fills the input positions from the caret on with the characters, as
    // typing them does (stepping over literals, a literal typed jumping to
    // the part after it); false when one was refused.
    bool fillFromCaret(const QString &chars);
    void clearSelection();
    void clearBackward();
    void clearForward();
    void cutSelection();
    void copySelection();
    void pasteClipboard();
    void pasteText(const QString &text);
    void undoEdit();
    void restoreEntry();
    // Caret on the first unfilled required position and the error shown;
    // false when the entry is refused.
    bool checkEntry();
    void reportInvalidEntry();
    void beep();
    void createEditActions();

    TEditMask mask_;
    // The entries of the field's edit menu, made with its first menu.
    struct {
        QAction *undo = nullptr, *redo = nullptr, *cut = nullptr, *copy = nullptr, *paste = nullptr,
                *erase = nullptr, *selectAll = nullptr;
    } editActions_;
    QString cells_;
    QString entryCells_; // when the focus entered
    QString undoCells_;
    bool modified_ = false;
    bool inField_ = false; // between entering and a granted leave
    bool reportPending_ = false;
    int stepCaret_ = -1;   // where the caret stopped after stepping over literals
    QString stepped_;      // the literals it stepped over, not yet typed
    class RefusedGesture;
    QPointer<RefusedGesture> refusedGesture_;
};
