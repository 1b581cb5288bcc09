// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace {

// The skinfold fields' rule: backspace and digits pass, nothing else.
void digitFilter(QObject *, char16_t &key)
{
    // The key comes by reference, and writing 0 discards it. The comma, code 44, lies below '0'
    // and é, code 233, above '9', so both are dropped; 8 is let through or backspace would stop
    // working.
    if (key != 8 && (key < '0' || key > '9'))
        key = 0;
}

// A window with a context menu, a digit field and a field after it.
struct EditWindow {
    // Declared first because the two fields are built as its children, and therefore destroyed
    // last, after the menu it points to.
    TForm window;
    TPopupMenu menu;
    // Made before the other field: Qt's tab order follows the order of creation, and the last test
    // relies on Tab going from here to there.
    TEdit *digits = new TEdit(&window);
    TEdit *other = new TEdit(&window);
    int quitQuestions = 0;

    EditWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        // The margin leaves bare window around the fields, so that a right click at (5,5) of the
        // window does not land on a field.
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(digits);
        layout->addWidget(other);
        digits->SetMaxLength(2);
        digits->OnKeyPress = digitFilter;
        menu.OnPopup = [this](QObject *) { ++quitQuestions; };
        window.PopupMenu = &menu;
        window.show();
        window.activateWindow();
    }
    // Focus and key handling need an active window, so each test waits for this before it uses the
    // fields.
    bool ready() { return QTest::qWaitForWindowActive(&window); }
};

// Opens the element's context menu as a right click does; the shown menu.
QMenu *rightClick(QWidget *widget)
{
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    // Null when no popup is open or when the open one is not a QMenu; callers use that to tell
    // whether the widget brought its own menu.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Types text as the keyboard does, letters outside ASCII included.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Upper case gives the key code: 'a' becomes 0x41, Qt::Key_A, and é becomes 0xC9,
        // Qt::Key_Eacute.
        const auto key = Qt::Key(c.toUpper().unicode()); // Qt's key codes follow Latin-1
        // The text sent along is the character as given, so the field receives a small letter
        // although the key code is that of the capital.
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

void pasteFromMenu(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        // Compares the beginning only, because Qt may append a tab and the shortcut to the text.
        // The search goes through Qt's own translation, so it works in other languages too.
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            action->trigger();
    }
    // The menu was opened without waiting for a choice, and triggering an action from code does
    // not close it.
    menu->close();
}

} // namespace

class TestEdit : public QObject {
    Q_OBJECT
private slots:
    void characterCodes_data();
    void characterCodes();
    void digitFilter_data();
    void digitFilter();
    void keysWithoutCharacterWork();
    void ownMenuPastesUnfiltered();
    void upperCase_data();
    void upperCase();
    void pressOnDragFieldSelectsNothing();
};

void TestEdit::characterCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code"); // -1: the handler is not called

    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << int('a');
    QTest::newRow("digit") << int(Qt::Key_7) << int(Qt::NoModifier) << int('7');
    // Backspace, Enter and Escape have no printable character but still reach the handler, as the
    // control codes 8, 13 and 27.
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << 8;
    QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13;
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 27;
    // Ctrl with a letter gives the letter's place in the alphabet: C is 3, V is 22, X is 24.
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << 3;
    QTest::newRow("ctrl+v") << int(Qt::Key_V) << int(Qt::ControlModifier) << 22;
    QTest::newRow("ctrl+x") << int(Qt::Key_X) << int(Qt::ControlModifier) << 24;
    // Keys that stand for no character skip the handler, so a filter cannot block moving about or
    // deleting.
    QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << -1;
    QTest::newRow("delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << -1;
    QTest::newRow("home") << int(Qt::Key_Home) << int(Qt::NoModifier) << -1;
    QTest::newRow("end") << int(Qt::Key_End) << int(Qt::NoModifier) << -1;
}

void TestEdit::characterCodes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    TEdit field;
    QList<int> seen;
    field.OnKeyPress = [&](QObject *sender, char16_t &typed) {
        QCOMPARE(sender, &field);
        seen << typed;
        // Discards the key, so that the field does nothing further with it.
        typed = 0;
    };
    QTest::keyClick(&field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Comparing whole lists also catches a handler that is called twice for one key.
    QCOMPARE(seen, code < 0 ? QList<int>() : QList<int>{code});
}

void TestEdit::digitFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter and comma dropped") << "1a,5" << "15";
    // The filter accepts the 3; the maximum length of two refuses it.
    QTest::newRow("third digit refused") << "123" << "12";
    QTest::newRow("sign, point and blank dropped") << "-7. 2" << "72";
    QTest::newRow("accented letter dropped") << QString::fromUtf8("é9") << "9";
}

void TestEdit::digitFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    EditWindow w;
    QVERIFY(w.ready());
    w.digits->SetText(QString());
    w.digits->setFocus();
    typeText(w.digits, typed);
    QCOMPARE(w.digits->Text(), text);
}

void TestEdit::keysWithoutCharacterWork()
{
    EditWindow w;
    QVERIFY(w.ready());
    w.digits->setFocus();

    // Ctrl+V is discarded: nothing is pasted.
    QGuiApplication::clipboard()->setText(QStringLiteral("9"));
    // One of the two places is left free, so a paste that got through would show as a second
    // digit.
    w.digits->SetText(QStringLiteral("1"));
    QTest::keyClick(w.digits, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.digits->Text(), QStringLiteral("1"));

    w.digits->SetText(QStringLiteral("15"));
    // The caret stands behind the 5 after SetText. Left puts it between the digits, and Delete
    // then removes the 5.
    QTest::keyClick(w.digits, Qt::Key_Left);
    QTest::keyClick(w.digits, Qt::Key_Delete);
    QCOMPARE(w.digits->Text(), QStringLiteral("1"));
    // Home puts the caret before the 1, so typing 2 gives 21; End and Backspace then take the 1
    // away again.
    QTest::keyClick(w.digits, Qt::Key_Home);
    QTest::keyClick(w.digits, Qt::Key_2);
    QCOMPARE(w.digits->Text(), QStringLiteral("21"));
    QTest::keyClick(w.digits, Qt::Key_End);
    QTest::keyClick(w.digits, Qt::Key_Backspace);
    QCOMPARE(w.digits->Text(), QStringLiteral("2"));
}

void TestEdit::ownMenuPastesUnfiltered()
{
    EditWindow w;
    QVERIFY(w.ready());
    w.digits->SetText(QString());
    w.digits->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("a1b2"));

    // A right click on the field opens its own menu, not the window's.
    QMenu *menu = rightClick(w.digits);
    QVERIFY(menu);
    // The window's handler counts each time its menu is asked for; zero shows that the field kept
    // the request to itself.
    QCOMPARE(w.quitQuestions, 0);
    pasteFromMenu(menu);
    QCOMPARE(w.digits->Text(), QStringLiteral("a1")); // not filtered, still two at most

    // Anywhere else on the window the window's menu comes.
    QVERIFY(!rightClick(&w.window));
    QCOMPARE(w.quitQuestions, 1);
}

void TestEdit::upperCase_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("typed") << "typed" << "dupont" << "DUPONT";
    QTest::newRow("typed accents") << "typed" << QString::fromUtf8("hélène") << QString::fromUtf8("HÉLÈNE");
    QTest::newRow("pasted with ctrl+v") << "ctrl+v" << "martin" << "MARTIN";
    QTest::newRow("pasted from the menu") << "menu" << QString::fromUtf8("léa") << QString::fromUtf8("LÉA");
    QTest::newRow("set by the program") << "set" << "Velmonde" << "VELMONDE";
    // The capital of ß would be the two letters SS. A character without a single capital stays as
    // it is, so the length does not change.
    QTest::newRow("no single capital") << "typed" << QString::fromUtf8("ß") << QString::fromUtf8("ß");
}

void TestEdit::upperCase()
{
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, text);
    EditWindow w;
    QVERIFY(w.ready());
    // The second field has neither the digit filter nor the limit of two, either of which would
    // spoil the names.
    TEdit *name = w.other;
    name->SetCharCase(ecUpperCase);
    name->setFocus();
    if (how == QLatin1String("typed")) {
        typeText(name, input);
    } else if (how == QLatin1String("set")) {
        name->SetText(input);
    } else {
        QGuiApplication::clipboard()->setText(input);
        if (how == QLatin1String("ctrl+v"))
            QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        else
            pasteFromMenu(rightClick(name));
    }
    QCOMPARE(name->Text(), text);
    // The caret stays behind what came in.
    QCOMPARE(name->cursorPosition(), int(text.size()));
}

void TestEdit::pressOnDragFieldSelectsNothing()
{
    EditWindow w;
    QVERIFY(w.ready());
    TEdit *total = w.other;
    total->SetReadOnly(true);
    total->SetCursorArrow();
    total->SetDragMode(dmAutomatic);
    total->SetText(QStringLiteral("24"));
    QCOMPARE(total->cursor().shape(), Qt::ArrowCursor);

    int drags = 0;
    // Stands in for the real drag and counts it. It holds locals by reference, so it is emptied
    // again before the test ends.
    TCustomEdit::DragHook = [&](TCustomEdit *source) {
        QCOMPARE(source, total);
        ++drags;
    };
    // Focus starts on the other field, so that a press which stole it would be noticed.
    w.digits->setFocus();
    const QPoint middle = total->rect().center();
    QTest::mousePress(total, Qt::LeftButton, {}, middle);
    // The press alone starts the drag, before the mouse has moved at all.
    QCOMPARE(drags, 1);
    // Sweeping over the text with the button held selects nothing.
    QTest::mouseMove(total, QPoint(1, middle.y()));
    QTest::mouseRelease(total, Qt::LeftButton, {}, QPoint(1, middle.y()));
    // In an ordinary line edit a double click selects the word under it.
    QTest::mouseDClick(total, Qt::LeftButton, {}, middle);
    QVERIFY(!total->hasSelectedText());
    QCOMPARE(QApplication::focusWidget(), w.digits);

    // The real drag finds no taker and returns.
    TCustomEdit::DragHook = nullptr;
    QTest::mouseClick(total, Qt::LeftButton, {}, middle);
    QVERIFY(!total->hasSelectedText());
    QCOMPARE(QApplication::focusWidget(), w.digits);

    // The keyboard still reaches the field.
    QTest::keyClick(w.digits, Qt::Key_Tab);
    // Read-only and draggable, the field refuses focus from the mouse but still takes it from Tab.
    QCOMPARE(QApplication::focusWidget(), total);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestEdit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_edit.moc"
