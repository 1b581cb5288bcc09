// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology reads of the program's windows, through the
// same interfaces the AT-SPI bridge asks, on the offscreen platform.
#include <QtTest>

#include <QAccessible>
#include <QDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTimer>

#include "Announcer.h"
#include "BuildSettings.h"
#include "ProgramFixture.h"
#include "QueuedCalls.h"
#include "TryWait.h"

namespace {

// Qt keeps one interface per object and owns it, so callers use the pointer and never delete it.
QAccessibleInterface *of(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The objects a window shows to assistive technology, in its order.
QList<QObject *> presentedBy(QWidget *window)
{
    QList<QObject *> objects;
    QAccessibleInterface *form = of(window);
    // Walks the interface's children, not the widget's: an element can be a child widget of the
    // form and still be missing from this list. The order is the one a reader meets.
    for (int i = 0; i < form->childCount(); ++i)
        objects << form->child(i)->object();
    return objects;
}

// Looks for one relation from one interface to another. The kind says what the other object is to
// the first: a caption reports its field as Labelled, and a field reports its caption as Label.
// Ends are matched by object, so the test does not depend on interface pointers.
bool related(QAccessibleInterface *from, QAccessibleInterface *to, QAccessible::Relation relation)
{
    for (const auto &[other, kind] : from->relations(relation))
        if (other->object() == to->object() && kind == relation)
            return true;
    return false;
}

// Lets data rows name elements as plain text. A name absent from the map gives a null pointer, so
// a new row needs its entry here first.
QWidget *elementNamed(const QString &name)
{
    const QMap<QString, QWidget *> elements = {
        {"Image3", Form1->Image3},       {"Image9", Form1->Image9},   {"Image11", Form1->Image11},
        {"Image7", Form1->Image7},       {"Image8", Form1->Image8},   {"Image5", Form1->Image5},
        {"Image6", Form1->Image6},       {"Label21", Form1->Label21}, {"Label7", Form1->Label7},
        {"Label1", Form1->Label1},       {"Label16", Form1->Label16}, {"Label28", Form1->Label28},
        {"Label18", Form1->Label18},     {"AsUrlLabel2", Form1->AsUrlLabel2}, {"Chart1", Form1->Chart1},
        {"EditNOM", Form1->EditNOM},     {"Edit13", Form1->Edit13},   {"Button1", Form1->Button1},
        {"Edit9", Form1->Edit9},         {"Edit15", Form1->Edit15},   {"Label2", Form1->Label2},
        {"Label6", Form1->Label6},       {"ComboBox1", Form1->ComboBox1}, {"Label10", Form1->Label10},
        {"Label11", Form1->Label11},     {"Edit12", Form1->Edit12},
        {"EditNAISSANCE", Form1->EditNAISSANCE}};
    return elements.value(name);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void presented_data();
    void presented();
    void leftOut_data();
    void leftOut();
    void labelsNameTheirFields_data();
    void labelsNameTheirFields();
    void fieldsReadWhole_data();
    void fieldsReadWhole();
    void sexBoxReadsItsItem();
    void pressAction_data();
    void pressAction();
    void announcements_data();
    void announcements();
    void pressUnderModalBoxDoesNothing();
    void resultsAreReadOnly();
    void aboutBox();
    void fadingLineReadsItsLine();
    void keysInTheStatusLine();
    void helpLeavesTheDescriptionOnReturn();
    void boxTextSaidWithItsButtons();
    void boxButtonsGiveTheirMnemonicOnly_data();
    void boxButtonsGiveTheirMnemonicOnly();
    void qtLineEditReadWhole();

private:
    // Handed over once in initTestCase, yet filled while later tests run: the program keeps
    // writing to these very objects, so they are cleared between rows and must live as long as the
    // forms.
    QStringList errors_;
    QStringList questions_;
    // The reply given to the program's questions. With mrNo, "Quitter" asks and the program goes
    // on, which the later tests need.
    int answer_ = mrNo;
};

void TestAccessibility::initTestCase()
{
    // A failure here makes QtTest skip all the other tests, so none of them runs against missing
    // forms.
    QVERIFY(StartProgram(errors_, questions_, answer_));
}

void TestAccessibility::cleanupTestCase()
{
    // Done here, while the application object in main still exists, since widgets must not outlive
    // it.
    Application->DestroyObjects();
}

// Runs before each data row, not just each test. It resets the recorded messages and the reply but
// leaves the forms as they are.
void TestAccessibility::init()
{
    errors_.clear();
    questions_.clear();
    answer_ = mrNo;
}

void TestAccessibility::presented_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    const QString email = QStringLiteral(QUOBELIN_AUTHOR_EMAIL);
    QTest::newRow("picture button") << "Image3" << int(QAccessible::Button) << "Nouveau" << "Raccourci : Ctrl+N";
    QTest::newRow("another picture button") << "Image8" << int(QAccessible::Button) << "Quitter"
                                            << "Raccourci : Ctrl+Q";
    // Ctrl+S has no picture of its own: it is read with printing's key.
    QTest::newRow("print button, with the PDF key") << "Image11" << int(QAccessible::Button) << "Imprimer"
                                                     << "Raccourci : Ctrl+P ; en PDF : Ctrl+S";
    QTest::newRow("window title") << "Label21" << int(QAccessible::StaticText) << "Calcul de la masse grasse"
                                  << "";
    QTest::newRow("field caption") << "Label7" << int(QAccessible::StaticText) << "Pli tricipital" << "";
    QTest::newRow("author's line") << "Label1" << int(QAccessible::StaticText)
                                   << "Logiciel développé par le Docteur Vardosse" << "";
    QTest::newRow("link") << "AsUrlLabel2" << int(QAccessible::Link) << email << "mailto:" + email;
    QTest::newRow("chart") << "Chart1" << int(QAccessible::Chart) << "VELMONDE Rizararu"
                           << "MASSE GRASSE 17,2 %, MASSE NON GRASSE 82,8 %";
    QTest::newRow("entry field") << "EditNOM" << int(QAccessible::EditableText) << "Nom" << "";
    // The helpers off the window that the focus passes on its way to the
    // surname say what they are: a reader that found nothing there would
    // name the last element it read as the one with the focus.
    QTest::newRow("off-window button") << "Button1" << int(QAccessible::Button)
                                       << "Bouton hors de la fenêtre, sans effet" << "";
    QTest::newRow("off-window masked field") << "Edit9" << int(QAccessible::EditableText)
                                             << "Champ hors de la fenêtre" << "";
    QTest::newRow("off-window lean field") << "Edit15" << int(QAccessible::EditableText)
                                           << "Masse non grasse, en pour cent, champ hors de la fenêtre" << "";
}

void TestAccessibility::presented()
{
    QFETCH(QString, element);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    // 6 + 10 + 8 = 24 mm of skinfolds, which with the second item (Féminin) gives 17,2 % of fat
    // and 100 - 17,2 = 82,8 % of lean mass: the figures in the chart's row.
    Form1->Edit2->SetText(QStringLiteral("6"));
    Form1->Edit1->SetText(QStringLiteral("10"));
    Form1->Edit5->SetText(QStringLiteral("8"));
    Form1->ComboBox1->SetItemIndex(1);
    // Calls the click handler directly, so the results are in place when it returns and no wait is
    // needed before reading the chart.
    Form1->Image9Click(nullptr);

    QWidget *widget = elementNamed(element);
    // Being a valid interface is not enough: the element must also be among the window's children,
    // or a reader walking the window would miss it.
    QVERIFY(presentedBy(Form1).contains(widget));
    QAccessibleInterface *reads = of(widget);
    QVERIFY(reads->isValid());
    QCOMPARE(int(reads->role()), role);
    QCOMPARE(reads->text(QAccessible::Name), name);
    QCOMPARE(reads->text(QAccessible::Description), description);
}

// Decoration, a blank label and the captions the picture buttons read
// themselves.
void TestAccessibility::leftOut_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("background picture") << "Image5";
    QTest::newRow("logo") << "Image6";
    QTest::newRow("blank label") << "Label16";
    QTest::newRow("caption of Calculer") << "Label28";
    QTest::newRow("caption of Nouveau") << "Label18";
}

void TestAccessibility::leftOut()
{
    QFETCH(QString, element);
    QWidget *widget = elementNamed(element);
    // Without this check a misspelt name would pass the next line, as a null pointer is not in the
    // list either.
    QVERIFY(widget);
    QVERIFY(!presentedBy(Form1).contains(widget));
    // No event about it reaches a client: an event needs a valid interface.
    QVERIFY(!of(widget)->isValid());
}

void TestAccessibility::labelsNameTheirFields_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::newRow("surname") << "Label2" << "EditNOM";
    QTest::newRow("sex selector") << "Label6" << "ComboBox1";
    QTest::newRow("read-only total") << "Label10" << "Edit13";
    QTest::newRow("read-only percentage") << "Label11" << "Edit12";
}

void TestAccessibility::labelsNameTheirFields()
{
    QFETCH(QString, label);
    QFETCH(QString, field);
    QAccessibleInterface *caption = of(elementNamed(label));
    QAccessibleInterface *entry = of(elementNamed(field));
    QVERIFY(related(caption, entry, QAccessible::Labelled));
    // An edit field's name says its caption (and its unit), so it names no
    // label: a reader would read the label alone instead. The sex box has no
    // name of its own: its label names it.
    if (entry->role() == QAccessible::ComboBox)
        QVERIFY(related(entry, caption, QAccessible::Label));
    else
        QVERIFY(entry->text(QAccessible::Name).startsWith(caption->text(QAccessible::Name)));
    QCOMPARE(related(entry, caption, QAccessible::Label), entry->role() == QAccessible::ComboBox);
}

// Each kind of field reads its whole text as one run of attributes, and
// each character where it is drawn, left to right inside the field.
void TestAccessibility::fieldsReadWhole_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "EditNOM" << "VELMONDE";
    QTest::newRow("masked") << "EditNAISSANCE" << "23/04/1982";
    QTest::newRow("read-only") << "Edit12" << "17,2";
}

void TestAccessibility::fieldsReadWhole()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QWidget *widget = elementNamed(field);
    // The cast is unchecked, so rows may name edit fields only. SetText also fills the read-only
    // field: the restriction concerns the user and the client, not the program.
    static_cast<TCustomEdit *>(widget)->SetText(text);
    QAccessibleTextInterface *reads = of(widget)->textInterface();
    QVERIFY(reads);
    QCOMPARE(reads->text(0, reads->characterCount()), text);
    // Character rectangles are in screen coordinates, so the field's own place is converted to
    // them before comparing.
    const QRect place(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    int left = place.left();
    for (int offset = 0; offset < text.size(); ++offset) {
        // Values that a correct answer never contains, so an interface that leaves its outputs
        // untouched fails the next checks.
        int start = -2, end = -2;
        reads->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, int(text.size()));
        const QRect character = reads->characterRect(offset);
        // The centre is tested rather than the whole rectangle, so a glyph may overhang the edge a
        // little.
        QVERIFY2(!character.isEmpty() && place.contains(character.center()), qPrintable(QString::number(offset)));
        // Starts from the field's left edge and then from the previous character, so the positions
        // may never go backwards.
        QVERIFY(character.left() >= left);
        left = character.left();
    }
    // Valid offsets stop at size - 1: for "17,2" they are 0 to 3, and offset 4 must give an empty
    // rectangle.
    QVERIFY(reads->characterRect(int(text.size())).isEmpty());
}

// The sex box reads the item it shows as its value and its text, whoever
// chose it.
void TestAccessibility::sexBoxReadsItsItem()
{
    QAccessibleInterface *box = of(Form1->ComboBox1);
    QCOMPARE(box->role(), QAccessible::ComboBox);
    // Named by its label only: a reader would read a name as its value.
    QCOMPARE(box->text(QAccessible::Name), QString());
    QCOMPARE(box->relations(QAccessible::Label).size(), 1);
    QCOMPARE(box->relations(QAccessible::Label).first().first->text(QAccessible::Name), QStringLiteral("Sexe"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("Féminin"));
    QCOMPARE(box->textInterface()->text(0, box->textInterface()->characterCount()), QStringLiteral("Féminin"));
    Form1->ComboBox1->SetItemIndex(0);
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("Masculin"));
    QCOMPARE(box->textInterface()->text(0, box->textInterface()->characterCount()), QStringLiteral("Masculin"));
    Form1->ComboBox1->SetItemIndex(1);
}

// The press action runs what a click runs, through the error display, once
// the client's call has returned.
void TestAccessibility::pressAction_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("subscapular");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("questions");

    // 12 + 15 + 9 = 36, with 12 and 9 typed by pressAction() itself.
    QTest::newRow("Calculer computes") << "Image9" << "15" << "36" << QStringList() << QStringList();
    // The empty field stops the computation before the total is written, so the marker stays. The
    // displayed message ends with a full stop, which the exception's own text does not have.
    QTest::newRow("Calculer's error shown by the error display")
        << "Image9" << "" << "marque" << QStringList{"'' n'est pas une valeur entière correcte."} << QStringList();
    QTest::newRow("Nouveau clears") << "Image3" << "15" << "00" << QStringList() << QStringList();
    // The reply is no, so the total stays as it was. The blanks that end the question are part of
    // the expected text.
    QTest::newRow("Quitter asks") << "Image8" << "15" << "marque" << QStringList()
                                  << QStringList{"Voulez-vous vraiment quitter le programme ?           "};
    QTest::newRow("Imprimer asks") << "Image11" << "15" << "marque" << QStringList()
                                   << QStringList{"Imprimer le contenu de la fiche en cours ?         "};
}

// What a reader is told at once, whatever holds the focus: the results
// after "Calculer" (by its press action, as by a click or its keys), once;
// the sex box's new item, chosen by "Nouveau" or by the user. A failed
// computation says nothing: its error box is read.
void TestAccessibility::announcements_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("subscapular");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QStringList>("heard");
    // 12 + 15 + 9 = 36 mm gives 25 % for Féminin, leaving 75 %. The same figure is spoken as 25,0
    // in the result and as 25 in the chart's part.
    const QString results = QStringLiteral("Total des plis : 36 mm. Masse grasse : 25,0 %. Graphique : "
                                           "MASSE GRASSE 25 %, MASSE NON GRASSE 75 %.");
    QTest::newRow("Calculer") << "Image9" << 1 << "15" << 1 << QStringList{results};
    // Pressed twice before the first press is said: the same results once.
    QTest::newRow("Calculer twice at once") << "Image9" << 2 << "15" << 1 << QStringList{results};
    QTest::newRow("Calculer, an empty skinfold") << "Image9" << 1 << "" << 1 << QStringList{};
    // "Nouveau" moves the box from Féminin to Masculin while the focus is elsewhere, so the
    // caption is said too. The next row starts on Masculin: nothing changes and nothing is said.
    QTest::newRow("Nouveau") << "Image3" << 1 << "15" << 1 << QStringList{"Sexe : Masculin"};
    QTest::newRow("Nouveau, Masculin already") << "Image3" << 1 << "15" << 0 << QStringList{};
    // An empty picture selects the keyboard path: Down moves from item 0 to item 1.
    QTest::newRow("Down in the sex box") << "" << 1 << "15" << 0 << QStringList{"Féminin"};
}

void TestAccessibility::announcements()
{
    QFETCH(QString, picture);
    QFETCH(int, presses);
    QFETCH(QString, subscapular);
    QFETCH(int, sex);
    QFETCH(QStringList, heard);
    Form1->Edit2->SetText(QStringLiteral("12"));
    Form1->Edit1->SetText(subscapular);
    Form1->Edit5->SetText(QStringLiteral("9"));
    Form1->ComboBox1->SetItemIndex(sex);
    // What the change queued to be said is said before the spy listens.
    QVERIFY(RunQueuedCalls(1));

    // The announcer exists once something was said; the sex box's change
    // above made sure of it.
    auto *announcer = Form1->findChild<TAnnouncer *>();
    QVERIFY(announcer);
    QCOMPARE(of(announcer)->role(), QAccessible::Notification);
    QSignalSpy said(announcer, &TAnnouncer::Said);
    if (picture.isEmpty()) {
        // With the focus the box says its item alone.
        Form1->activateWindow();
        Form1->ComboBox1->setFocus();
        TRY_VERIFY(Form1->ComboBox1->hasFocus());
        QTest::keyClick(Form1->ComboBox1, Qt::Key_Down);
    } else {
        for (int i = 0; i < presses; ++i)
            of(elementNamed(picture))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    const auto messages = [&said] {
        QStringList texts;
        for (const QList<QVariant> &message : said)
            texts << message.at(0).toString();
        return texts;
    };
    TRY_COMPARE(messages(), heard);
    // Queued twice (the press action, then the announcement): nothing more
    // is said once two hops of queued calls have run.
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(messages(), heard);
    if (!heard.isEmpty())
        QCOMPARE(of(announcer)->text(QAccessible::Name), heard.last());
}

void TestAccessibility::pressAction()
{
    QFETCH(QString, picture);
    QFETCH(QString, subscapular);
    QFETCH(QString, total);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, questions);
    Form1->Edit2->SetText(QStringLiteral("12"));
    Form1->Edit1->SetText(subscapular);
    Form1->Edit5->SetText(QStringLiteral("9"));
    Form1->ComboBox1->SetItemIndex(1);
    Form1->Edit13->SetText(QStringLiteral("marque"));

    QAccessibleActionInterface *action = of(elementNamed(picture))->actionInterface();
    QVERIFY(action);
    QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    // Queued: nothing has run when the call returns.
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("marque"));
    TRY_COMPARE(Form1->Edit13->Text(), total);
    // What the command queued in turn has run too.
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(errors_, errors);
    QCOMPARE(questions_, questions);
    QVERIFY(!Application->Terminated());
}

void TestAccessibility::pressUnderModalBoxDoesNothing()
{
    Form1->EditNOM->SetText(QStringLiteral("BELAMI"));
    QDialog box(Form1);
    box.setModal(true);
    box.show();
    TRY_VERIFY(QApplication::activeModalWidget() == &box);
    of(Form1->Image3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    of(Form1->AsUrlLabel2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The queued presses have run, and what they would have queued.
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(Form1->EditNOM->Text(), QStringLiteral("BELAMI"));
    box.close();
    TRY_VERIFY(!QApplication::activeModalWidget());
    of(Form1->Image3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    TRY_COMPARE(Form1->EditNOM->Text(), QString());
}

// A client reads the results but cannot write them; it writes an entry field.
void TestAccessibility::resultsAreReadOnly()
{
    Form1->Edit13->SetText(QStringLiteral("24"));
    QAccessibleInterface *total = of(Form1->Edit13);
    // Three ways to write are closed: the state says read-only, no editable interface is offered,
    // and setText leaves the value alone.
    QVERIFY(total->state().readOnly);
    QVERIFY(!total->state().editable);
    QVERIFY(!total->editableTextInterface());
    QCOMPARE(total->textInterface()->text(0, total->textInterface()->characterCount()), QStringLiteral("24"));
    total->setText(QAccessible::Value, QStringLiteral("99"));
    QCOMPARE(Form1->Edit13->Text(), QStringLiteral("24"));

    QAccessibleInterface *triceps = of(Form1->Edit2);
    QVERIFY(triceps->state().editable);
    QVERIFY(triceps->editableTextInterface());
    triceps->setText(QAccessible::Value, QStringLiteral("7"));
    QCOMPARE(Form1->Edit2->Text(), QStringLiteral("7"));
}

void TestAccessibility::aboutBox()
{
    QAccessibleInterface *box = of(ProposForm);
    QCOMPARE(box->role(), QAccessible::Dialog);
    QVERIFY(box->text(QAccessible::Description).contains(QStringLiteral("clic droit")));
    QCOMPARE(of(Form1)->role(), QAccessible::Window);

    const QList<QObject *> shown = presentedBy(ProposForm);
    QVERIFY(!shown.contains(ProposForm->Image1));
    QVERIFY(!shown.contains(ProposForm->Image6));
    QStringList labels;
    for (QObject *object : shown)
        if (of(object)->role() == QAccessible::StaticText && object != ProposForm->TextFader1)
            labels << of(object)->text(QAccessible::Name);
    // Each line a phrase of its own: a reader joins them; the credit is one
    // phrase on two lines.
    QCOMPARE(labels, (QStringList{"Logiciel développé par le Docteur Vardosse.", "Médecin du sport.",
                                  "E mail :", "Site Web :", "QUOBelin."}));
    QVERIFY(!shown.contains(ProposForm->Label5));

    QAccessibleInterface *web = of(ProposForm->AsUrlLabel3);
    QCOMPARE(web->role(), QAccessible::Link);
    QCOMPARE(web->text(QAccessible::Description), QStringLiteral(QUOBELIN_AUTHOR_WEB));
    QVERIFY(related(of(ProposForm->Label4), web, QAccessible::Labelled));
}

void TestAccessibility::fadingLineReadsItsLine()
{
    TTextFader *fader = ProposForm->TextFader1;
    QAccessibleInterface *line = of(fader);
    QCOMPARE(line->role(), QAccessible::StaticText);
    // The line moves on while the box is shown.
    ProposForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(ProposForm));
    const QString first = fader->CurrentText();
    QCOMPARE(line->text(QAccessible::Name), first + ".");
    TRY_VERIFY_WITH_TIMEOUT(fader->CurrentText() != first, 5000);
    QCOMPARE(line->text(QAccessible::Name), fader->CurrentText() + ".");
    ProposForm->hide();
}

void TestAccessibility::keysInTheStatusLine()
{
    QAccessibleInterface *line = nullptr;
    for (QObject *object : presentedBy(Form1))
        if (of(object)->role() == QAccessible::StatusBar)
            line = of(object);
    QVERIFY(line);
    QCOMPARE(line->text(QAccessible::Name),
             QStringLiteral("Raccourcis : Ctrl+N Nouveau, Ctrl+Retour ou F9 Calculer, Ctrl+P Imprimer, "
                            "Ctrl+I A propos, Ctrl+Q Quitter, Ctrl+S Enregistrer la fiche en PDF"));
    // A reader asked for the status bar looks for one that is showing.
    QVERIFY(!line->state().invisible);
    QVERIFY(line->isValid());
}

// The window's help is its description at the first activation, and while
// a box opened then is up; no longer once the window is active again.
void TestAccessibility::helpLeavesTheDescriptionOnReturn()
{
    QWidget window;
    SetWindowHelp(&window, QStringLiteral("Raccourcis : F9 Calculer"));
    const auto description = [&window] { return of(&window)->text(QAccessible::Description); };
    const auto turn = [&window](QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(&window, &event);
    };
    QCOMPARE(description(), QStringLiteral("Raccourcis : F9 Calculer"));
    turn(QEvent::WindowActivate);
    QCOMPARE(description(), QStringLiteral("Raccourcis : F9 Calculer"));
    turn(QEvent::WindowDeactivate);
    QCOMPARE(description(), QStringLiteral("Raccourcis : F9 Calculer"));
    turn(QEvent::WindowActivate);
    QCOMPARE(description(), QString());
    // Set again later, the help goes to the status line only.
    SetWindowHelp(&window, QStringLiteral("Raccourcis : Ctrl+N Nouveau"));
    QCOMPARE(description(), QString());
    auto *line = window.findChild<TStatusLine *>();
    QVERIFY(line);
    QCOMPARE(of(line)->text(QAccessible::Name), QStringLiteral("Raccourcis : Ctrl+N Nouveau"));
}

// A reader says a box's text from its labels that have no relation as the
// box appears, then the focused button with its description: the text is
// tied to the buttons, which carry it, so that it is said once, and again
// with the button where the user asks where the focus is.
void TestAccessibility::boxTextSaidWithItsButtons()
{
    const QString file = QStringLiteral("/tmp/") + QString(50, QLatin1Char('x')) + QStringLiteral(".pdf");
    TMessageBox box(QMessageBox::Warning, QStringLiteral("Confirmation"),
                    BreakableText(QStringLiteral("Remplacer %1 ?").arg(file)));
    box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    QStringList descriptions;
    QList<QLabel *> tied;
    QList<QLabel *> untied;
    QTimer::singleShot(0, &box, [&] {
        for (QAbstractButton *button : box.buttons())
            descriptions << of(button)->text(QAccessible::Description);
        for (QLabel *label : box.findChildren<QLabel *>()) {
            bool tiedToAll = true;
            for (QAbstractButton *button : box.buttons())
                tiedToAll = tiedToAll && related(of(label), of(button), QAccessible::Labelled);
            (tiedToAll ? tied : untied) << label;
        }
        box.done(0);
    });
    ExecModal(box);

    const QString text = QStringLiteral("Remplacer %1 ?").arg(file);
    QCOMPARE(descriptions, (QStringList{text, text}));
    QCOMPARE(tied.size(), 1);
    QCOMPARE(tied.first()->text(), box.text());
    QCOMPARE(of(tied.first())->role(), QAccessible::StaticText);
    QCOMPARE(of(tied.first())->text(QAccessible::Name), text);
    // The icon has no relation.
    for (QLabel *label : untied)
        QVERIFY(of(label)->relations().isEmpty());
}

// A box's buttons give a reader no key but their mnemonic: the key the
// accessibility bridge reports for each action is the action's own, or the
// button's accelerator text where the action has none (Qt's reads
// "Entrée" for a default button, which Orca 48 said as a stray "e").
void TestAccessibility::boxButtonsGiveTheirMnemonicOnly_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("pressKeys");

    QTest::newRow("information") << QStringList{QStringLiteral("OK")} << QStringList{QStringLiteral("OK")}
                                 << QStringList{QString()};
    QTest::newRow("question") << QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}
                              << QStringList{QStringLiteral("Oui"), QStringLiteral("Non")}
                              << QStringList{QStringLiteral("Alt+O"), QStringLiteral("Alt+N")};
}

void TestAccessibility::boxButtonsGiveTheirMnemonicOnly()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, names);
    QFETCH(QStringList, pressKeys);

    TMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), QStringLiteral("Continuer ?"));
    QList<QPushButton *> buttons;
    for (const QString &text : texts)
        buttons << box.addButton(text, QMessageBox::AcceptRole);
    box.setDefaultButton(buttons.first());
    QStringList seenNames;
    QStringList seenPressKeys;
    QStringList otherKeys;
    bool firstIsDefault = false;
    QTimer::singleShot(0, &box, [&] {
        for (QPushButton *button : buttons) {
            QAccessibleInterface *reads = of(button);
            QCOMPARE(reads->role(), QAccessible::Button);
            seenNames << reads->text(QAccessible::Name);
            QAccessibleActionInterface *actions = reads->actionInterface();
            QVERIFY(actions);
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            for (const QString &action : actions->actionNames()) {
                QStringList keys = actions->keyBindingsForAction(action);
                const QString key = keys.isEmpty() ? reads->text(QAccessible::Accelerator) : keys.first();
                if (action == QAccessibleActionInterface::pressAction())
                    seenPressKeys << key;
                else if (!key.isEmpty())
                    otherKeys << action + QLatin1Char(' ') + key;
            }
        }
        firstIsDefault = of(buttons.first())->state().defaultButton;
        // The press answers the box with that button.
        of(buttons.last())->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    ExecModal(box);

    QCOMPARE(seenNames, names);
    QCOMPARE(seenPressKeys, pressKeys);
    QCOMPARE(otherKeys, QStringList());
    QVERIFY(firstIsDefault);
    QCOMPARE(box.clickedButton(), buttons.last());
}

// Qt's own line edit (the save dialog's file name) reads as the layer's
// fields do: its whole text as one run (a reader cuts a text at a run that
// ends where it starts), named by its label, written through its validator.
void TestAccessibility::qtLineEditReadWhole()
{
    QWidget dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(QStringLiteral("Nom de fichier :"));
    auto *name = new QLineEdit(QStringLiteral("VELMONDE 02-01-2027.pdf"));
    label->setBuddy(name);
    layout->addWidget(label);
    layout->addWidget(name);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QAccessibleInterface *reads = of(name);
    QCOMPARE(reads->role(), QAccessible::EditableText);
    QCOMPARE(reads->text(QAccessible::Name), QStringLiteral("Nom de fichier :"));
    QAccessibleTextInterface *text = reads->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("VELMONDE 02-01-2027.pdf"));
    for (int offset : {0, 12, 22}) {
        int start = -2;
        int end = -2;
        text->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 23);
    }
    QVERIFY(text->characterRect(0).isValid());
    QVERIFY(!text->characterRect(23).isValid());

    reads->setText(QAccessible::Value, QStringLiteral("BELAMI.pdf"));
    QCOMPARE(name->text(), QStringLiteral("BELAMI.pdf"));
    name->setValidator(new QIntValidator(0, 99, name));
    reads->setText(QAccessible::Value, QStringLiteral("VELMONDE.pdf"));
    QCOMPARE(name->text(), QStringLiteral("BELAMI.pdf"));
    name->setReadOnly(true);
    QVERIFY(!reads->editableTextInterface());
}

// Written by hand because the forms need a TApplication, which QTEST_MAIN would not create. It is
// built before the test object and so destroyed after it.
int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessibility.moc"
