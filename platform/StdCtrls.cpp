// SPDX-License-Identifier: GPL-3.0-or-later
#include "StdCtrls.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QValidator>
#include <QWheelEvent>

#include "AccessibleEvents.h"
#include "Announcer.h"
#include "Dispatch.h"

namespace {

// The drag carries only this type, which no element accepts.
const char *const DragFormat = "application/x-control-drag";

// Turns every character to its capital, one for one, so that the length and
// the caret stay where they were ("ß" has no single capital and stays).
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        for (QChar &c : input)
            c = c.toUpper();
        return Acceptable;
    }
};

// A key event that types the given character code.
QKeyEvent keyEventFor(char16_t code)
{
    switch (code) {
    case 8:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    case 13:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    case 27:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    default:
        break;
    }
    if (code >= 1 && code <= 26)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_A + (code - 1), Qt::ControlModifier, QString(QChar(code)));
    return QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(code)));
}

} // namespace

bool TypedCharCode(const QKeyEvent &event, char16_t &code)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    switch (event.key()) {
    case Qt::Key_Backspace:
        code = control ? 127 : 8;
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = control ? 10 : 13;
        return true;
    case Qt::Key_Escape:
        code = 27;
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false; // moves the focus; never typed into a field
    default:
        break;
    }
    // The window system may or may not give Ctrl+V its control character as
    // text, so the code comes from the key.
    if (control) {
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
            code = char16_t(event.key() - Qt::Key_A + 1);
            return true;
        }
        return false;
    }
    const QString text = event.text();
    if (text.size() == 1 && text.at(0).isPrint()) {
        code = text.at(0).unicode();
        return true;
    }
    return false;
}

// ------------------------------------------------------------ TCustomEdit

std::function<void(TCustomEdit *)> TCustomEdit::DragHook;

TCustomEdit::TCustomEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(NoLengthLimit);
    setAcceptDrops(false);
}

void TCustomEdit::SetMaxLength(int length)
{
    maxLength_ = length > 0 ? length : 0;
    setMaxLength(length > 0 ? length : NoLengthLimit);
}

void TCustomEdit::SetReadOnly(bool readOnly)
{
    if (readOnly == isReadOnly())
        return;
    setReadOnly(readOnly);
    // QLineEdit picks its pointer again when the state changes.
    if (arrowCursor_)
        setCursor(Qt::ArrowCursor);
    // A read-only field reads differently to assistive technology.
    RefreshAccessible(this);
}

void TCustomEdit::SetColor(TColor color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(color));
    setPalette(p);
}

void TCustomEdit::SetCursorArrow()
{
    arrowCursor_ = true;
    setCursor(Qt::ArrowCursor);
}

QRect TCustomEdit::CharacterRect(int offset) const
{
    return CharacterRectOf(this, offset);
}

QRect CharacterRectOf(const QLineEdit *edit, int offset)
{
    const QString shown = edit->text();
    if (offset < 0 || offset >= shown.size())
        return {};
    // The caret's box is centred on the caret, which stands before the
    // character at its position: the line's scroll and alignment are in it.
    const QFontMetrics metrics(edit->font());
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretX = caret.center().x();
    const int x = caretX + metrics.horizontalAdvance(shown.left(offset))
                  - metrics.horizontalAdvance(shown.left(edit->cursorPosition()));
    const int top = caret.center().y() - metrics.height() / 2;
    const QRect local(x, top, metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return QRect(edit->mapToGlobal(local.topLeft()), local.size());
}

void TCustomEdit::SetDragMode(TDragMode mode)
{
    dragMode_ = mode;
    setFocusPolicy(mode == dmAutomatic ? Qt::TabFocus : Qt::StrongFocus);
}

void TCustomEdit::BeginDrag()
{
    if (DragHook) {
        DragHook(this);
        return;
    }
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(DragFormat), QByteArray());
    drag->setMimeData(mime);
    // Only the pointer shows while the button is held.
    QPixmap nothing(1, 1);
    nothing.fill(Qt::transparent);
    drag->setPixmap(nothing);
    drag->exec(Qt::MoveAction);
}

bool TCustomEdit::pressStartsDrag(QMouseEvent *event)
{
    if (dragMode_ != dmAutomatic || event->button() != Qt::LeftButton)
        return false;
    event->accept();
    BeginDrag();
    return true;
}

void TCustomEdit::mousePressEvent(QMouseEvent *event)
{
    if (!pressStartsDrag(event))
        QLineEdit::mousePressEvent(event);
}

void TCustomEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!pressStartsDrag(event))
        QLineEdit::mouseDoubleClickEvent(event);
}

void TCustomEdit::mouseMoveEvent(QMouseEvent *event)
{
    // The press went to the drag: a move with the button held selects nothing.
    if (dragMode_ == dmAutomatic && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TCustomEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (dragMode_ == dmAutomatic && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// ------------------------------------------------------------------ TEdit

TEdit::TEdit(QWidget *parent) : TCustomEdit(parent) {}

void TEdit::SetCharCase(TEditCharCase charCase)
{
    charCase_ = charCase;
    // The validator sees every change of the text: typing, pasting, setting.
    delete validator();
    setValidator(charCase == ecUpperCase ? new UpperCaseValidator(this) : nullptr);
    if (charCase == ecUpperCase)
        setText(text());
}

bool TEdit::runKeyPress(char16_t &key)
{
    bool handled = false;
    Dispatch([&] {
        OnKeyPress(this, key);
        handled = true;
    });
    // A handler that fails discards the character.
    return handled && key != 0;
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    char16_t key = 0;
    if (!OnKeyPress || !TypedCharCode(*event, key)) {
        TCustomEdit::keyPressEvent(event);
        return;
    }
    const char16_t typed = key;
    if (!runKeyPress(key)) {
        event->accept(); // discarded: the field never sees it
        return;
    }
    if (key == typed) {
        TCustomEdit::keyPressEvent(event);
        return;
    }
    // Replaced: the field sees the new character as if it had been typed.
    QKeyEvent replaced = keyEventFor(key);
    TCustomEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void TEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed characters (dead keys, input methods) are typed characters too.
    if (!OnKeyPress || event->commitString().isEmpty()) {
        TCustomEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(typedThrough(event->commitString()), event->replacementStart(),
                             event->replacementLength());
    TCustomEdit::inputMethodEvent(&filtered);
}

QString TEdit::typedThrough(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        char16_t key = c.unicode();
        if (runKeyPress(key) && QChar(key).isPrint())
            kept += QChar(key);
    }
    return kept;
}

void TEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The X11 middle-button paste of the primary selection types its
    // characters: the key-press handler sees each, as if typed at the caret.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (OnKeyPress && event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        const QString text = clipboard->text(QClipboard::Selection);
        deselect();
        insert(typedThrough(text));
        event->accept();
        return;
    }
    TCustomEdit::mouseReleaseEvent(event);
}

// -------------------------------------------------------------- TComboBox

namespace {

// The drop-down list's look: its face in the window colour, as an edit
// field's, with the arrow button at its right; its list drops below the box
// instead of opening over it.
class DropDownListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (control != CC_ComboBox || !box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionComboBox face(*box);
        face.editable = true;
        QProxyStyle::drawComplexControl(control, &face, painter, widget);
    }
};

} // namespace

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // A click or the keyboard gives the focus; the wheel does not (Qt's
    // list takes it from the wheel too, which would leave the field that
    // has it).
    setFocusPolicy(Qt::StrongFocus);
    auto *style = new DropDownListStyle;
    style->setParent(this);
    setStyle(style);
    // A reader is told of every change of the item shown, made by the user
    // or by the program, once the window is on screen: the item alone while
    // the list has the focus, the list's name with it otherwise.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0 || !window()->isVisible())
            return;
        Announce(this, hasFocus() ? Text() : accessibleName() + QStringLiteral(" : ") + Text());
    });
}

namespace {

// Draws the list's items as usual, at a fixed height.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

} // namespace

void TComboBox::SetItemHeight(int height)
{
    itemHeight_ = height;
    setItemDelegate(new FixedHeightDelegate(height, this));
}

void TComboBox::mousePressEvent(QMouseEvent *event)
{
    // The press made the box its window's focus element (the window itself
    // may not be active yet), unless the element being left kept the focus
    // (a date field refusing its entry): then the list stays closed.
    if (event->button() == Qt::LeftButton && (focusPolicy() & Qt::ClickFocus) && window()->focusWidget() != this) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void TComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TComboBox::contextMenuEvent(QContextMenuEvent *event)
{
    event->ignore();
}

void TComboBox::SetItems(const QStringList &items)
{
    clear();
    addItems(items);
    setCurrentIndex(-1);
}
