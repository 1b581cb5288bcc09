// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QValidator>

#include "Announcer.h"
#include "Dispatch.h"
#include "AsUrlLabel.h"
#include "ExtCtrls.h"
#include "Label.h"
#include "StdCtrls.h"
#include "TextFader.h"

namespace {

MainWindowQuery mainWindowOf = nullptr;

bool liesOutsideItsWindow(const QWidget *widget)
{
    const QWidget *window = widget->window();
    if (window == widget)
        return false;
    const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return !window->rect().intersects(place);
}

// In a box a reader speaks its lines of text one after another, joined:
// each ends as a sentence, so that each is heard as a phrase of its own. The
// main window's lines are read one at a time, as they stand.
QString asLineOf(const QWidget *element, const QString &text)
{
    if (text.isEmpty() || (mainWindowOf && mainWindowOf() == element->window()))
        return text;
    if (QStringLiteral(".!?:;").contains(text.back()))
        return text;
    return text + QLatin1Char('.');
}

// The caption a label reads: its own, and the one of a label that ends its
// phrase on the next line.
QString phraseOf(const TLabel *label)
{
    QString phrase = label->Caption().trimmed();
    if (const QWidget *parent = label->parentWidget())
        for (const QObject *child : parent->children())
            if (const auto *next = qobject_cast<const TLabel *>(child); next && next->Continues() == label)
                phrase += QLatin1Char(' ') + next->Caption().trimmed();
    return phrase;
}

const TImage *pictureNamedBy(const TLabel *label)
{
    return qobject_cast<const TImage *>(label->FocusControl());
}

// The caption of a picture: its own accessible name, or the text of the
// label that names it.
QString pictureName(const TImage *picture)
{
    if (!picture->accessibleName().isEmpty())
        return picture->accessibleName();
    if (const QWidget *parent = picture->parentWidget())
        for (const QObject *child : parent->children())
            if (const auto *label = qobject_cast<const TLabel *>(child); label && label->FocusControl() == picture)
                return label->Caption().trimmed();
    return {};
}

// Queued: the client's call returns before the element's command runs, so a
// command that asks a question (a modal loop of its own) leaves the client
// free to answer it. While the input is held (a print being handed over)
// it waits with the rest of the input.
template <class Element>
void clickLater(Element *element)
{
    const QPointer<Element> target = element;
    WhenInputFree([target] {
        if (target)
            target->Click();
    });
}

// A change a client makes to a field: now, or once the held input has been
// delivered.
void changeField(QWidget *field, const std::function<void()> &change)
{
    if (!InputHeld()) {
        change();
        return;
    }
    const QPointer<QWidget> target = field;
    WhenInputFree([target, change] {
        if (target)
            change();
    });
}

// What every element of the layer shares: it is valid only while it is
// presented, so a client never reads what the tree leaves out.
class ElementAccessible : public QAccessibleWidget {
public:
    ElementAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && AccessiblyPresented(widget()); }
};

// A window: its children are the elements it presents, the topmost last.
// The main form is the program's window, every other one a dialog.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget *form) : QAccessibleWidget(form, QAccessible::Window) {}

    // Asked each time: the interface may be built before the application
    // knows its main form.
    QAccessible::Role role() const override
    {
        return mainWindowOf && mainWindowOf() == widget() ? QAccessible::Window : QAccessible::Dialog;
    }

    int childCount() const override { return int(presented().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = presented();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(presented().indexOf(qobject_cast<QWidget *>(child->object())));
    }

    // The element drawn on top wins, as the mouse would find it.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QList<QWidget *> children = presented();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(*it);
            if (element && element->isValid() && element->rect().contains(x, y))
                return element;
        }
        return nullptr;
    }

private:
    QList<QWidget *> presented() const
    {
        QList<QWidget *> children;
        for (QObject *object : widget()->children()) {
            QWidget *child = qobject_cast<QWidget *>(object);
            if (child && !child->isWindow() && AccessiblyPresented(child))
                children << child;
        }
        return children;
    }
};

// A label reads its caption and names the field it is the label of.
class LabelAccessible : public ElementAccessible {
public:
    explicit LabelAccessible(TLabel *label, QAccessible::Role role = QAccessible::StaticText)
        : ElementAccessible(label, role)
    {
    }

    TLabel *label() const { return static_cast<TLabel *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && label()->accessibleName().isEmpty())
            return role() == QAccessible::StaticText ? asLineOf(label(), phraseOf(label())) : phraseOf(label());
        return ElementAccessible::text(kind);
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> related;
        if ((match & QAccessible::Labelled) && label()->FocusControl())
            if (QAccessibleInterface *field = QAccessible::queryAccessibleInterface(label()->FocusControl()))
                related << qMakePair(field, QAccessible::Labelled);
        return related;
    }
};

// A link reads its caption, describes its address, and follows it on the
// press action, as a left click does.
class LinkAccessible : public LabelAccessible {
public:
    explicit LinkAccessible(TAsUrlLabel *link) : LabelAccessible(link, QAccessible::Link) {}

    TAsUrlLabel *link() const { return static_cast<TAsUrlLabel *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description && link()->accessibleDescription().isEmpty())
            return TAsUrlLabel::TrimmedUrl(link()->Url());
        return LabelAccessible::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = LabelAccessible::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            clickLater(link());
    }
};

// A picture with a click handler is a push button named by its caption,
// with the press action and the shortcut of its command; without one it is
// a picture.
class PictureAccessible : public ElementAccessible {
public:
    explicit PictureAccessible(TImage *picture) : ElementAccessible(picture, QAccessible::Graphic) {}

    TImage *picture() const { return static_cast<TImage *>(widget()); }

    QAccessible::Role role() const override
    {
        return picture()->OnClick ? QAccessible::Button : QAccessible::Graphic;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return pictureName(picture());
        if (kind == QAccessible::Accelerator)
            return picture()->ShortCutText();
        return ElementAccessible::text(kind);
    }

    // Its caption reads through the button itself, not as a second label.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }

    QStringList actionNames() const override
    {
        if (!picture()->OnClick)
            return {};
        return {pressAction()};
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action != pressAction() || picture()->ShortCutText().isEmpty())
            return {};
        return {picture()->ShortCutText()};
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && picture()->OnClick)
            clickLater(picture());
    }
};

// The fading line reads the line it shows (the line fading in).
class FaderAccessible : public ElementAccessible {
public:
    explicit FaderAccessible(TTextFader *fader) : ElementAccessible(fader, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return asLineOf(widget(), static_cast<TTextFader *>(widget())->CurrentText());
        return ElementAccessible::text(kind);
    }
};

// The text from start to end, as a client asks for a piece of it.
QString piece(const QString &text, int start, int end)
{
    return start > end ? QString() : text.mid(start, end - start);
}

// A text read as one run of attributes over its whole length: a reader
// that meets a run ending where it starts cuts the line there.
QString wholeRun(int offset, int length, int *start, int *end)
{
    if (offset < 0 || offset > length) {
        *start = *end = -1;
        return {};
    }
    *start = 0;
    *end = length;
    return {};
}

// Writes a text into a line edit as pasting it whole would: through the
// layer's field rules (capitals, mask, length), or for one of Qt's own
// line edits (the save dialog's file name) through its validator.
void writeInto(QLineEdit *edit, const QString &text)
{
    if (auto *field = qobject_cast<TCustomEdit *>(edit)) {
        field->SetText(text);
        return;
    }
    QString checked = text;
    int position = 0;
    if (edit->validator() && edit->validator()->validate(checked, position) != QValidator::Acceptable)
        return;
    edit->setText(checked);
}

// An edit field, the layer's or one of Qt's own (the save dialog's file
// name). A client reads its whole text as one run of attributes (Qt 6.4's
// own line edit gives each character an empty run, qtbase v6.4.2
// src/widgets/accessible/simplewidgets.cpp line 739, and Orca 43 then reads
// it one character short: "VELMONDE 02-01-2027.pd"), finds each character
// where it is drawn (a reader's line-by-line review reads the field by its
// place), moves the caret and selects in it as the keyboard can; it writes
// into the field as pasting does, and never into a read-only one.
class FieldAccessible : public ElementAccessible,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit *edit) : ElementAccessible(edit, QAccessible::EditableText) {}

    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    bool layers() const { return qobject_cast<const TCustomEdit *>(edit()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return edit()->text();
        const QString text = ElementAccessible::text(kind);
        if (kind == QAccessible::Name && text.isEmpty() && !layers())
            return edit()->placeholderText();
        return text;
    }
    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind == QAccessible::Value && !edit()->isReadOnly())
            changeField(edit(), [edit = edit(), text] { writeInto(edit, text); });
    }

    // A field of the layer: its name says its caption and its unit, and a
    // reader that finds a label reads that label instead of the name, so
    // none is given. Qt's own is named by its label.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return ElementAccessible::relations(layers() ? match & ~QAccessible::Label : match);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ElementAccessible::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface && !edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return ElementAccessible::interface_cast(type);
    }

    // The text interface.
    void selection(int, int *start, int *end) const override
    {
        *start = *end = 0;
        if (edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + int(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return piece(edit()->text(), start, end); }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int offset) const override { return CharacterRectOf(edit(), offset); }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = edit()->mapFromGlobal(point);
        if (!edit()->rect().contains(local))
            return -1;
        return edit()->cursorPositionAt(local);
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        return wholeRun(offset, characterCount(), start, end);
    }

    // The editable text interface: what pasting the text would give.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        if (edit()->isReadOnly())
            return;
        changeField(edit(), [edit = edit(), start, end, text] {
            QString now = edit->text();
            const int from = qBound(0, start, int(now.size()));
            const int to = qBound(from, end, int(now.size()));
            writeInto(edit, now.replace(from, to - from, text));
        });
    }
};

// The pick-only list reads as a combo box whose value, and whose text, is
// the item shown: a reader speaks it with the list's label.
class ComboAccessible : public ElementAccessible, public QAccessibleTextInterface {
public:
    explicit ComboAccessible(TComboBox *combo) : ElementAccessible(combo, QAccessible::ComboBox) {}

    TComboBox *combo() const { return static_cast<TComboBox *>(widget()); }

    // Named by its label alone: a reader takes the name of a combo box with
    // no list of its own for its value (Orca 48 does, "Sexe liste
    // déroulante Sexe"), and reads its text when it has none.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return combo()->Text();
        if (kind == QAccessible::Name)
            return QString();
        return ElementAccessible::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ElementAccessible::state();
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.hasPopup = true;
        return s;
    }

    // The list that drops down is a window of its own: the box reads as
    // one element, as its text.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }

    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction())
            combo()->showPopup();
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return ElementAccessible::interface_cast(type);
    }

    // The text interface: the item shown, read only.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return piece(combo()->Text(), start, end); }
    int characterCount() const override { return int(combo()->Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        return wholeRun(offset, characterCount(), start, end);
    }
};

// A window's announcer reads as a notification of its last message.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(TAnnouncer *announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<TAnnouncer *>(widget())->Message();
        return {};
    }
};

// A window's status line reads as its status bar, named with its text.
// Never drawn, it is shown to a client all the same: a reader asked for the
// status bar looks for one that is showing (Orca 43).
class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(TStatusLine *line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<TStatusLine *>(widget())->Text();
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = false;
        return s;
    }
};

// A label of a message box, read as Qt reads one; the box's text is tied
// to the box's buttons, which carry it as their description (ExecModal): a
// reader says a box's untied lines as it appears, then the focused button
// with its description, so the text is said once as the box appears, and
// with the button where the user asks where the focus is (Orca 43 and 48
// say a box's text from its labels that have no relation).
class BoxLabelAccessible : public QAccessibleWidget {
public:
    explicit BoxLabelAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    QAccessible::Role role() const override
    {
        return label()->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !label()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        QString shown = label()->text();
        if (label()->textFormat() == Qt::RichText
            || (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        return shown.remove(QChar(0x200B));
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> related = QAccessibleWidget::relations(match);
        const auto *box = qobject_cast<const QMessageBox *>(label()->parentWidget());
        if (!(match & QAccessible::Labelled) || !box || label()->text().isEmpty() || label()->text() != box->text())
            return related;
        for (QAbstractButton *button : box->buttons())
            if (QAccessibleInterface *reads = QAccessible::queryAccessibleInterface(button))
                related << qMakePair(reads, QAccessible::Labelled);
        return related;
    }
};

// Qt's own push buttons (a message box's, the save dialog's; none has a
// menu or a check). Qt reads a default push button's key as Enter, named
// in the user's language ("Entrée", its accelerator text), and its bridge
// gives that text as the key of each action that has none of its own, here
// "SetFocus" (Qt 6.4.2 and 6.8.2 alike: QAccessibleButton::text,
// AtSpiAdaptor's GetKeyBinding). Orca 43 reads the first action's key only:
// the press's, the button's mnemonic ("Alt+O" for "&Oui", nothing for
// "OK"). Orca 48 takes the first action that has a key for the mnemonic and
// keeps its last letter, so its where-am-I said "OK bouton. e." before a
// box's text. Here the press's key, and the accelerator, is the mnemonic
// alone, which both Orcas say (43 "Alt+O", 48 "O"); the rest reads as Qt's
// button does.
class PushButtonAccessible : public QAccessibleWidget {
public:
    explicit PushButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Accelerator)
            return button()->shortcut().toString();
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty())
            return withoutMnemonic(button()->text());
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        if (const auto *push = qobject_cast<const QPushButton *>(button()))
            state.defaultButton = push->isDefault();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled())
            names << pressAction();
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction()) {
            if (button()->isEnabled())
                button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // One key per action, none but the press's, so that the bridge puts no
    // accelerator in the place of a missing one.
    QStringList keyBindingsForAction(const QString &action) const override
    {
        return {action == pressAction() ? button()->shortcut().toString() : QString()};
    }

private:
    // "&Oui" reads "Oui", "&&" one "&".
    static QString withoutMnemonic(const QString &text)
    {
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&') && ++i == text.size())
                break;
            plain += text.at(i);
        }
        return plain;
    }
};

// An element of Qt's own kept from the tree: the window leaves it out and
// no event about it goes to a client.
class AbsentAccessible : public QAccessibleWidget {
public:
    explicit AbsentAccessible(QWidget *widget) : QAccessibleWidget(widget) {}
    bool isValid() const override { return false; }
};

QAccessibleInterface *layerInterface(const QString &key, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    QWidget *widget = static_cast<QWidget *>(object);
    // The most derived class comes first: the layer's own elements get their
    // interfaces below, other elements off their window none that counts.
    if (key == QLatin1String("TAsUrlLabel"))
        return new LinkAccessible(static_cast<TAsUrlLabel *>(widget));
    if (key == QLatin1String("TLabel"))
        return new LabelAccessible(static_cast<TLabel *>(widget));
    if (key == QLatin1String("TImage"))
        return new PictureAccessible(static_cast<TImage *>(widget));
    if (key == QLatin1String("TTextFader"))
        return new FaderAccessible(static_cast<TTextFader *>(widget));
    if (key == QLatin1String("TChart"))
        return new ElementAccessible(widget, QAccessible::Chart);
    if (key == QLatin1String("TForm"))
        return new FormAccessible(widget);
    if (key == QLatin1String("TCustomEdit"))
        return new FieldAccessible(static_cast<TCustomEdit *>(widget));
    // Qt's own line edit, but a spin box's, which the box reads.
    if (key == QLatin1String("QLineEdit") && widget->objectName() != QLatin1String("qt_spinbox_lineedit"))
        return new FieldAccessible(static_cast<QLineEdit *>(widget));
    if (key == QLatin1String("TComboBox"))
        return new ComboAccessible(static_cast<TComboBox *>(widget));
    if (key == QLatin1String("TAnnouncer"))
        return new AnnouncerAccessible(static_cast<TAnnouncer *>(widget));
    if (key == QLatin1String("TStatusLine"))
        return new StatusLineAccessible(static_cast<TStatusLine *>(widget));
    if (key == QLatin1String("QLabel") && qobject_cast<QMessageBox *>(widget->parentWidget()))
        return new BoxLabelAccessible(static_cast<QLabel *>(widget));
    // Qt's push button itself, not the layer's (a box's button is read
    // before it is placed in its box, as its text is set).
    if (key == QLatin1String("QPushButton") && object->metaObject() == &QPushButton::staticMetaObject)
        return new PushButtonAccessible(static_cast<QPushButton *>(widget));
    // Decided once, when the interface is built: an element off its window
    // is named before it is placed there.
    if (key == QLatin1String(object->metaObject()->className()) && !AccessiblyPresented(widget)
        && liesOutsideItsWindow(widget) && !qobject_cast<TLabel *>(widget) && !qobject_cast<TImage *>(widget)
        && !qobject_cast<TCustomEdit *>(widget))
        return new AbsentAccessible(widget);
    return nullptr;
}

} // namespace

void InstallAccessibility(MainWindowQuery mainWindow)
{
    mainWindowOf = mainWindow;
    QAccessible::installFactory(layerInterface);
}

bool AccessiblyPresented(const QWidget *widget)
{
    if (!widget || qobject_cast<const TAnnouncer *>(widget))
        return false;
    if (qobject_cast<const TStatusLine *>(widget))
        return true;
    // An element off its window is left out, unless it is a stop of the
    // keyboard's focus that names itself: a reader that finds nothing where
    // the focus went keeps the last element it read, and says that one
    // where the user asks where they are.
    if (liesOutsideItsWindow(widget))
        return (widget->focusPolicy() & Qt::TabFocus) && !widget->accessibleName().isEmpty();
    if (const auto *label = qobject_cast<const TLabel *>(widget))
        return !label->Caption().trimmed().isEmpty() && !pictureNamedBy(label) && !label->Continues();
    if (const auto *picture = qobject_cast<const TImage *>(widget))
        return picture->OnClick || !picture->accessibleName().isEmpty();
    return true;
}

void AnnounceBoxLines(QWidget *box)
{
    if (ReaderSaysWindowTexts || !box)
        return;
    QStringList lines;
    for (QObject *object : box->children()) {
        auto *element = qobject_cast<QWidget *>(object);
        if (!element || element->isWindow() || !AccessiblyPresented(element))
            continue;
        // Its lines, not the captions of its links.
        const auto *label = qobject_cast<TLabel *>(element);
        if (!(label || qobject_cast<TTextFader *>(element)) || qobject_cast<TAsUrlLabel *>(element)
            || (label && label->FocusControl()))
            continue;
        if (QAccessibleInterface *reads = QAccessible::queryAccessibleInterface(element))
            lines << reads->text(QAccessible::Name);
    }
    Announce(box, lines.join(QLatin1Char(' ')));
}
