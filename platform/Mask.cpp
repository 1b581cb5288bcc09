// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mask.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <exception>

#include "Dispatch.h"

const char *const SMaskEditErr = "Valeur d'entrée incorrecte. Utiliser Echap pour abandonner les modifications";

namespace {

// Keys that only move the caret, select or copy.
bool isNavigation(const QKeyEvent &event)
{
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::MoveToNextChar,        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,     QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,    QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,     QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,    QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,             QKeySequence::Copy,
        QKeySequence::Deselect,
    };
    for (const QKeySequence::StandardKey key : keys) {
        if (event.matches(key))
            return true;
    }
    return false;
}

// Printable text typed without a shortcut modifier (Ctrl+Alt is AltGr).
bool typesText(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool shortcut = (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && (mods & (Qt::ControlModifier | Qt::AltModifier)) != (Qt::ControlModifier | Qt::AltModifier);
    return !shortcut && !event.text().isEmpty() && event.text().at(0).isPrint();
}

} // namespace

// --------------------------------------------------------------- TMaskEdit

std::function<void()> TMaskEdit::BeepHook;

TMaskEdit::TMaskEdit(QWidget *parent) : TCustomEdit(parent) {}

void TMaskEdit::SetEditMask(const QString &mask, const TFormatSettings &settings)
{
    const QString current = Text();
    mask_ = TEditMask(mask, settings);
    if (mask_.IsEmpty()) {
        cells_.clear();
        TCustomEdit::SetMaxLength(MaxLength());
        setText(current);
        return;
    }
    setMaxLength(NoLengthLimit);
    cells_ = mask_.Fit(current);
    undoCells_ = entryCells_ = cells_;
    modified_ = false;
    display(0);
}

QString TMaskEdit::Text() const
{
    return mask_.IsEmpty() ? text() : mask_.Text(cells_);
}

void TMaskEdit::SetText(const QString &text)
{
    if (mask_.IsEmpty()) {
        setText(text);
        return;
    }
    cells_ = undoCells_ = mask_.Fit(text);
    modified_ = false;
    stepCaret_ = -1;
    display(0);
}

QString TMaskEdit::EditText() const
{
    return mask_.IsEmpty() ? text() : mask_.EditText(cells_);
}

void TMaskEdit::SetMaxLength(int length)
{
    TCustomEdit::SetMaxLength(length);
    if (!mask_.IsEmpty())
        setMaxLength(NoLengthLimit);
}

void TMaskEdit::display(int caret)
{
    const QString shown = mask_.EditText(cells_);
    if (text() != shown)
        setText(shown);
    deselect();
    setCursorPosition(caret);
}

void TMaskEdit::commit(const QString &cells, int caret)
{
    if (cells != cells_) {
        undoCells_ = cells_;
        cells_ = cells;
        modified_ = true;
    }
    display(caret);
}

bool TMaskEdit::fillFromCaret(const QString &chars)
{
    QString cells = cells_;
    int caret = cursorPosition();
    int stepCaret = stepCaret_;
    QString stepped = stepped_;
    if (hasSelectedText()) {
        const int start = selectionStart();
        for (int pos = start; pos < start + selectionLength(); ++pos) {
            if (!mask_.IsLiteral(pos))
                cells[pos] = QChar();
        }
        caret = start;
        stepCaret = -1;
    }
    bool taken = false;
    bool refused = false;
    for (const QChar c : chars) {
        const int pos = mask_.NextInput(caret);
        const QChar stored = pos >= 0 ? mask_.Accept(pos, c) : QChar();
        if (!stored.isNull()) {
            cells[pos] = stored;
            caret = pos + 1;
            stepped.clear();
            while (caret < mask_.Length() && mask_.IsLiteral(caret))
                stepped += cells.at(caret++);
            stepCaret = stepped.isEmpty() ? -1 : caret;
            taken = true;
            continue;
        }
        // The separator just stepped over, typed out of habit: already there.
        if (caret == stepCaret && !stepped.isEmpty() && stepped.at(0) == c) {
            stepped.remove(0, 1);
            taken = true;
            continue;
        }
        // A literal ahead: on to the part after it.
        const int literal = mask_.LiteralAhead(caret, c);
        if (literal >= 0) {
            caret = literal + 1;
            while (caret < mask_.Length() && mask_.IsLiteral(caret))
                ++caret;
            stepCaret = -1;
            taken = true;
            continue;
        }
        refused = true;
    }
    // Nothing taken: the field, its selection and its caret stay as they were.
    if (!taken)
        return false;
    stepCaret_ = stepCaret;
    stepped_ = stepped;
    commit(cells, caret);
    return !refused;
}

void TMaskEdit::clearSelection()
{
    if (!hasSelectedText())
        return;
    QString cells = cells_;
    const int start = selectionStart();
    for (int pos = start; pos < start + selectionLength(); ++pos) {
        if (!mask_.IsLiteral(pos))
            cells[pos] = QChar();
    }
    commit(cells, start);
}

void TMaskEdit::clearBackward()
{
    if (hasSelectedText()) {
        clearSelection();
        return;
    }
    const int pos = mask_.PreviousInput(cursorPosition());
    if (pos < 0)
        return;
    QString cells = cells_;
    cells[pos] = QChar();
    commit(cells, pos);
}

void TMaskEdit::clearForward()
{
    if (hasSelectedText()) {
        clearSelection();
        return;
    }
    const int caret = cursorPosition();
    const int pos = mask_.NextInput(caret);
    if (pos < 0)
        return;
    QString cells = cells_;
    cells[pos] = QChar();
    commit(cells, caret);
}

void TMaskEdit::cutSelection()
{
    if (!hasSelectedText())
        return;
    copy();
    clearSelection();
}

void TMaskEdit::copySelection()
{
    copy();
}

void TMaskEdit::pasteClipboard()
{
    pasteText(QGuiApplication::clipboard()->text());
}

void TMaskEdit::pasteText(const QString &text)
{
    if (!fillFromCaret(text))
        beep();
}

void TMaskEdit::undoEdit()
{
    if (undoCells_ == cells_)
        return;
    std::swap(undoCells_, cells_);
    modified_ = true;
    display(cursorPosition());
}

void TMaskEdit::restoreEntry()
{
    cells_ = undoCells_ = entryCells_;
    modified_ = false;
    stepCaret_ = -1;
    display(0);
}

bool TMaskEdit::checkEntry()
{
    const int pos = mask_.FirstUnfilledRequired(cells_);
    if (pos < 0)
        return true;
    deselect();
    setCursorPosition(pos);
    reportInvalidEntry();
    return false;
}

void TMaskEdit::reportInvalidEntry()
{
    beep();
    ReportError(std::make_exception_ptr(EMaskEditError(SMaskEditErr)));
}

void TMaskEdit::beep()
{
    if (BeepHook)
        BeepHook();
    else
        QApplication::beep();
}

void TMaskEdit::keyPressEvent(QKeyEvent *event)
{
    if (!editable()) {
        TCustomEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (modified_ && !checkEntry())
            return;
        TCustomEdit::keyPressEvent(event); // returnPressed; the window may use it too
    } else if (key == Qt::Key_Escape) {
        if (modified_)
            restoreEntry();
        else
            event->ignore();
    } else if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        undoEdit();
    } else if (event->matches(QKeySequence::Cut)) {
        cutSelection();
    } else if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
    } else if (key == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        clearBackward();
    } else if (event->matches(QKeySequence::Delete)) {
        clearForward();
    } else if (isNavigation(*event)) {
        stepCaret_ = -1;
        TCustomEdit::keyPressEvent(event);
    } else if (typesText(*event)) {
        if (!fillFromCaret(event->text()))
            beep();
    } else {
        event->ignore();
    }
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!editable()) {
        TCustomEdit::inputMethodEvent(event);
        return;
    }
    // Only the committed characters count; they are typed one by one.
    if (!event->commitString().isEmpty() && !fillFromCaret(event->commitString()))
        beep();
    event->accept();
}

void TMaskEdit::focusInEvent(QFocusEvent *event)
{
    if (!mask_.IsEmpty() && !inField_) {
        inField_ = true;
        entryCells_ = cells_;
        modified_ = false;
    }
    TCustomEdit::focusInEvent(event);
}

namespace {

// The window a widget works for: its own, or for a pop-up (a list's
// drop-down) the window of the widget that opened it.
const QWidget *owningWindow(const QWidget *widget)
{
    const QWidget *window = widget->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

} // namespace

// The rest of a mouse gesture whose press a date field refused as a leave.
// Its press, its moves with a button held, its release and the context menu
// it asks for are held back from every element of the field's window but the
// field: the element under the pointer stays as it was (a middle-button
// release would paste into it). It ends with the last button's release, a
// move with no button held, or a press that no leave refused; once it has
// ended, only the context menu its release asks for is held back, and the
// next mouse event goes through. The release may never come (an error box
// up before it takes it): the next press ends the gesture and is the start
// of a new one, its context menu included.
class TMaskEdit::RefusedGesture : public QObject {
public:
    explicit RefusedGesture(TMaskEdit *field) : QObject(field), field_(field) { qApp->installEventFilter(this); }

    bool Holding() const { return state_ == State::Holding; }
    // Every press that tries to leave is refused anew and held back.
    void Refused() { pressRefused_ = true; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove
            && type != QEvent::MouseButtonRelease && type != QEvent::ContextMenu)
            return false;
        const QWidget *widget = receiver->isWidgetType() ? static_cast<QWidget *>(receiver) : nullptr;
        if (!widget || widget == field_ || widget->window() != field_->window() || state_ == State::Over)
            return false;
        // The gesture's own menu: asked for on its press, or after its
        // release on window systems that ask for it on release.
        if (type == QEvent::ContextMenu)
            return true;
        if (state_ == State::Released) {
            end(State::Over);
            return false;
        }
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (pressRefused_) {
                pressRefused_ = false;
                return true;
            }
            end(State::Over);
            return false;
        case QEvent::MouseMove:
            if (mouse->buttons() != Qt::NoButton)
                return true;
            end(State::Over);
            return false;
        default: // the release
            if (mouse->buttons() == Qt::NoButton)
                end(State::Released);
            return true;
        }
    }

private:
    enum class State { Holding, Released, Over };

    void end(State state)
    {
        if (state_ == State::Holding)
            deleteLater();
        state_ = state;
    }

    TMaskEdit *field_;
    State state_ = State::Holding;
    bool pressRefused_ = true;
};

void TMaskEdit::focusOutEvent(QFocusEvent *event)
{
    TCustomEdit::focusOutEvent(event);
    if (mask_.IsEmpty() || !inField_)
        return;
    // A pop-up opening over the field (its edit menu, a list) is no leave.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
        return;
    // Nor is the focus going to another window or out of the program: the
    // field is still being edited when it comes back. This is also why the
    // error box of a refused leave does not refuse it again. The focus going
    // to an element of the same window, or to a list that one of them
    // dropped, is a leave.
    const QWidget *next = QApplication::focusWidget();
    if (!next || next == this || owningWindow(next) != window())
        return;
    const int unfilled = mask_.FirstUnfilledRequired(cells_);
    if (modified_ && unfilled >= 0 && isVisible() && isEnabled()) {
        // Refused: the focus comes straight back, so the other element never
        // gets to work; the error is shown once this focus change is over,
        // once for leaves tried in a row before it shows.
        setFocus(Qt::OtherFocusReason);
        deselect();
        setCursorPosition(unfilled);
        if (reason == Qt::MouseFocusReason) {
            if (refusedGesture_ && refusedGesture_->Holding())
                refusedGesture_->Refused();
            else
                refusedGesture_ = new RefusedGesture(this);
        }
        if (!reportPending_) {
            reportPending_ = true;
            QTimer::singleShot(0, this, [this] {
                reportPending_ = false;
                reportInvalidEntry();
            });
        }
        return;
    }
    inField_ = false;
}

void TMaskEdit::mousePressEvent(QMouseEvent *event)
{
    stepCaret_ = -1;
    TCustomEdit::mousePressEvent(event);
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The X11 middle-button paste goes through the mask like any paste.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (editable() && event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        deselect();
        pasteText(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    TCustomEdit::mouseReleaseEvent(event);
}

// Entries of QLineEdit's own menu, in its order and words, each doing its
// edit through the mask.
void TMaskEdit::createEditActions()
{
    const auto add = [this](const QString &text, QKeySequence::StandardKey key, const char *icon,
                            void (TMaskEdit::*edit)()) {
        auto *action = new QAction(this);
        QString caption = text;
        if (key != QKeySequence::UnknownKey && !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
            caption += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        action->setText(caption);
        if (QIcon::hasThemeIcon(QLatin1String(icon)))
            action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        connect(action, &QAction::triggered, this, edit);
        return action;
    };
    editActions_.undo = add(QLineEdit::tr("&Undo"), QKeySequence::Undo, "edit-undo", &TMaskEdit::undoEdit);
    editActions_.redo = add(QLineEdit::tr("&Redo"), QKeySequence::Redo, "edit-redo", &TMaskEdit::undoEdit);
    editActions_.cut = add(QLineEdit::tr("Cu&t"), QKeySequence::Cut, "edit-cut", &TMaskEdit::cutSelection);
    editActions_.copy = add(QLineEdit::tr("&Copy"), QKeySequence::Copy, "edit-copy", &TMaskEdit::copySelection);
    editActions_.paste = add(QLineEdit::tr("&Paste"), QKeySequence::Paste, "edit-paste", &TMaskEdit::pasteClipboard);
    editActions_.erase = add(QLineEdit::tr("Delete"), QKeySequence::UnknownKey, "edit-delete", &TMaskEdit::clearSelection);
    editActions_.selectAll = add(QLineEdit::tr("Select All"), QKeySequence::SelectAll, "edit-select-all",
                                 &QLineEdit::selectAll);
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (!editable()) {
        TCustomEdit::contextMenuEvent(event);
        return;
    }
    if (!editActions_.undo)
        createEditActions();
    const bool selected = hasSelectedText();
    editActions_.undo->setEnabled(undoCells_ != cells_);
    editActions_.redo->setEnabled(undoCells_ != cells_);
    editActions_.cut->setEnabled(selected);
    editActions_.copy->setEnabled(selected);
    editActions_.paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    editActions_.erase->setEnabled(selected);
    editActions_.selectAll->setEnabled(selectedText() != text());

    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions({editActions_.undo, editActions_.redo});
    menu->addSeparator();
    menu->addActions({editActions_.cut, editActions_.copy, editActions_.paste, editActions_.erase});
    menu->addSeparator();
    menu->addAction(editActions_.selectAll);
    menu->popup(event->globalPos());
    event->accept();
}
