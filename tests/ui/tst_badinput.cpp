// SPDX-License-Identifier: GPL-3.0-or-later
// Bad input through the real widgets of the three objects, created as the
// program creates them: what each input leads to, and that nothing the user
// typed is lost on the way.
#include <QtTest>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <functional>

#include "AsUrlLabel.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"
#include "ProgramFixture.h"
#include "QueuedCalls.h"
#include "TryWait.h"

namespace {

const QString IntegerError = QStringLiteral("'%1' n'est pas une valeur entière correcte.");
const QString DateError =
    QStringLiteral("Valeur d'entrée incorrecte. Utiliser Echap pour abandonner les modifications.");

// Pastes the text into the field the way a user does: the field's own
// context menu, its "paste" entry chosen.
bool pasteThroughMenu(QLineEdit *field, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    const QPoint at = field->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QCoreApplication::sendEvent(field, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    // The entry that names the paste shortcut, whatever the language.
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction *paste = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().section(QLatin1Char('\t'), 1) == shortcut)
            paste = action;
    if (!paste || !paste->isEnabled()) {
        menu->close();
        return false;
    }
    // Chosen with the arrow keys and Return. A click would do on an X server,
    // but Qt 6.8's offscreen platform never exposes the menu's window and
    // takes a press on it for one outside, which closes the menu (Qt 6.4's
    // delivers it); the keys go through the menu's own handling on both.
    for (int step = 0; step < menu->actions().size() && menu->activeAction() != paste; ++step)
        QTest::keyClick(menu, Qt::Key_Down);
    if (menu->activeAction() != paste) {
        menu->close();
        return false;
    }
    QTest::keyClick(menu, Qt::Key_Return);
    return !QApplication::activePopupWidget();
}

void clickCalculer()
{
    QTest::mouseClick(Form1->Image9, Qt::LeftButton, {}, Form1->Image9->rect().center());
}

// The two points a computation leaves in a series.
void verifyTwoSlices(const TPieSeries &series, double fat, double lean)
{
    QCOMPARE(series.Count(), 2);
    QCOMPARE(series.Point(0).Label, QStringLiteral("MASSE GRASSE"));
    QCOMPARE(series.Point(0).Value, fat);
    QCOMPARE(series.Point(1).Label, QStringLiteral("MASSE NON GRASSE"));
    QCOMPARE(series.Point(1).Value, lean);
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void pastedSkinfold_data();
    void pastedSkinfold();
    void dateEntry_data();
    void dateEntry();
    void hundredCalculerInARow();
    void longSurname_data();
    void longSurname();
    void linkWithoutMailProgram_data();
    void linkWithoutMailProgram();

private:
    QStringList errors_;
    QStringList questions_;
};

void TestBadInput::initTestCase()
{
    TMaskEdit::BeepHook = [] {};
    static const int AlwaysNo = mrNo;
    QVERIFY(StartProgram(errors_, questions_, AlwaysNo));
}

void TestBadInput::cleanupTestCase()
{
    Application->DestroyObjects();
}

void TestBadInput::init()
{
    // The offscreen platform leaves no window active after a popup menu.
    Form1->activateWindow();
    TRY_VERIFY(Form1->isActiveWindow());
    // No field holds the focus with an unfinished entry from a row before.
    Form1->Button1->setFocus();
    Form1->ComboBox1->SetItemIndex(1);
    Form1->EditNOM->SetText(QStringLiteral("VELMONDE"));
    Form1->EditPRENOM->SetText(QStringLiteral("Rizararu"));
    Form1->EditNAISSANCE->SetText(QStringLiteral("23/04/1982"));
    for (TEdit *edit : {Form1->Edit2, Form1->Edit1, Form1->Edit5})
        edit->SetText(QStringLiteral("8"));
    clickCalculer();
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("24"));
    errors_.clear();
    questions_.clear();
}

// The key filter sees typed characters only: a paste through the field's
// menu puts any text in, up to the two-character limit, and "Calculer" then
// reads it as it stands.
void TestBadInput::pastedSkinfold_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("held");  // what each field holds after the paste
    QTest::addColumn<QString>("total"); // empty: the integer error on `held`
    QTest::addColumn<QString>("fat");
    QTest::addColumn<QString>("lean");
    QTest::newRow("letter after a digit") << "1a" << "1a" << "" << "" << "";
    QTest::newRow("leading blank") << " 5" << " 5" << "" << "" << "";
    QTest::newRow("trailing blank") << "9 " << "9 " << "" << "" << "";
    QTest::newRow("non-ASCII digit") << "٣" << "٣" << "" << "" << "";
    QTest::newRow("empty clipboard, empty field") << "" << "" << "" << "" << "";
    QTest::newRow("minus sign") << "-5" << "-5" << "-15" << "7,8" << "92,2";
    QTest::newRow("plus sign") << "+7" << "+7" << "21" << "17,2" << "82,8";
    QTest::newRow("largest") << "99" << "99" << "297" << "46,7" << "53,3";
    QTest::newRow("third digit cut by the limit") << "123" << "12" << "36" << "25,0" << "75";
}

void TestBadInput::pastedSkinfold()
{
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    QFETCH(QString, total);
    QFETCH(QString, fat);
    QFETCH(QString, lean);
    const QList<TEdit *> skinfolds = {Form1->Edit2, Form1->Edit1, Form1->Edit5};
    for (TEdit *edit : skinfolds) {
        edit->SetText(QString());
        if (pasted.isEmpty()) {
            // The menu's entry is greyed out: nothing to paste.
            QGuiApplication::clipboard()->clear();
            QVERIFY(!pasteThroughMenu(edit, pasted));
        } else {
            QVERIFY(pasteThroughMenu(edit, pasted));
        }
        QCOMPARE(edit->Text(), held);
        QCOMPARE(edit->MaxLength(), 2);
    }
    // The menu closing is no new activation of the window: nothing is computed
    // before "Calculer".
    QVERIFY(RunQueuedCalls(2));
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("24"));

    clickCalculer();
    for (TEdit *edit : skinfolds)
        QCOMPARE(edit->Text(), held);
    QVERIFY(questions_.isEmpty());
    if (total.isEmpty()) {
        // The first field stops the computation before it writes anything.
        QCOMPARE(errors_, QStringList{IntegerError.arg(held)});
        QCOMPARE(Form1->Edit13->Text(), QStringLiteral("24"));
        QCOMPARE(Form1->Edit12->Text(), QStringLiteral("17,2"));
        verifyTwoSlices(*Form1->Series1, 17.2, 82.8);
    } else {
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
        QCOMPARE(Form1->Edit13->Text(), total);
        QCOMPARE(Form1->Edit12->Text(), fat);
        QCOMPARE(Form1->Edit15->Text(), lean);
        const double fatValue = QString(fat).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        const double leanValue = QString(lean).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        verifyTwoSlices(*Form1->Series1, fatValue, leanValue);
        verifyTwoSlices(*QuickReportImage->Series1, fatValue, leanValue);
    }
    // The other fields are untouched either way.
    QCOMPARE(Form1->EditNOM->Text(), QStringLiteral("VELMONDE"));
    QCOMPARE(Form1->EditNAISSANCE->Text(), QStringLiteral("23/04/1982"));
    QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("Féminin"));
}

// A date field is emptied and typed into, then left with a key. An
// unfinished date keeps the focus and what was typed, and says so once; a
// finished one lets the focus go; Escape gives back the date the field had.
void TestBadInput::dateEntry_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leave");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown"); // the field's text once the key is handled

    const int tab = Qt::Key_Tab;
    const int enter = Qt::Key_Return;
    const int escape = Qt::Key_Escape;
    QTest::newRow("birth date, day and month, Tab") << "EditNAISSANCE" << "1204" << tab << true << "12/04/____";
    QTest::newRow("birth date, day and month, Enter") << "EditNAISSANCE" << "1204" << enter << true << "12/04/____";
    QTest::newRow("birth date, three year digits, Tab")
        << "EditNAISSANCE" << "1204198" << tab << true << "12/04/198_";
    QTest::newRow("birth date, nothing, Enter") << "EditNAISSANCE" << "" << enter << true << "__/__/____";
    QTest::newRow("exam date, one digit, Tab") << "EditEXAMEN" << "3" << tab << true << "3_/__/____";
    QTest::newRow("exam date, one digit, Enter") << "EditEXAMEN" << "3" << enter << true << "3_/__/____";
    QTest::newRow("birth date, letters refused, Tab") << "EditNAISSANCE" << "ab" << tab << true << "__/__/____";
    QTest::newRow("birth date, complete, Tab") << "EditNAISSANCE" << "01022003" << tab << false << "01/02/2003";
    QTest::newRow("birth date, complete, Enter") << "EditNAISSANCE" << "01022003" << enter << false << "01/02/2003";
    QTest::newRow("birth date, Escape after typing") << "EditNAISSANCE" << "1204" << escape << false << "23/04/1982";
    QTest::newRow("exam date, Escape after emptying") << "EditEXAMEN" << "" << escape << false << "";
}

void TestBadInput::dateEntry()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, leave);
    QFETCH(bool, refused);
    QFETCH(QString, shown);
    TMaskEdit *edit = field == QLatin1String("EditNAISSANCE") ? Form1->EditNAISSANCE : Form1->EditEXAMEN;
    const QString entry = edit->EditText();
    if (shown.isEmpty())
        shown = entry;

    edit->setFocus(Qt::TabFocusReason);
    QVERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->EditText(), QStringLiteral("__/__/____"));
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key(leave));
    QVERIFY(RunQueuedCalls(2)); // a refused leave reports once the focus change is over

    QCOMPARE(edit->EditText(), shown);
    QVERIFY(questions_.isEmpty());
    if (refused) {
        QCOMPARE(errors_, QStringList{DateError});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
        // Completing the date lets the focus go on.
        errors_.clear();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, QStringLiteral("01022003"));
        QCOMPARE(edit->EditText(), QStringLiteral("01/02/2003"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(RunQueuedCalls(2));
        QVERIFY(errors_.isEmpty());
        QVERIFY(QApplication::focusWidget() != edit);
    } else {
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
        if (leave == Qt::Key_Tab)
            QVERIFY(QApplication::focusWidget() != edit);
        else
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    }
    Form1->EditEXAMEN->SetText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// Each run empties the series and adds two points; the sheet's series
// follows point for point, whatever the number of runs.
void TestBadInput::hundredCalculerInARow()
{
    const auto number = [](const QString &text) {
        return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    };
    for (int i = 0; i < 100; ++i) {
        // Totals from 20 to 119 in the female table: 17,2 up to 42,6.
        Form1->Edit2->SetText(QString::number(i));
        Form1->Edit1->SetText(QStringLiteral("10"));
        Form1->Edit5->SetText(QStringLiteral("10"));
        clickCalculer();
        QCOMPARE(Form1->Edit13->Text(), QString::number(20 + i));
        const double fat = number(Form1->Edit12->Text());
        const double lean = number(Form1->Edit15->Text());
        QVERIFY(fat >= 17.2 && fat <= 42.6);
        QVERIFY(qFuzzyCompare(fat + lean, 100.0));
        verifyTwoSlices(*Form1->Series1, fat, lean);
        verifyTwoSlices(*QuickReportImage->Series1, fat, lean);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after run %1").arg(i + 1)));
    }
    QVERIFY(errors_.isEmpty());
    QCOMPARE(Form1->Edit12->Text(), QStringLiteral("42,6"));
}

// A very long surname stays whole and in capitals, typed or pasted.
void TestBadInput::longSurname_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::newRow("typed") << false;
    QTest::newRow("pasted") << true;
}

void TestBadInput::longSurname()
{
    QFETCH(bool, pasted);
    QString surname;
    const QString pattern = QStringLiteral("dupré-lefèvre de la ");
    while (surname.size() < 200)
        surname += pattern;
    surname.truncate(200);
    QCOMPARE(surname.size(), 200);

    TEdit *edit = Form1->EditNOM;
    edit->SetText(QString());
    edit->setFocus();
    if (pasted) {
        QVERIFY(pasteThroughMenu(edit, surname));
    } else {
        for (const QChar c : surname) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
    QCOMPARE(edit->Text(), surname.toUpper());
    QCOMPARE(edit->Text().size(), 200);
    // A computation does not touch it.
    clickCalculer();
    QCOMPARE(edit->Text(), surname.toUpper());
    QVERIFY(errors_.isEmpty());
}

// The desktop finds nothing to open the address with: the error display
// names the address, and the About box stays open until it is closed.
void TestBadInput::linkWithoutMailProgram_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url");
    QTest::newRow("main window, e-mail") << "Form1.AsUrlLabel2" << "mailto:";
    QTest::newRow("About box, e-mail") << "ProposForm.AsUrlLabel2" << "mailto:";
    QTest::newRow("About box, web site") << "ProposForm.AsUrlLabel3" << "http";
}

void TestBadInput::linkWithoutMailProgram()
{
    QFETCH(QString, link);
    QFETCH(QString, url);
    QList<QUrl> opened;
    const auto previous = TAsUrlLabel::UrlOpener;
    TAsUrlLabel::UrlOpener = [&](const QUrl &address) {
        opened << address;
        return false;
    };
    const auto visibleWindows = [] {
        QStringList shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << w->windowTitle();
        return shown;
    };

    if (link.startsWith(QLatin1String("Form1."))) {
        const QStringList before = visibleWindows();
        QTest::mouseClick(Form1->AsUrlLabel2, Qt::LeftButton, {}, Form1->AsUrlLabel2->rect().center());
        QCOMPARE(visibleWindows(), before);
    } else {
        TAsUrlLabel *label = link.endsWith(QLatin1String("2")) ? ProposForm->AsUrlLabel2 : ProposForm->AsUrlLabel3;
        bool stayedOpen = false;
        QStringList whileOpen;
        QTimer::singleShot(0, ProposForm, [&] {
            if (!QTest::qWaitForWindowExposed(ProposForm)) {
                ProposForm->Close();
                return;
            }
            QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
            stayedOpen = RunQueuedCalls(2);
            stayedOpen = stayedOpen && ProposForm->isVisible();
            whileOpen = visibleWindows();
            ProposForm->Close();
        });
        ProposForm->ShowModal();
        QVERIFY(stayedOpen);
        // The box over the main window, nothing else.
        QCOMPARE(whileOpen.size(), 2);
        QVERIFY(whileOpen.contains(ProposForm->Caption()));
        QVERIFY(whileOpen.contains(Application->Title));
    }
    TAsUrlLabel::UrlOpener = previous;
    QCOMPARE(opened.size(), 1);
    QVERIFY2(opened.first().toString().startsWith(url), qPrintable(opened.first().toString()));
    QCOMPARE(errors_, QStringList{QStringLiteral("Aucun programme n'a pu ouvrir l'adresse « %1 ».")
                                      .arg(opened.first().toString())});
    QVERIFY(questions_.isEmpty());
    QVERIFY(Form1->isVisible());
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestBadInput test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_badinput.moc"
