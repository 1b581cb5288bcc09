// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mask.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>

#include <exception>

#include "Dispatch.h"

const char *const SMaskEditErr = "Valeur d'entrée incorrecte. Utiliser Echap pour abandonner les modifications";

namespace {

// QLineEdit's own limit: with a mask the mask gives the length.
constexpr int NoLengthLimit = 32767;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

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

// --------------------------------------------------------------- TEditMask

TEditMask::TEditMask(const QString &mask, const TFormatSettings &settings)
{
    // "mask;save literals;blank": split at the first two unescaped semicolons.
    QStringList fields{QString()};
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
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
        if (c != QLatin1Char(' ') && c != blank_)
            cells[pos] = Accept(pos, c);
    };
    if (!saveLiterals_) {
        int i = 0;
        for (int pos = 0; pos < n && i < text.size(); ++pos) {
            if (!IsLiteral(pos))
                put(pos, text.at(i++));
        }
        return cells;
    }
    int offset = 0;
    for (int pos = 0; pos < n;) {
        if (IsLiteral(pos)) {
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
    for (; pos < Length(); ++pos) {
        if (!IsLiteral(pos))
            return pos;
    }
    return -1;
}

int TEditMask::PreviousInput(int pos) const
{
    for (--pos; pos >= 0; --pos) {
        if (!IsLiteral(pos))
            return pos;
    }
    return -1;
}

int TEditMask::LiteralAhead(int pos, QChar c) const
{
    for (; pos < Length(); ++pos) {
        if (IsLiteral(pos) && At(pos).literal == c)
            return pos;
    }
    return -1;
}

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

bool TMaskEdit::type(const QString &chars)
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

void TMaskEdit::pasteText(const QString &text)
{
    if (!type(text))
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
        pasteText(QGuiApplication::clipboard()->text());
    } else if (key == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier)) {
        clearBackward();
    } else if (event->matches(QKeySequence::Delete)) {
        clearForward();
    } else if (isNavigation(*event)) {
        stepCaret_ = -1;
        TCustomEdit::keyPressEvent(event);
    } else if (typesText(*event)) {
        if (!type(event->text()))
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
    if (!event->commitString().isEmpty() && !type(event->commitString()))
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

void TMaskEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (!editable()) {
        TCustomEdit::contextMenuEvent(event);
        return;
    }
    // QLineEdit's own menu, with its editing entries going through the mask.
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions()) {
        const QString name = action->text().section(QLatin1Char('\t'), 0, 0);
        std::function<void()> edit;
        if (name == QLineEdit::tr("&Undo") || name == QLineEdit::tr("&Redo")) {
            edit = [this] { undoEdit(); };
            action->setEnabled(undoCells_ != cells_);
        } else if (name == QLineEdit::tr("Cu&t")) {
            edit = [this] { cutSelection(); };
        } else if (name == QLineEdit::tr("&Paste")) {
            edit = [this] { pasteText(QGuiApplication::clipboard()->text()); };
        } else if (name == QLineEdit::tr("Delete")) {
            edit = [this] { clearSelection(); };
        } else {
            continue;
        }
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, edit);
    }
    menu->popup(event->globalPos());
    event->accept();
}
