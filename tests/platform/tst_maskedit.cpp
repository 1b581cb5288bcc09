// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QAbstractItemView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

#include "Forms.h"
#include "Mask.h"
#include "QueuedCalls.h"
#include "StdCtrls.h"
#include "TryWait.h"

namespace {

// Drives a masked date field with simulated keys, clicks, pastes and menu actions, and checks the
// text, caret, selection, beeps, errors and focus that follow. The fit rows use a bare field; the
// other tests build a DateWindow, which gives the field neighbours to leave for and records errors
// and beeps through application-wide hooks, so two of them must not be alive at once. The usual
// order is ready(), SetText(), enter(), typing, leave(): the text present on entry is what Escape
// brings back, and typing makes the leave subject to a check. Errors may arrive after the leave
// returns, so tests wait for them, and let events run before asserting that none came.
const QString DateMask = QStringLiteral("!99/99/0000;1;_");

// The ways out of the date field; Enter checks without leaving.
enum class Leave { Tab, BackTab, Click, ListClick, Enter };

// A window with a date field between two plain fields, and what the error
// display and the beep received.
struct DateWindow {
    // Must stay the first member: the fields below are created as its children while members are
    // initialised in declaration order. The window owns them and deletes them, so nothing here
    // does.
    QWidget window;
    TEdit *before = new TEdit(&window);
    TMaskEdit *date = new TMaskEdit(&window);
    TEdit *after = new TEdit(&window);
    TComboBox *list = new TComboBox(&window);
    // One entry for each error text in order of arrival, so a repeated report shows up as a second
    // equal entry.
    QStringList errors;
    int beeps = 0;

    // The hooks set here capture this, so a DateWindow must stay where it was built and must not
    // be copied. The fields' creation order, date between before and after, is also the Tab order
    // that leftFor() relies on.
    DateWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addWidget(after);
        layout->addWidget(list);
        list->SetItems({QStringLiteral("Masculin"), QStringLiteral("Féminin")});
        date->SetEditMask(DateMask);
        // Ten is the length of the shown mask: eight digit positions and two separators, as in
        // "__/__/____".
        date->SetMaxLength(10);
        // Takes the place of the modal error box, which would otherwise wait for a click in every
        // refusal test.
        Application->ErrorBox = [this](const QString &, const QString &text) { errors << text; };
        TMaskEdit::BeepHook = [this] { ++beeps; };
        window.show();
        window.activateWindow();
    }
    ~DateWindow()
    {
        // Both hooks point into this object and would dangle after it. Doing this in the
        // destructor also covers a test that a failed check ends early.
        Application->ErrorBox = nullptr;
        TMaskEdit::BeepHook = nullptr;
    }
    // Keyboard focus needs an active window, and activation may take a while. Tests check this
    // result first, because every later focus comparison depends on it.
    bool ready() { return QTest::qWaitForWindowActive(&window); }
    // Enters the date field as Tab does: everything selected.
    void enter()
    {
        // The starting focus is set directly so that the Tab that follows moves exactly one field
        // on, into the date.
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
    }
    // Keys are sent to the date field itself, while clicks go to the neighbour that would take the
    // focus. Call it with the date field focused, or no leave takes place.
    void leave(Leave how)
    {
        switch (how) {
        case Leave::Tab: QTest::keyClick(date, Qt::Key_Tab); break;
        // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier still set.
        case Leave::BackTab: QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier); break;
        case Leave::Click: QTest::mouseClick(after, Qt::LeftButton); break;
        case Leave::ListClick: QTest::mouseClick(list, Qt::LeftButton); break;
        case Leave::Enter: QTest::keyClick(date, Qt::Key_Return); break;
        }
    }
    // The element with the focus, once a list dropped by the click on it is
    // closed again.
    QWidget *focused()
    {
        if (list->view()->isVisible())
            list->hidePopup();
        return QApplication::focusWidget();
    }
    // Where the focus is once the field lets it go.
    QWidget *leftFor(Leave how)
    {
        // Lists the neighbour for each way out; Enter falls through to the date field, since it
        // checks the text but moves no focus.
        switch (how) {
        case Leave::Tab: return after;
        case Leave::BackTab: return before;
        case Leave::Click: return after;
        case Leave::ListClick: return list;
        case Leave::Enter: break;
        }
        return date;
    }
};

// Built with the same display conversion as the reported text, so the tests compare which error
// arrived and do not depend on its wording.
const QString Refused = ErrorDisplayText(QString::fromUtf8(SMaskEditErr));

// Types text as the keyboard does, letters outside ASCII included.
void typeText(QWidget *widget, const QString &text)
{
    // The key code and the text travel separately in a key event. For "é" (0xE9) the upper-case
    // letter 0xC9 serves as key code while the text stays "é"; "-" has no case and passes
    // unchanged. Characters beyond Latin-1 would not map to a Qt key this way.
    for (const QChar c : text) {
        const auto key = Qt::Key(c.toUpper().unicode()); // Qt's key codes follow Latin-1
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

} // namespace
// Lets a test data column hold a Leave. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace and ahead of the data functions that use the type.
Q_DECLARE_METATYPE(Leave)

class TestMaskEdit : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void typing_data();
    void typing();
    void refusedOverSelection_data();
    void refusedOverSelection();
    void clearingKeepsSeparators();
    void pasteGoesThroughMask();
    void editMenu_data();
    void editMenu();
    void check_data();
    void check();
    void escapeAfterRefusal_data();
    void escapeAfterRefusal();
    void listDropsInAnInactiveWindow();
    void afterRefusedPress_data();
    void afterRefusedPress();
    void wheelOverList_data();
    void wheelOverList();
    void leavesInARowReportOnce();
    void errorBoxDoesNotRefuseAgain();
    void escapeRestoresEntryText();
    void uneditedLeave_data();
    void uneditedLeave();
};

// Each row gives a text set by the program and two readings of it: fieldText is what Text()
// returns, with blanks as spaces, and shown is what the user sees, with blanks as underscores.
void TestMaskEdit::fit_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("shown");

    QTest::newRow("full date") << DateMask << "23/04/1982" << "23/04/1982" << "23/04/1982";
    QTest::newRow("zeros") << DateMask << "00/00/0000" << "00/00/0000" << "00/00/0000";
    QTest::newRow("empty") << DateMask << "" << "  /  /    " << "__/__/____";
    QTest::newRow("blank date") << DateMask << "  /  /    " << "  /  /    " << "__/__/____";
    QTest::newRow("blanks in front kept") << DateMask << " 1/ 2/2024" << " 1/ 2/2024" << "_1/_2/2024";
    // With "!" each part is pushed to the right of its own positions: "2" becomes " 2" and "24"
    // becomes "  24" in the four-digit year.
    QTest::newRow("shorter parts") << DateMask << "2/3/24" << " 2/ 3/  24" << "_2/_3/__24";
    // A part too long for its positions keeps its last digits: 123 gives 23, 0456 gives 56 and
    // 120245 gives 0245.
    QTest::newRow("longer parts lose the leading") << DateMask << "123/0456/120245" << "23/56/0245" << "23/56/0245";
    QTest::newRow("letters leave blanks") << DateMask << "ab/04/1982" << "  /04/1982" << "__/04/1982";
    // Without the second slash, "041982" is all one part. It lands in the month, which keeps its
    // last two digits, 82, and nothing is left for the year.
    QTest::newRow("missing separator") << DateMask << "23/041982" << "23/82/    " << "23/82/____";
    // The same input as in the row of shorter parts, but without "!" the digits stay at the left
    // and the blanks follow them.
    QTest::newRow("without ! blanks behind") << "99/99/0000;1;_" << "2/3/24" << "2 /3 /24  " << "2_/3_/24__";
    // A 0 in the mask's second section leaves the separators out of Text(), and here the input has
    // none either; the screen still shows them.
    QTest::newRow("literals not saved") << "!99/99/0000;0;_" << "23041982" << "23041982" << "23/04/1982";
    // Masks may leave out the sections after the first semicolon's end: the comma is then still
    // part of Text(), and blanks are still shown as underscores.
    QTest::newRow("decimal field") << "!9,0;" << "2,0" << "2,0" << "2,0";
    QTest::newRow("decimal field emptied") << "!9,0;" << "" << " , " << "_,_";
}

void TestMaskEdit::fit()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(QString, fieldText);
    QFETCH(QString, shown);
    TMaskEdit field;
    field.SetEditMask(mask);
    field.SetText(text);
    QCOMPARE(field.Text(), fieldText);
    QCOMPARE(field.EditText(), shown);
    QCOMPARE(field.text(), shown);
    // Only the user's typing counts as a modification; a text set by the program must leave the
    // flag clear.
    QVERIFY(!field.Modified());
}

void TestMaskEdit::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");

    QTest::newRow("digits only") << "23041982" << "23/04/1982" << "23/04/1982" << 0;
    // After "23" the caret already stands behind the slash, so the typed slash has nothing to do.
    // It must neither beep nor jump on to the year.
    QTest::newRow("separators typed too") << "23/04/1982" << "23/04/1982" << "23/04/1982" << 0;
    // On screen a digit stays where it was typed, "1_", while Text() applies the right alignment
    // of the mask and gives " 1". The two expected columns therefore differ.
    QTest::newRow("separator jumps to the next part") << "1/2/2024" << " 1/ 2/2024" << "1_/2_/2024" << 0;
    // Here no digit comes first, so each slash does jump: from day to month, then from month to
    // year. This row and the one with separators typed after full parts have to hold together.
    QTest::newRow("year only") << "//2024" << "  /  /2024" << "__/__/2024" << 0;
    // The two letters and the minus are dropped with one beep each, and the digits around them go
    // in as if typed without a break.
    QTest::newRow("refused characters beep") << "2a3b04-1982" << "23/04/1982" << "23/04/1982" << 3;
    QTest::newRow("nothing after the end") << "230419821" << "23/04/1982" << "23/04/1982" << 1;
    QTest::newRow("two year digits") << "230419" << "23/04/  19" << "23/04/19__" << 0;
}

void TestMaskEdit::typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, fieldText);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(QStringLiteral("20/12/2026"));
    w.enter();
    // The first typed character replaces the whole old date only because everything is selected.
    // Otherwise digits of 2026 would remain in rows that fill just part of the field.
    QCOMPARE(w.date->selectedText(), QStringLiteral("20/12/2026"));
    QTest::keyClicks(w.date, typed);
    QCOMPARE(w.date->Text(), fieldText);
    QCOMPARE(w.date->text(), shown);
    QCOMPARE(w.beeps, beeps);
    QVERIFY(w.date->Modified());
}

void TestMaskEdit::refusedOverSelection_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("letter") << "x";
    QTest::newRow("accented letter") << QString::fromUtf8("é");
    QTest::newRow("minus") << "-";
    // A blank is refused like a letter, although Text() itself uses spaces for unfilled positions.
    QTest::newRow("blank") << " ";
    QTest::newRow("two letters") << "ab";
}

// A refused character typed over a selection is dropped with the beep and
// changes nothing: not the text, not the selection.
void TestMaskEdit::refusedOverSelection()
{
    QFETCH(QString, typed);
    DateWindow w;
    QVERIFY(w.ready());
    w.enter();
    QTest::keyClicks(w.date, QStringLiteral("12345"));
    w.date->selectAll();
    QCOMPARE(w.date->text(), QStringLiteral("12/34/5___"));
    QCOMPARE(w.date->selectedText(), QStringLiteral("12/34/5___"));
    typeText(w.date, typed);
    QCOMPARE(w.date->text(), QStringLiteral("12/34/5___"));
    QCOMPARE(w.date->selectedText(), QStringLiteral("12/34/5___"));
    // One beep for each refused character: "ab" gives two. "é" is a single QChar and counts once.
    QCOMPARE(w.beeps, int(typed.size()));
    // A digit then replaces the selection as usual.
    QTest::keyClicks(w.date, QStringLiteral("9"));
    // Replacing the selection empties all the digit positions but leaves both slashes standing;
    // the digit then takes the first position.
    QCOMPARE(w.date->text(), QStringLiteral("9_/__/____"));
}

// Follows one field through a series of deletions, each starting from the state the previous one
// left, so the steps cannot be reordered.
void TestMaskEdit::clearingKeepsSeparators()
{
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(QStringLiteral("23/04/1982"));
    w.date->setFocus();
    // Puts the caret at the start with nothing selected, so typing overwrites just the two day
    // digits and keeps the rest.
    w.date->setCursorPosition(0);
    // The caret steps over the separator after the day.
    QTest::keyClicks(w.date, QStringLiteral("05"));
    QCOMPARE(w.date->cursorPosition(), 3);
    // Backspace clears the position before the caret, across the separator.
    QTest::keyClick(w.date, Qt::Key_Backspace);
    QCOMPARE(w.date->text(), QStringLiteral("0_/04/1982"));
    QCOMPARE(w.date->cursorPosition(), 1);
    // Delete clears the position at the caret; nothing shifts.
    QTest::keyClick(w.date, Qt::Key_End);
    QTest::keyClick(w.date, Qt::Key_Left);
    QTest::keyClick(w.date, Qt::Key_Left);
    QTest::keyClick(w.date, Qt::Key_Delete);
    QCOMPARE(w.date->text(), QStringLiteral("0_/04/19_2"));
    // The shown year keeps its hole, "19_2", but Text() closes it and aligns the digits to the
    // right: " 192". A cleared middle digit thus changes how the part reads.
    QCOMPARE(w.date->Text(), QStringLiteral(" 0/04/ 192"));
    // A selection across a separator clears its positions only.
    w.date->setSelection(4, 4);
    QTest::keyClick(w.date, Qt::Key_Backspace);
    QCOMPARE(w.date->text(), QStringLiteral("0_/0_/___2"));
    QCOMPARE(w.date->cursorPosition(), 4);
}

void TestMaskEdit::pasteGoesThroughMask()
{
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(QString());
    w.enter();
    // The clipboard belongs to the whole application, so each test that pastes or compares it
    // first puts in a text of its own.
    QGuiApplication::clipboard()->setText(QStringLiteral("7/11/2025"));
    QTest::keyClick(w.date, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.date->Text(), QStringLiteral(" 7/11/2025"));

    // The field's own menu pastes through the mask as well.
    w.date->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("1a2"));
    // The event is sent by hand to the field, with a position in its own coordinates and the
    // matching one on the screen. The menu must still be open when sendEvent returns, since the
    // next step looks it up as the active popup.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), w.date->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.date, &menuEvent);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *paste = nullptr;
    for (QAction *action : menu->actions()) {
        // Only the start is compared because Qt may append a tab and the shortcut to the caption.
        // Going through QLineEdit::tr keeps the match valid when Qt's texts are translated.
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            paste = action;
    }
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    QCOMPARE(w.date->text(), QStringLiteral("12/__/____"));
    // Covers both pastes: the slashes of the first one cost no beep, so the single beep belongs to
    // the "a" of "1a2".
    QCOMPARE(w.beeps, 1); // the letter
}

void TestMaskEdit::editMenu_data()
{
    QTest::addColumn<QString>("entry");   // the entry's caption as Qt words it
    QTest::addColumn<QString>("typed");   // typed at the start of the field first
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shown");   // after the entry, when enabled
    QTest::addColumn<QString>("clipboard");

    // The typed 5 overwrites the first digit, giving 53/04/1982, and the entry has to bring the 2
    // back.
    QTest::newRow("undo after typing") << "&Undo" << "5" << 0 << 0 << true << "23/04/1982" << "";
    QTest::newRow("undo with nothing to undo") << "&Undo" << "" << 0 << 0 << false << "" << "";
    QTest::newRow("redo after typing") << "&Redo" << "5" << 0 << 0 << true << "23/04/1982" << "";
    QTest::newRow("cut the day") << "Cu&t" << "" << 0 << 2 << true << "__/04/1982" << "23";
    QTest::newRow("cut without a selection") << "Cu&t" << "" << 0 << 0 << false << "" << "";
    QTest::newRow("copy the month") << "&Copy" << "" << 3 << 2 << true << "23/04/1982" << "04";
    QTest::newRow("delete the month") << "Delete" << "" << 3 << 2 << true << "23/__/1982" << "";
    QTest::newRow("select all") << "Select All" << "" << 0 << 0 << true << "23/04/1982" << "";
    // Length 10 covers the whole shown text, so there is nothing more to select and the entry is
    // disabled.
    QTest::newRow("select all, all selected") << "Select All" << "" << 0 << 10 << false << "" << "";
}

// Each entry of the field's edit menu does its edit through the mask, and
// is offered only when it can do something.
void TestMaskEdit::editMenu()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, enabled);
    QFETCH(QString, shown);
    QFETCH(QString, clipboard);
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(QStringLiteral("23/04/1982"));
    w.date->setFocus();
    w.date->setCursorPosition(0);
    QTest::keyClicks(w.date, typed);
    if (selLength > 0)
        w.date->setSelection(selStart, selLength);
    // A known text that no entry produces. Rows with an empty clipboard column expect to find it
    // unchanged, which shows that the entry did not touch the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), w.date->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.date, &menuEvent);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *action = nullptr;
    for (QAction *candidate : menu->actions()) {
        // The caption may carry its shortcut behind a tab, as in "&Copy", tab, "Ctrl+C"; only the
        // part before the tab is compared, and it must match in full.
        if (candidate->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr(qPrintable(entry)))
            action = candidate;
    }
    QVERIFY(action);
    QCOMPARE(action->isEnabled(), enabled);
    if (!enabled) {
        // A popup left open would still be the active one when the next row looks for its menu.
        menu->close();
        return;
    }
    action->trigger();
    menu->close();
    QCOMPARE(w.date->text(), shown);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard.isEmpty() ? QStringLiteral("sentinel") : clipboard);
    // Selecting leaves the text as it was, so the text comparison would pass even if the entry did
    // nothing. The selection is what proves it worked.
    if (entry == QLatin1String("Select All"))
        QCOMPARE(w.date->selectedText(), shown);
}

// The year's positions, 0 in the mask, must be filled; those of day and month, 9 in the mask, may
// stay blank. In "23/04/19__" the first free year position is 8, in "23/04/____" it is 6.
void TestMaskEdit::check_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("caret");      // on the first unfilled year position; -1: accepted
    QTest::addColumn<QString>("rest");   // typed after a refusal, then the field is left again

    QTest::newRow("tab, two year digits") << "230419" << Leave::Tab << 8 << "82";
    QTest::newRow("shift+tab, two year digits") << "230419" << Leave::BackTab << 8 << "82";
    QTest::newRow("click, two year digits") << "230419" << Leave::Click << 8 << "82";
    QTest::newRow("click on a list, no year digit") << "2304" << Leave::ListClick << 6 << "1982";
    QTest::newRow("enter, two year digits") << "230419" << Leave::Enter << 8 << "82";
    QTest::newRow("tab, no year digit") << "2304" << Leave::Tab << 6 << "1982";
    QTest::newRow("tab, day and month unfilled") << "//2024" << Leave::Tab << -1 << "";
    QTest::newRow("enter, day and month unfilled") << "//2024" << Leave::Enter << -1 << "";
    QTest::newRow("click, full date") << "23041982" << Leave::Click << -1 << "";
}

void TestMaskEdit::check()
{
    QFETCH(QString, typed);
    QFETCH(Leave, leave);
    QFETCH(int, caret);
    QFETCH(QString, rest);
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(QStringLiteral("23/04/1982"));
    w.enter();
    QTest::keyClicks(w.date, typed);
    QCOMPARE(w.beeps, 0);
    const QString edited = w.date->text();

    w.leave(leave);
    if (caret < 0) {
        QCoreApplication::processEvents();
        QCOMPARE(w.errors, QStringList());
        QCOMPARE(w.focused(), w.leftFor(leave));
        return;
    }
    QCOMPARE(QApplication::focusWidget(), w.date);
    QCOMPARE(w.date->cursorPosition(), caret);
    TRY_COMPARE(w.errors, QStringList{Refused});
    QCOMPARE(w.beeps, 1);
    QCOMPARE(QApplication::focusWidget(), w.date);
    QVERIFY(!QApplication::activePopupWidget());

    // Refused again while the year is incomplete, the text kept.
    w.leave(leave);
    TRY_COMPARE(w.errors, (QStringList{Refused, Refused}));
    QCOMPARE(QApplication::focusWidget(), w.date);
    QCOMPARE(w.date->text(), edited);

    // Completing the year lets the field go.
    QTest::keyClicks(w.date, rest);
    w.leave(leave);
    QCoreApplication::processEvents();
    QCOMPARE(w.errors.size(), 2);
    QCOMPARE(w.focused(), w.leftFor(leave));
    QCOMPARE(w.date->Text(), QStringLiteral("23/04/1982"));
}

void TestMaskEdit::escapeAfterRefusal_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::newRow("tab") << Leave::Tab;
    QTest::newRow("shift+tab") << Leave::BackTab;
    QTest::newRow("click on a field") << Leave::Click;
    QTest::newRow("click on a list") << Leave::ListClick;
    QTest::newRow("enter") << Leave::Enter;
}

// After a refused leave, Escape gives back the text the field had when the
// focus entered it, and the field may then be left.
void TestMaskEdit::escapeAfterRefusal()
{
    QFETCH(Leave, leave);
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(QStringLiteral("23/04/1982"));
    w.enter();
    QTest::keyClicks(w.date, QStringLiteral("0101"));
    w.leave(leave);
    TRY_COMPARE(w.errors, QStringList{Refused});
    QCOMPARE(QApplication::focusWidget(), w.date);
    QTest::keyClick(w.date, Qt::Key_Escape);
    QCOMPARE(w.date->Text(), QStringLiteral("23/04/1982"));
    QVERIFY(!w.date->Modified());
    w.leave(leave == Leave::Enter ? Leave::Tab : leave);
    QCoreApplication::processEvents();
    QCOMPARE(w.errors, QStringList{Refused});
    QCOMPARE(w.focused(), w.leftFor(leave == Leave::Enter ? Leave::Tab : leave));
}

// A click on the list of a window that is not active yet (another window
// has the focus) drops the list as usual: only a refused leave keeps it shut.
void TestMaskEdit::listDropsInAnInactiveWindow()
{
    DateWindow w;
    QVERIFY(w.ready());
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::mouseClick(w.list, Qt::LeftButton);
    TRY_VERIFY(w.list->view()->isVisible());
    w.list->hidePopup();
}

// The window's edit menu as a right click on the field asks for it: true
// when the field's menu opened (it is closed again).
bool menuOpens(QWidget *field)
{
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(field, &request);
    QWidget *menu = QApplication::activePopupWidget();
    if (!menu)
        return false;
    menu->close();
    return qobject_cast<QMenu *>(menu) != nullptr;
}

void TestMaskEdit::afterRefusedPress_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("released"); // false: an error box up before the release took it

    QTest::newRow("left press, release taken by the box") << Qt::LeftButton << false;
    QTest::newRow("left press, released") << Qt::LeftButton << true;
    QTest::newRow("right press, release taken by the box") << Qt::RightButton << false;
    QTest::newRow("right press, released") << Qt::RightButton << true;
}

// A press on another field refused as a leave reaches no element, nor does
// the menu its right button asks for; once the field has been left, the
// next right click on a field opens that field's edit menu.
void TestMaskEdit::afterRefusedPress()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, released);
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(QStringLiteral("23/04/1982"));
    w.enter();
    QTest::keyClicks(w.date, QStringLiteral("0101"));
    QTest::mousePress(w.after, button, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), w.date);
    if (button == Qt::RightButton)
        QVERIFY(!menuOpens(w.after));
    if (released)
        QTest::mouseRelease(w.after, button, {}, QPoint(5, 5));
    TRY_COMPARE(w.errors, QStringList{Refused});
    QTest::keyClick(w.date, Qt::Key_Escape);
    QCOMPARE(w.date->Text(), QStringLiteral("23/04/1982"));

    // A right click without a move in between: the press leaves the field.
    QTest::mousePress(w.after, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), w.after);
    QVERIFY(menuOpens(w.after));
    QTest::mouseRelease(w.after, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(w.errors, QStringList{Refused});
}

void TestMaskEdit::wheelOverList_data()
{
    QTest::addColumn<QString>("focus"); // the element holding the focus when the wheel turns
    QTest::addColumn<QString>("typed"); // into the date field first
    QTest::addColumn<int>("index");     // the list's item afterwards

    QTest::newRow("date field edited, year unfilled") << "date" << "0101" << 1;
    QTest::newRow("date field complete") << "date" << "01011990" << 1;
    QTest::newRow("plain field") << "before" << "" << 1;
    QTest::newRow("the list itself") << "list" << "" << 0;
}

// The wheel turned over the list, as the window system delivers it: the list
// changes its item only when it holds the focus, and the wheel takes the
// focus from nothing, so a date field being edited is not left.
void TestMaskEdit::wheelOverList()
{
    QFETCH(QString, focus);
    QFETCH(QString, typed);
    QFETCH(int, index);
    DateWindow w;
    QVERIFY(w.ready());
    w.list->SetItemIndex(1);
    w.date->SetText(QStringLiteral("23/04/1982"));
    w.enter();
    QTest::keyClicks(w.date, typed);
    QWidget *focused = focus == QLatin1String("date") ? static_cast<QWidget *>(w.date)
        : focus == QLatin1String("before")            ? static_cast<QWidget *>(w.before)
                                                      : static_cast<QWidget *>(w.list);
    focused->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), focused);
    const QString text = w.date->Text();

    const QPoint at = w.list->rect().center();
    QWheelEvent up(at, w.list->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&up);
    QApplication::instance()->notify(w.list, &up);
    // A refused leave reports on a zero timer; one started after the wheel
    // fires after it.
    bool handled = false;
    QTimer::singleShot(0, [&handled] { handled = true; });
    TRY_VERIFY(handled);
    QCOMPARE(w.list->ItemIndex(), index);
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(w.date->Text(), text);
    QCOMPARE(w.errors, QStringList());
}

void TestMaskEdit::leavesInARowReportOnce()
{
    DateWindow w;
    QVERIFY(w.ready());
    w.enter();
    QTest::keyClicks(w.date, QStringLiteral("230419"));
    // Two Tabs before the error could show: both refused, one error.
    QTest::keyClick(w.date, Qt::Key_Tab);
    QTest::keyClick(w.date, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.date);
    // Each refusal would report on a queued call.
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(w.errors, QStringList{Refused});
}

void TestMaskEdit::errorBoxDoesNotRefuseAgain()
{
    DateWindow w;
    QVERIFY(w.ready());
    // The real error box, closed by a click on OK as soon as it shows.
    Application->ErrorBox = nullptr;
    QStringList boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(20);

    w.date->SetText(QStringLiteral("23/04/1982"));
    w.enter();
    QTest::keyClicks(w.date, QStringLiteral("230419"));
    QTest::keyClick(w.date, Qt::Key_Tab);
    TRY_COMPARE(boxes, QStringList{Refused});
    TRY_COMPARE(QApplication::focusWidget(), w.date);
    // The box closing gave the focus back: a refusal of that would report
    // on a queued call.
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(boxes, QStringList{Refused});
    QCOMPARE(QApplication::focusWidget(), w.date);
    QCOMPARE(w.date->cursorPosition(), 8);
    // The field is still being edited: typing goes on where it stopped.
    QTest::keyClicks(w.date, QStringLiteral("82"));
    QCOMPARE(w.date->Text(), QStringLiteral("23/04/1982"));
}

void TestMaskEdit::escapeRestoresEntryText()
{
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(QStringLiteral("23/04/1982"));
    w.enter();
    QTest::keyClicks(w.date, QStringLiteral("01011990"));
    QTest::keyClick(w.date, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.after);

    // Back in the field: Escape gives back the text it had on entering.
    QTest::keyClick(w.after, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.date);
    QTest::keyClicks(w.date, QStringLiteral("3112"));
    // Entering by Shift+Tab selected everything too, so the new digits replaced the whole date and
    // the year is blank.
    QCOMPARE(w.date->Text(), QStringLiteral("31/12/    "));
    QTest::keyClick(w.date, Qt::Key_Escape);
    // The text from the latest entry, not the 23/04/1982 the test began with: the completed leave
    // in between made 01/01/1990 the new starting point.
    QCOMPARE(w.date->Text(), QStringLiteral("01/01/1990"));
    QVERIFY(!w.date->Modified());
    // Restored, the field is not edited any more: leaving it is not checked.
    QTest::keyClick(w.date, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(w.errors, QStringList());
    QCOMPARE(QApplication::focusWidget(), w.after);
}

void TestMaskEdit::uneditedLeave_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("setWhileIn"); // the program writes the field while it has the focus

    // The year is blank and would be refused after an edit, but moving the caret is not an edit,
    // so the field lets go without a check.
    QTest::newRow("blank date, caret moved only") << "  /  /    " << "" << "";
    QTest::newRow("written by the program after an edit") << "23/04/1982" << "1" << "00/00/0000";
    // Typed separators fill no position, so they too must not count as an edit.
    QTest::newRow("separator jump only") << "  /  /    " << "//" << "";
}

void TestMaskEdit::uneditedLeave()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, setWhileIn);
    DateWindow w;
    QVERIFY(w.ready());
    w.date->SetText(initial);
    w.enter();
    QTest::keyClick(w.date, Qt::Key_Right);
    QTest::keyClicks(w.date, typed);
    // An empty column means the program does not write; calling SetText with it would blank the
    // field and change what the row tests.
    if (!setWhileIn.isEmpty())
        w.date->SetText(setWhileIn);
    QTest::keyClick(w.date, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(w.errors, QStringList());
    QCOMPARE(QApplication::focusWidget(), w.after);
}

// The TApplication has to exist before the first widget is created. The result of qExec becomes
// the exit code, so a failed check makes the program fail.
int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestMaskEdit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_maskedit.moc"
