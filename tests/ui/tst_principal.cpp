// SPDX-License-Identifier: GPL-3.0-or-later
// The main window built as the program builds it, driven through its
// widgets on the offscreen platform.
#include <QtTest>

#include <QAccessible>
#include <QDate>
#include <QClipboard>
#include <QAbstractItemView>
#include <QDialog>
#include <QMenu>
#include <QResource>

#include <memory>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"
#include "ProgramFixture.h"
#include "QueuedCalls.h"
#include "TryWait.h"

// Drives one running main window from slot to slot and compares its fields, charts, questions and
// error messages with expected values. Qt Test runs the private slots in the order they are
// declared here, and they share Form1 and the other forms, so a field keeps what an earlier slot
// left in it. The slots that read the state of the start-up therefore come first, ahead of
// nouveau(), which empties the patient's fields; later ones set the fields they depend on.
// Messages and questions arrive in the two lists handed to StartProgram, and init() empties those
// before each slot and each data row.
class TestPrincipal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    // Has to stay ahead of the slots that write fields: it reads the results of the first
    // activation, which nothing brings back later.
    void startupSample();
    void creationHandler();
    void nouveau();
    void nouveauThenCalculer();
    void quitQuestion_data();
    void quitQuestion();
    void modalBoxDoesNotRecompute();
    void popupsDoNotRecompute();
    void emptySkinfoldShowsErrorAndKeepsFields();
    void firstFocusAndTabOrder();
    void skinfoldDigitFilter_data();
    void skinfoldDigitFilter();
    void surnameInCapitals();
    void rightClick_data();
    void rightClick();
    void pictureRunsCommandCaptionDoesNot();
    void holdingCalculerWritesNothing_data();
    void holdingCalculerWritesNothing();
    void chartTitleFromCreation();
    void editMenuInFrench();
    void accessibleNames();
    void fieldFaces_data();
    void fieldFaces();
    void titleInsideItsBox_data();
    void titleInsideItsBox();
    void drawnLabelsFoundByName();

private:
    // Kept out of the private slots, because Qt Test would run it as a test of its own.
    void markForRecompute();

    QStringList errors_;
    QStringList questions_;
    // What the quit question gets as its answer. It must be set before the event that asks, and
    // rests at mrNo so that a right click in another test does not end the program.
    int answer_ = mrNo;
};

// A failure here stops the run before the first test, so the other slots can use Form1 without
// testing it for null.
void TestPrincipal::initTestCase()
{
    QVERIFY(StartProgram(errors_, questions_, answer_));
}

// Runs while the TApplication in main() still exists; Qt widgets must not outlive their
// application object.
void TestPrincipal::cleanupTestCase()
{
    Application->DestroyObjects();
}

// Called before each data row too. Without the clearing, the second row of quitQuestion() would
// find two questions in a list it compares with exactly one, and a mrYes left by its last row
// would answer the next test's question.
void TestPrincipal::init()
{
    errors_.clear();
    questions_.clear();
    answer_ = mrNo;
}

// The first activation computed the sample, under whatever locale the test
// runs (ctest runs it under LANG=C).
void TestPrincipal::startupSample()
{
    // The sample's skinfolds 6, 10 and 8 add up to the 24 in Edit13; the two shares, 17,2 and
    // 82,8, add up to 100. The fields use a decimal comma whatever the locale.
    QCOMPARE(Form1->Edit2->Text(), QStringLiteral("6"));
    QCOMPARE(Form1->Edit1->Text(), QStringLiteral("10"));
    QCOMPARE(Form1->Edit5->Text(), QStringLiteral("8"));
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("24"));
    QCOMPARE(Form1->Edit12->Text(), QStringLiteral("17,2"));
    QCOMPARE(Form1->Edit15->Text(), QStringLiteral("82,8"));
    QCOMPARE(Form1->Series1->Count(), 2);
    // The chart's points carry the same one-decimal shares as the fields, as numbers rather than
    // text.
    QCOMPARE(Form1->Series1->Point(0).Value, 17.2);
    QCOMPARE(Form1->Series1->Point(1).Value, 82.8);
    QVERIFY(errors_.isEmpty());
    QVERIFY(!ProposForm->isVisible());
    // The first activation gave the focus to the first tab stop, off the
    // visible area.
    QCOMPARE(Form1->focusWidget(), static_cast<QWidget *>(Form1->Button1));
}

void TestPrincipal::creationHandler()
{
    QCOMPARE(Form1->BorderStyle(), bsNone);
    QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("Féminin"));
    QCOMPARE(Form1->EditEXAMEN->Text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(Form1->EditNOM->Text(), QStringLiteral("VELMONDE"));
    QCOMPARE(Form1->EditPRENOM->Text(), QStringLiteral("Rizararu"));
    QCOMPARE(Form1->EditNAISSANCE->Text(), QStringLiteral("23/04/1982"));
}

// Two fields are expected to survive the command: the examination date and Edit15, which keeps the
// share of the previous computation. Their texts are taken first and compared at the end.
void TestPrincipal::nouveau()
{
    const QString exam = Form1->EditEXAMEN->Text();
    const QString lean = Form1->Edit15->Text();
    Form1->Image3Click(nullptr);
    QCOMPARE(Form1->EditNOM->Text(), QString());
    QCOMPARE(Form1->EditPRENOM->Text(), QString());
    QCOMPARE(Form1->EditNAISSANCE->Text(), QStringLiteral("00/00/0000"));
    QCOMPARE(Form1->Edit2->Text(), QStringLiteral("00"));
    QCOMPARE(Form1->Edit1->Text(), QStringLiteral("00"));
    QCOMPARE(Form1->Edit5->Text(), QStringLiteral("00"));
    QCOMPARE(Form1->Edit9->Text(), QStringLiteral(" , ")); // the empty mask's text
    QCOMPARE(Form1->Edit12->Text(), QString());
    QCOMPARE(Form1->ComboBox1->Text(), QStringLiteral("Masculin"));
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("00"));
    QCOMPARE(Form1->Series1->Count(), 0);
    // The printed sheet has a series of its own, which must be emptied along with the window's.
    QCOMPARE(QuickReportImage->Series1->Count(), 0);
    QCOMPARE(Form1->EditEXAMEN->Text(), exam);
    QCOMPARE(Form1->Edit15->Text(), lean);
    // Waited for rather than compared at once, since the focus may only arrive once events have
    // been processed.
    TRY_VERIFY(Form1->EditNOM->hasFocus());
}

// The "00" left by the first handler counts as a valid zero, so the computation goes through: the
// total becomes "0" without the leading zero, and the shares are 2,8 and 97,2. Edit15, which the
// first handler leaves alone, is overwritten here.
void TestPrincipal::nouveauThenCalculer()
{
    Form1->Image3Click(nullptr);
    Form1->Image9Click(nullptr);
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("0"));
    QCOMPARE(Form1->Edit12->Text(), QStringLiteral("2,8"));
    QCOMPARE(Form1->Edit15->Text(), QStringLiteral("97,2"));
    // The computation fills the sheet's chart as well; its second point is the 97.2 shown in
    // Edit15.
    QCOMPARE(QuickReportImage->Series1->Count(), 2);
    QCOMPARE(QuickReportImage->Series1->Point(1).Value, 97.2);
}

void TestPrincipal::quitQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("terminates");
    QTest::newRow("Non") << int(mrNo) << false;
    // A box closed without a choice gives mrCancel, which must count as a refusal.
    QTest::newRow("closed") << int(mrCancel) << false;
    // Last on purpose of the order: nothing here sets Terminated() back to false, which the two
    // rows above expect.
    QTest::newRow("Oui") << int(mrYes) << true;
}

void TestPrincipal::quitQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, terminates);
    answer_ = answer;
    const QString total = Form1->Edit13->Text();
    // A right click on the window's surface asks the question.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 460), Form1->mapToGlobal(QPoint(5, 460)));
    // sendEvent() delivers the event directly and returns when its handling is over, so the
    // question has been asked and answered by the next line.
    QCoreApplication::sendEvent(Form1, &event);
    QCOMPARE(questions_, QStringList{QStringLiteral("Voulez-vous vraiment quitter le programme ?           ")});
    // The sentence has 43 characters and the blanks after it 11, 54 in all; the length check
    // guards the trailing blanks.
    QCOMPARE(questions_.first().size(), 54);
    QCOMPARE(Application->Terminated(), terminates);
    // Asking the question must not start a computation, which would rewrite the total.
    QCOMPARE(Form1->Edit13->Text(), total);
}

// A run of the computation would overwrite the marker left in Edit13.
void TestPrincipal::markForRecompute()
{
    // The three skinfolds have to be valid numbers: with an empty one the computation would stop
    // at the error and leave Edit13 alone, and the marker would survive for the wrong reason. With
    // these, a run would put 27 in its place.
    Form1->Edit2->SetText(QStringLiteral("9"));
    Form1->Edit1->SetText(QStringLiteral("9"));
    Form1->Edit5->SetText(QStringLiteral("9"));
    Form1->Edit13->SetText(QStringLiteral("marque"));
}

// Takes the focus away to a modal box and back, then looks whether the marker is still there. The
// box lives in an inner block, so it is gone before the main window is activated again.
void TestPrincipal::modalBoxDoesNotRecompute()
{
    markForRecompute();
    {
        QDialog box(Form1);
        box.setModal(true);
        box.show();
        box.activateWindow();
        // The focus must really have reached the box, or the return to the main window would be no
        // activation and the test would prove nothing.
        TRY_COMPARE(QGuiApplication::focusWindow(), box.windowHandle());
    }
    Form1->activateWindow();
    TRY_COMPARE(QGuiApplication::focusWindow(), Form1->windowHandle());
    // An activation's computation is queued by the focus change.
    QVERIFY(RunQueuedCalls(2));
    // Meaningful only after the queued calls have run; checked earlier, the marker would still be
    // there even if a computation were waiting.
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("marque"));
}

// The sex selector's drop-down and a field's edit menu are pop-ups of the
// main window: closing them does not activate it anew.
void TestPrincipal::popupsDoNotRecompute()
{
    markForRecompute();
    Form1->ComboBox1->showPopup();
    TRY_VERIFY(QApplication::activePopupWidget());
    TRY_VERIFY(QGuiApplication::focusWindow() != Form1->windowHandle());
    // Its two items, 13 pixels high each.
    QAbstractItemView *list = Form1->ComboBox1->view();
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), 13);
    // Dropped below the box from its bottom edge, leaving the box's face and
    // the examination date above it in view.
    const int boxBottom = Form1->ComboBox1->mapToGlobal(Form1->ComboBox1->rect().bottomLeft()).y();
    // bottomLeft() is the last pixel row inside the box, so a list starting on that very row
    // covers only its bottom edge.
    QVERIFY2(list->window()->geometry().top() >= boxBottom,
             qPrintable(QStringLiteral("list at %1, box ends at %2").arg(list->window()->geometry().top()).arg(boxBottom)));
    Form1->ComboBox1->hidePopup();
    TRY_COMPARE(QGuiApplication::focusWindow(), Form1->windowHandle());

    // Second pop-up, same requirement: the field opens its edit menu, and closing it must hand the
    // focus back without a computation.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), Form1->EditPRENOM->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(Form1->EditPRENOM, &menu);
    TRY_VERIFY(QApplication::activePopupWidget());
    QApplication::activePopupWidget()->close();
    TRY_COMPARE(QGuiApplication::focusWindow(), Form1->windowHandle());
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("marque"));
    // Leaves the main window active for the tests that follow, which set the focus and type.
    Form1->activateWindow();
    TRY_VERIFY(Form1->isActiveWindow());
}

// Edit13 holds 24 beforehand, so finding it unchanged shows that the conversion of the empty
// skinfold fails before the total is written.
void TestPrincipal::emptySkinfoldShowsErrorAndKeepsFields()
{
    Form1->Edit2->SetText(QStringLiteral("6"));
    Form1->Edit1->SetText(QString());
    Form1->Edit5->SetText(QStringLiteral("8"));
    Form1->Edit13->SetText(QStringLiteral("24"));
    // Unlike the direct calls of this handler in other tests, this one is meant to end in an
    // error, which must come out as a message in errors_.
    Dispatch([] { Form1->Image9Click(Form1->Image9); });
    QCOMPARE(errors_, QStringList{QStringLiteral("'' n'est pas une valeur entière correcte.")});
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("24"));
}

// The first activation put the focus on the off-window Button1; three Tabs
// bring the caret into EditNOM.
void TestPrincipal::firstFocusAndTabOrder()
{
    Form1->Button1->setFocus();
    // The whole cycle: thirteen Tabs from Button1 end on Button1 again, so a widget added to or
    // lost from the tab order shows up as a mismatch.
    const QList<QWidget *> expected = {Form1->Edit9, Form1->Edit15, Form1->EditNOM, Form1->EditPRENOM,
                                       Form1->EditNAISSANCE, Form1->EditEXAMEN, Form1->ComboBox1,
                                       Form1->Edit2, Form1->Edit1, Form1->Edit5, Form1->Edit13,
                                       Form1->Edit12, Form1->Button1};
    for (QWidget *next : expected) {
        // The key goes to whichever widget has the focus at that moment, as a real key press
        // would, so each step starts from the result of the last.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form1->Edit12));
    QCOMPARE(Form1->Chart1->focusPolicy(), Qt::NoFocus);
}

void TestPrincipal::skinfoldDigitFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // The 1 stays, the letter and the comma are refused, the 5 is added: "15".
    QTest::newRow("letters and comma dropped") << "1a,5" << "15";
    QTest::newRow("third digit refused") << "123" << "12";
    QTest::newRow("minus, point and blank dropped") << "-4. 2" << "42";
}

void TestPrincipal::skinfoldDigitFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    for (TEdit *edit : {Form1->Edit2, Form1->Edit1, Form1->Edit5}) {
        edit->SetText(QString());
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->Text(), text);
        // Backspace passes the filter; Ctrl+V pastes nothing.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->Text(), text.left(text.size() - 1));
        // After the Backspace the field is one digit long, so there is room for the 7 and it is a
        // digit the filter accepts. If the text stays as it is, the paste itself was refused, not
        // the length or the character.
        QGuiApplication::clipboard()->setText(QStringLiteral("7"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->Text(), text.left(text.size() - 1));
    }
}

void TestPrincipal::surnameInCapitals()
{
    Form1->EditNOM->SetText(QString());
    Form1->EditNOM->setFocus();
    QTest::keyClicks(Form1->EditNOM, QStringLiteral("dupr"));
    // The accented letter is sent as an event carrying its own text, to check that capitals are
    // made of it too and not only of plain letters: é has to become É.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QCoreApplication::sendEvent(Form1->EditNOM, &accented);
    QCOMPARE(Form1->EditNOM->Text(), QStringLiteral("DUPRÉ"));
}

void TestPrincipal::rightClick_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("asks");
    QTest::newRow("background") << "background" << true;
    QTest::newRow("label") << "Label28" << true;
    QTest::newRow("picture") << "Image9" << true;
    QTest::newRow("chart") << "Chart1" << true;
    QTest::newRow("sex selector") << "ComboBox1" << true;
    QTest::newRow("edit field") << "Edit2" << false;
}

// The event is sent to the element itself, not found by position. Qt passes a context menu event
// that a widget ignores on to its parent, which is how a click on a label or a picture can reach
// the window's question.
void TestPrincipal::rightClick()
{
    QFETCH(QString, element);
    QFETCH(bool, asks);
    QWidget *target = Form1;
    QPoint at(300, 60);
    if (element != QLatin1String("background")) {
        target = Form1->findChild<QWidget *>(element);
        if (!target) {
            // For elements that findChild() does not find under their name, the form's own
            // pointers are used.
            const QHash<QString, QWidget *> elements = {
                {"Label28", Form1->Label28}, {"Image9", Form1->Image9}, {"Chart1", Form1->Chart1},
                {"ComboBox1", Form1->ComboBox1}, {"Edit2", Form1->Edit2}};
            target = elements.value(element);
        }
        QVERIFY(target);
        at = target->rect().center();
    }
    answer_ = mrNo;
    // What a right click produces once the press has gone through.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &event);
    if (asks) {
        QCOMPARE(questions_.size(), 1);
    } else {
        QVERIFY(questions_.isEmpty());
        // The field opened its own edit menu instead; close it.
        TRY_VERIFY(QApplication::activePopupWidget());
        // An open menu would otherwise stay in front and disturb the tests after this one.
        QApplication::activePopupWidget()->close();
    }
}

// Edit13 is emptied first: still empty after the click on the caption, no computation ran; 27
// after the click on the picture, one did (9 + 9 + 9).
void TestPrincipal::pictureRunsCommandCaptionDoesNot()
{
    Form1->Edit2->SetText(QStringLiteral("9"));
    Form1->Edit1->SetText(QStringLiteral("9"));
    Form1->Edit5->SetText(QStringLiteral("9"));
    Form1->ComboBox1->SetItemIndex(0);
    Form1->Edit13->SetText(QString());
    QTest::mouseClick(Form1->Label28, Qt::LeftButton, {}, Form1->Label28->rect().center());
    QCOMPARE(Form1->Edit13->Text(), QString());
    QTest::mouseClick(Form1->Image9, Qt::LeftButton, {}, QPoint(24, 12));
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("27"));
    QCOMPARE(Form1->Edit12->Text(), QStringLiteral("13,0"));
    // The two shares are written differently: the fat share keeps its zero decimal, "13,0", while
    // 100 - 13 is shown as plain "87".
    QCOMPARE(Form1->Edit15->Text(), QStringLiteral("87"));
}

void TestPrincipal::holdingCalculerWritesNothing_data()
{
    QTest::addColumn<QString>("subscapular");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("skinfolds") << "10" << "24" << QStringList();
    // With the skinfold missing, the click ends in the error and the total stays as empty as the
    // test made it.
    QTest::newRow("a skinfold missing") << "" << "" << QStringList{QStringLiteral("'' n'est pas une valeur entière correcte.")};
}

// Held down, "Calculer" draws the chart ahead of the click: it writes no
// field, changes no point and shows no error; let go elsewhere, it does
// nothing. The click itself computes as ever.
void TestPrincipal::holdingCalculerWritesNothing()
{
    QFETCH(QString, subscapular);
    QFETCH(QString, total);
    QFETCH(QStringList, errors);
    Form1->Edit2->SetText(QStringLiteral("6"));
    Form1->Edit1->SetText(subscapular);
    Form1->Edit5->SetText(QStringLiteral("8"));
    Form1->ComboBox1->SetItemIndex(1);
    Form1->Edit13->SetText(QString());
    Form1->Edit12->SetText(QString());
    // Fields and series are emptied before the press, so that anything written while the button is
    // held would be seen.
    Form1->Series1->Clear();
    QTest::mousePress(Form1->Image9, Qt::LeftButton, {}, QPoint(24, 12));
    QTest::mouseRelease(Form1->Image9, Qt::LeftButton, {}, QPoint(200, 12));
    QCOMPARE(Form1->Edit13->Text(), QString());
    QCOMPARE(Form1->Edit12->Text(), QString());
    QCOMPARE(Form1->Series1->Count(), 0);
    // Holds for the row with the missing skinfold too: the press alone must stay silent, and the
    // message comes only with the click below.
    QVERIFY(errors_.isEmpty());

    QTest::mouseClick(Form1->Image9, Qt::LeftButton, {}, QPoint(24, 12));
    QCOMPARE(Form1->Edit13->Text(), total);
    QCOMPARE(errors_, errors);
}

// The title is set once from the sample's name. Neither a new surname nor the command that empties
// the fields may change it.
void TestPrincipal::chartTitleFromCreation()
{
    QCOMPARE(Form1->Chart1->TitleText().value(0), QStringLiteral("VELMONDE Rizararu"));
    Form1->EditNOM->SetText(QStringLiteral("AUTRE"));
    Form1->Image3Click(nullptr);
    QCOMPARE(Form1->Chart1->TitleText().value(0), QStringLiteral("VELMONDE Rizararu"));
}

void TestPrincipal::editMenuInFrench()
{
    // createStandardContextMenu() leaves the menu to its caller, hence the owning pointer.
    std::unique_ptr<QMenu> menu(Form1->EditPRENOM->createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    QVERIFY2(texts.contains(QStringLiteral("Co&ller")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Tout sélectionner")));
}

// What a screen reader reads: each field by its caption and its unit (the sex
// box by its label, tst_accessibility), each picture button by its command,
// the chart by its title with its two shares described.
void TestPrincipal::accessibleNames()
{
    const QList<QPair<QWidget *, QString>> named = {
        {Form1->EditNOM, "Nom"}, {Form1->EditNAISSANCE, "Date de naissance"},
        {Form1->Edit2, "Pli tricipital, en millimètres"},
        {Form1->Edit13, "Total des plis, en millimètres"}, {Form1->Edit12, "Masse grasse, en pour cent"}, {Form1->Image3, "Nouveau"}, {Form1->Image9, "Calculer"},
        {Form1->Image11, "Imprimer"}, {Form1->Image7, "A propos"}, {Form1->Image8, "Quitter"}};
    for (const auto &[widget, name] : named) {
        // Qt keeps the interface it returns, so it is not deleted here; a null one would mean the
        // widget is invisible to a screen reader.
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(element);
        QCOMPARE(element->text(QAccessible::Name), name);
    }

    // Earlier tests changed the skinfolds and the sex, so the sample's values are set again before
    // the shares 17,2 and 82,8 can be expected.
    Form1->Edit2->SetText(QStringLiteral("6"));
    Form1->Edit1->SetText(QStringLiteral("10"));
    Form1->Edit5->SetText(QStringLiteral("8"));
    Form1->ComboBox1->SetItemIndex(1);
    Form1->Image9Click(nullptr);
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(Form1->Chart1);
    QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("VELMONDE Rizararu"));
    QCOMPARE(chart->text(QAccessible::Description), QStringLiteral("MASSE GRASSE 17,2 %, MASSE NON GRASSE 82,8 %"));
}


void TestPrincipal::fieldFaces_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QColor>("face");
    QTest::newRow("surname, pale yellow") << "EditNOM" << QColor(255, 255, 155);
    QTest::newRow("skinfold, white") << "Edit2" << QColor(Qt::white);
    QTest::newRow("sex box, the window colour") << "ComboBox1" << QColor(Qt::white);
    QTest::newRow("total, pale yellow") << "Edit13" << QColor(255, 255, 155);
}

// The face of each field, sampled right of its text and left of the sex
// box's arrow button: one plain colour, no gradient.
void TestPrincipal::fieldFaces()
{
    QFETCH(QString, field);
    QFETCH(QColor, face);
    const QHash<QString, QWidget *> fields = {{"EditNOM", Form1->EditNOM},
                                              {"Edit2", Form1->Edit2},
                                              {"ComboBox1", Form1->ComboBox1},
                                              {"Edit13", Form1->Edit13}};
    QWidget *widget = fields.value(field);
    QVERIFY(widget);
    const QImage shot = widget->grab().toImage();
    // Three heights in one column: a gradient from top to bottom could not give the same colour in
    // all of them.
    for (const int y : {5, 10, 15})
        QCOMPARE(shot.pixelColor(80, y), face);
}

void TestPrincipal::titleInsideItsBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "Form1";
    QTest::newRow("About box") << "ProposForm";
}

// The whole title, the tail of its Q and its shadow included, lies inside
// its designed box: drawn into a box taller by half, it puts nothing below
// the designed height.
void TestPrincipal::titleInsideItsBox()
{
    QFETCH(QString, window);
    TLabel3D *title = window == QLatin1String("Form1") ? Form1->Label3D4 : ProposForm->Label3D4;
    const QSize designed = title->size();
    // Half as much height again gives room for ink that the designed box would cut off. A box 20
    // high becomes 30, and ink is then allowed down to row 19.
    title->resize(designed.width(), designed.height() * 3 / 2);
    // Filled with transparency, so that a pixel with any alpha is one the title drew.
    QImage drawn(title->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    title->render(&drawn, QPoint(), QRegion(), {}); // the caption alone, no background
    // Restored before the checks, because a failing QVERIFY2 returns at once and would leave the
    // title enlarged for later tests.
    title->resize(designed);

    // Rows are scanned from the top, so the last one stored is the lowest; -1 remains if nothing
    // was drawn, which would otherwise pass as lying inside the box.
    int lowestInk = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) != 0)
                lowestInk = y;
    QVERIFY2(lowestInk >= 0, "nothing drawn");
    QVERIFY2(lowestInk < designed.height(),
             qPrintable(QStringLiteral("ink down to row %1 in a box %2 high").arg(lowestInk).arg(designed.height())));
}

// Each fixed label shows the picture the build drew of it, found by its
// name, which looks as its caption drawn over the window does: a label
// inserted before them in painting order takes no other's picture.
void TestPrincipal::drawnLabelsFoundByName()
{
    auto *inserted = new TLabel(Form1);
    // Runs on every way out, a failed check included. The extra label is deleted first and the
    // pictures are assigned after it, so that Form1 is left with its own labels alone.
    const auto removed = qScopeGuard([inserted] {
        delete inserted;
        Form1->ShowDrawnLabels();
    });
    inserted->setObjectName(QStringLiteral("LabelInserted"));
    inserted->SetBounds(30, 440, 40, 20);
    inserted->SetCaption(QStringLiteral("Inséré"));
    // Puts the new label at the bottom of the painting order, ahead of the others in
    // DrawnLabels(). Were pictures handed out by position, each label after it would now get its
    // neighbour's.
    inserted->stackUnder(Form1->Label21);
    inserted->show();
    const QList<TLabel *> labels = Form1->DrawnLabels();
    QCOMPARE(labels.indexOf(inserted), 0);
    // Guards the loop below, which would pass without checking anything if the list held only the
    // inserted label.
    QVERIFY(labels.size() > 20);
    // Assigns the pictures anew with the extra label in place; without this the labels would still
    // show those assigned before it existed.
    Form1->ShowDrawnLabels();
    for (TLabel *label : labels) {
        // The build drew no picture for this one, so there is nothing to compare.
        if (label == inserted)
            continue;
        QVERIFY2(QResource(TForm1::DrawnCaptionPicture(*label) + QLatin1String(".pixels")).isValid(),
                 qPrintable(label->objectName() + QLatin1String(" has no picture")));
        // Taken from the window rather than from the label, so that both images include what lies
        // behind the caption.
        const QImage shown = Form1->grab(label->geometry()).toImage();
        label->SetCaptionPicture(QString());
        const QImage drawn = Form1->grab(label->geometry()).toImage();
        // The picture goes back before the comparison, which leaves the function if it fails.
        label->SetCaptionPicture(TForm1::DrawnCaptionPicture(*label));
        QVERIFY2(shown == drawn, qPrintable(label->objectName() + QLatin1String(" shows another picture")));
    }
}

int main(int argc, char **argv)
{
    // Built before the test object and destroyed after it, since the forms need an application.
    // The tests run under the program's own class, so none of Qt Test's main macros is used.
    TApplication app(argc, argv);
    TestPrincipal test;
    // Returns the number of failed tests, so the exit code is zero only when none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_principal.moc"
