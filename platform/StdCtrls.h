// SPDX-License-Identifier: GPL-3.0-or-later
// Standard controls: edit field, pick-only list, push button.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <functional>

#include "Classes.h"
#include "Graphics.h"

enum TEditCharCase { ecNormal, ecUpperCase };
enum TDragMode { dmManual, dmAutomatic };

// QLineEdit's own length limit: what a field without one (or whose mask
// gives the length) is set to.
inline constexpr int NoLengthLimit = 32767;

// What every edit field has: text, length limit, read-only state, colour,
// frame, pointer and drag mode. The field accepts no drops.
// Where the character of a line edit at the offset is drawn, in screen
// coordinates; empty past the last character.
QRect CharacterRectOf(const QLineEdit *edit, int offset);

class TCustomEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomEdit(QWidget *parent = nullptr);

    virtual QString Text() const { return text(); }
    virtual void SetText(const QString &text) { setText(text); }
    // 0 means no limit.
    virtual void SetMaxLength(int length);
    int MaxLength() const { return maxLength_; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return isReadOnly(); }
    void SetColor(TColor color);
    // bsNone: no frame.
    void SetBorderStyle(TBorderStyle style) { setFrame(style != bsNone); }
    // The normal arrow pointer instead of the text pointer.
    void SetCursorArrow();

    // Where the character at the offset is drawn, in screen coordinates;
    // empty past the last character.
    QRect CharacterRect(int offset) const;

    // dmAutomatic: a left press starts a drag at once instead of placing the
    // caret, and a click gives no focus (the keyboard still does).
    void SetDragMode(TDragMode mode);
    TDragMode DragMode() const { return dragMode_; }

    // Starts a drag that no element accepts; returns when the button is let go.
    void BeginDrag();
    // Replaceable for tests: runs in place of the drag operation.
    static std::function<void(TCustomEdit *)> DragHook;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A left press on a field in automatic drag mode starts the drag; true
    // when it did.
    bool pressStartsDrag(QMouseEvent *event);

    int maxLength_ = 0;
    bool arrowCursor_ = false;
    TDragMode dragMode_ = dmManual;
};

// A free-text edit field. OnKeyPress sees each typed character with its
// character code (Backspace 8, Enter 13, Escape 27, Ctrl+letter 1 to 26) and
// may replace it; 0 discards it. Keys without a character (arrows, Delete,
// Home, End) are not shown to it. Pasting through the context menu is not a
// typed character.
class TEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);

    // ecUpperCase: the text is always in capitals, whether typed, pasted or set.
    void SetCharCase(TEditCharCase charCase);
    TEditCharCase CharCase() const { return charCase_; }

    // Raised for each typed character before the field sees it.
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Runs OnKeyPress on key; false when the character is discarded.
    bool runKeyPress(char16_t &key);
    // The characters of text that OnKeyPress lets through, as it leaves them.
    QString typedThrough(const QString &text);

    TEditCharCase charCase_ = ecNormal;
};

// The character code a key event types, as a key-press handler sees it;
// false for keys that type no character.
bool TypedCharCode(const QKeyEvent &event, char16_t &code);

// A drop-down list the user picks from; nothing can be typed. The wheel
// steps through its items only while it holds the keyboard focus, and never
// takes the focus: over a list without it, the wheel changes nothing.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);

    void SetItems(const QStringList &items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    // The selected item's text; empty while none is selected.
    QString Text() const { return currentIndex() < 0 ? QString() : currentText(); }
    // The height of each item of the drop-down list, in pixels.
    void SetItemHeight(int height);
    int ItemHeight() const { return itemHeight_; }

protected:
    // The list has no menu of its own: the request goes on to the window.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int itemHeight_ = 0;
};

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget *parent = nullptr) : QPushButton(parent) {}
};
