// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "QueuedCalls.h"
#include "Forms.h"
#include "Menus.h"
#include "SysUtils.h"
#include "TryWait.h"

namespace {

// The destructors of FirstForm, Report and SecondForm append their names here, so the order of the
// entries is the order of destruction. The whole program shares it, so a test that reads it has to
// clear it first.
std::vector<std::string> journal;

// Compares the reference given to CreateForm with its own address at two moments, in the
// constructor and in OnCreate, and counts its activations.
struct FirstForm : TForm {
    // Returns the pointer itself by reference, so that CreateForm writes to the same variable the
    // constructor reads. A local variable of the test would be out of the constructor's reach.
    static FirstForm *&ref()
    {
        static FirstForm *r = nullptr;
        return r;
    }
    bool referenceSetInCreate = false;
    bool referenceSetInConstructor = false;
    int activations = 0;
    // True only if CreateForm stores the new object's address before the constructor body runs;
    // assigning the result of a plain new would come too late.
    FirstForm() : referenceSetInConstructor(ref() == this)
    {
        // The handler is assigned inside the constructor, so OnCreate has to fire after that
        // assignment, or the flag stays false.
        OnCreate = [this](QObject *) { referenceSetInCreate = ref() == this; };
        OnActivate = [this](QObject *) { ++activations; };
    }
    ~FirstForm() override { journal.push_back("first"); }
};

// Not a form but a bare QObject: CreateForm has to take it too, and give it its place in the same
// order of destruction.
struct Report : QObject {
    ~Report() override { journal.push_back("report"); }
};

struct SecondForm : TForm {
    ~SecondForm() override { journal.push_back("second"); }
};

// The constructor succeeds and the handler throws, so a complete object already exists when the
// error arises.
struct FailingForm : TForm {
    FailingForm() { OnCreate = [](QObject *) { throw std::runtime_error("broken"); }; }
};

// Here the object is never completed: C++ unwinds the TForm base, and no destructor of
// UnbuildableForm itself runs.
struct UnbuildableForm : TForm {
    UnbuildableForm() { throw std::runtime_error("no window"); }
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void errorDisplayText_data();
    void errorDisplayText();
    void placeOnScreen_data();
    void placeOnScreen();
    void creationAndDestructionOrder();
    void failedCreationResetsReference();
    void errorDisplayShowsAndGoesOn();
    void popupErrorGoesToDisplay();
    void activationRule();
    void questionKeys_data();
    void questionKeys();
    void boxesBelongToTheirWindow_data();
    void boxesBelongToTheirWindow();
    void inputHeldThenDelivered_data();
    void inputHeldThenDelivered();
    // Last: it tells the application to end.
    void endAskedJustBeforeAHold();
};

void TestApplication::errorDisplayText_data()
{
    // The rows fit a single comparison: a full stop is added when the last character sorts after
    // the full stop, code 46. The digit 4 is code 52 and gets one, the comma is 44 and gets none.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "abc" << "abc.";
    QTest::newRow("digit") << "24" << "24.";
    QTest::newRow("apostrophe sorts before") << "'x'" << "'x'";
    QTest::newRow("full stop") << "fin." << "fin.";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("bang") << "a!" << "a!";
    QTest::newRow("paren") << "(a)" << "(a)";
    // The slash is code 47, just above the full stop, so it gets one although it is punctuation.
    QTest::newRow("slash") << "a/" << "a/.";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("conversion")
        << "'' n'est pas une valeur entière correcte" << "'' n'est pas une valeur entière correcte.";
}

void TestApplication::errorDisplayText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorDisplayText(message), shown);
}

// Screens in Qt's device-independent pixels: at 200 % a 1366 x 768 screen
// is 683 x 384 of them. The main window is 639 x 478 without its frame, the
// About box 402 x 236.
void TestApplication::placeOnScreen_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("place");
    const QSize main(639, 478);
    const QSize about(402, 236);
    // (1024 - 639) / 2 is 192.5, cut to 192, and (768 - 478) / 2 is 145.
    QTest::newRow("1024 x 768 at 100 %: centred") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768) << main
                                                << QPoint(192, 145);
    // The window is larger than the screen both ways. Centring would give negative coordinates, so
    // both are held at 0.
    QTest::newRow("1024 x 768 at 200 %: top-left corner") << QRect(0, 0, 512, 384) << QRect(0, 0, 512, 384)
                                                        << main << QPoint(0, 0);
    QTest::newRow("1366 x 768 at 200 %: centred across, at the top")
        << QRect(0, 0, 683, 384) << QRect(0, 0, 683, 384) << main << QPoint(22, 0);
    QTest::newRow("1366 x 768 at 200 %: About box centred") << QRect(0, 0, 683, 384) << QRect(0, 0, 683, 384)
                                                          << about << QPoint(140, 74);
    QTest::newRow("2560 x 1440 at 200 %: centred") << QRect(0, 0, 1280, 720) << QRect(0, 0, 1280, 720) << main
                                                 << QPoint(320, 121);
    // Centred on the whole screen the top is (768 - 478) / 2 = 145, which already clears the
    // panel. Centring in the available area would give 32 + (736 - 478) / 2 = 161.
    QTest::newRow("top panel, window fits below it: centred on the screen")
        << QRect(0, 0, 1366, 768) << QRect(0, 32, 1366, 736) << main << QPoint(363, 145);
    // Centring gives a top of (520 - 478) / 2 = 21. The bottom would then be at 499, past the
    // area's 490, so the top becomes 490 - 478 = 12.
    QTest::newRow("bottom panel under the centred window: moved up")
        << QRect(0, 0, 1024, 520) << QRect(0, 0, 1024, 490) << main << QPoint(192, 12);
    // Fitting the bottom edge would ask for 384 - 478 = -94, but the top limit of 24 wins.
    QTest::newRow("top panel, window taller than the area: below the panel")
        << QRect(0, 0, 683, 384) << QRect(0, 24, 683, 360) << main << QPoint(22, 24);
    QTest::newRow("second screen at 200 %: on that screen")
        << QRect(1920, 0, 683, 384) << QRect(1920, 0, 683, 384) << main << QPoint(1942, 0);
    QTest::newRow("screen left of the primary one") << QRect(-512, 0, 512, 384) << QRect(-512, 0, 512, 384)
                                                    << main << QPoint(-512, 0);
}

void TestApplication::placeOnScreen()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QSize, window);
    QFETCH(QPoint, place);
    const QPoint got = PlaceOnScreen(screen, available, window);
    QCOMPARE(got, place);
    // Whatever happens, the top-left corner is on the screen.
    QVERIFY(available.contains(got));
}

void TestApplication::creationAndDestructionOrder()
{
    journal.clear();
    Report *report = nullptr;
    SecondForm *second = nullptr;
    Application->CreateForm(FirstForm::ref());
    Application->CreateForm(report);
    Application->CreateForm(second);
    QVERIFY(FirstForm::ref()->referenceSetInConstructor);
    QVERIFY(FirstForm::ref()->referenceSetInCreate);
    QCOMPARE(Application->MainForm(), FirstForm::ref());
    Application->DestroyObjects();
    // Destruction runs in the reverse order of creation, with the plain object in its turn between
    // the two forms.
    QCOMPARE(journal, (std::vector<std::string>{"second", "report", "first"}));
    // The static pointer outlives the form it pointed to, so it is emptied by hand.
    FirstForm::ref() = nullptr;
}

void TestApplication::failedCreationResetsReference()
{
    // A failing creation handler, and a constructor that fails: either way
    // the reference ends empty and the error goes on up.
    FailingForm *form = reinterpret_cast<FailingForm *>(0x1);
    // The pointer starts at a made-up address that is never dereferenced. Had it started as null,
    // the check below would pass even if CreateForm left it alone.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Application->CreateForm(form));
    QCOMPARE(form, nullptr);
    UnbuildableForm *unbuilt = reinterpret_cast<UnbuildableForm *>(0x1);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Application->CreateForm(unbuilt));
    QCOMPARE(unbuilt, nullptr);
    Application->DestroyObjects();
}

void TestApplication::errorDisplayShowsAndGoesOn()
{
    QStringList shown;
    Application->ErrorBox = [&](const QString &caption, const QString &text) {
        shown << caption << text;
    };
    Application->Title = QStringLiteral("QUOBelin ( Version 1.1 )");
    QWidget target;
    bool after = false;
    // An exception thrown inside an event handler is caught at the dispatch.
    QMetaObject::invokeMethod(&target, [] { throw EConvertError("'' n'est pas une valeur entière correcte"); },
                              Qt::QueuedConnection);
    QMetaObject::invokeMethod(&target, [&] { after = true; }, Qt::QueuedConnection);
    TRY_VERIFY(after);
    QCOMPARE(shown, (QStringList{"QUOBelin ( Version 1.1 )", "'' n'est pas une valeur entière correcte."}));

    // A silent abort shows nothing.
    shown.clear();
    Dispatch([] { throw EAbort(); });
    QVERIFY(shown.isEmpty());
    Application->ErrorBox = nullptr;
}

// The pop-up handler runs like any other: what it throws reaches the error
// display, not the code that asked for the menu.
void TestApplication::popupErrorGoesToDisplay()
{
    QStringList shown;
    Application->ErrorBox = [&](const QString &, const QString &text) { shown << text; };
    TPopupMenu menu;
    menu.OnPopup = [](QObject *) { throw EConvertError("'x' n'est pas une valeur entière correcte"); };
    // The call has to return normally; an exception that escaped from here would skip the
    // comparison below.
    menu.Popup(nullptr, QPoint());
    Application->ErrorBox = nullptr;
    QCOMPARE(shown, QStringList{"'x' n'est pas une valeur entière correcte."});
}

void TestApplication::activationRule()
{
    Application->CreateForm(FirstForm::ref());
    FirstForm *main = FirstForm::ref();
    main->resize(200, 100);
    main->show();
    main->activateWindow();
    TRY_COMPARE(main->activations, 1);

    // A modal box coming and going does not activate again.
    {
        QDialog modal;
        modal.setModal(true);
        modal.show();
        modal.activateWindow();
        TRY_COMPARE(QGuiApplication::focusWindow(), modal.windowHandle());
    }
    main->activateWindow();
    TRY_COMPARE(QGuiApplication::focusWindow(), main->windowHandle());
    // An activation is queued by the focus change.
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(main->activations, 1);

    // Coming back from a non-modal window of the program activates.
    {
        QWidget other;
        other.show();
        other.activateWindow();
        TRY_COMPARE(QGuiApplication::focusWindow(), other.windowHandle());
    }
    main->activateWindow();
    TRY_COMPARE(main->activations, 2);
    Application->DestroyObjects();
    FirstForm::ref() = nullptr;
}

void TestApplication::questionKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result"); // mrNone: the question is still up (Escape then answers it)

    const int none = Qt::NoModifier;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << int(mrYes);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(mrYes);
    QTest::newRow("Space") << int(Qt::Key_Space) << none << int(mrYes);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << int(mrNo);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << int(mrNone);
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                << int(mrNone);
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << int(mrNone);
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << int(mrNone);
}

// The question takes Return, Enter, Space and Escape (and its mnemonics,
// which e2e_shortcuts presses); a modifier held with Return or Enter
// answers nothing (Ctrl+Return is a command's shortcut of the window
// beneath).
void TestApplication::questionKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    bool typed = false;
    bool stillUp = false;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (typed || !box || !box->isVisible())
            return;
        // Keys go to the active window, where its mnemonics live.
        if (QApplication::activeWindow() != box || !QApplication::focusWidget()) {
            box->activateWindow();
            return;
        }
        typed = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A button answers on the key itself: the box is hidden before the
        // key returns.
        stillUp = box->isVisible();
        if (stillUp)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    typist.start(10);
    const int answer =
        MessageDlg(QStringLiteral("Voulez-vous vraiment quitter le programme ?           "), mtConfirmation);
    QVERIFY(typed);
    if (result == mrNone) {
        QVERIFY(stillUp);
        QCOMPARE(answer, int(mrNo));
    } else {
        QVERIFY(!stillUp);
        QCOMPARE(answer, result);
    }
}

namespace {

enum class Box { Question, Notice, Error, SaveDialog, ModalForm, QuestionOverModalForm };

// What was seen of a modal window while it was up.
struct Seen {
    QWidget *widget = nullptr;
    QWindow *owner = nullptr;
    QRect geometry;
};

} // namespace

Q_DECLARE_METATYPE(Box)

void TestApplication::boxesBelongToTheirWindow_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<bool>("mainShown");
    QTest::newRow("question") << Box::Question << true;
    QTest::newRow("notice") << Box::Notice << true;
    QTest::newRow("error display") << Box::Error << true;
    QTest::newRow("save dialog") << Box::SaveDialog << true;
    QTest::newRow("modal form") << Box::ModalForm << true;
    QTest::newRow("question over a modal form") << Box::QuestionOverModalForm << true;
    QTest::newRow("question, no window shown") << Box::Question << false;
    QTest::newRow("error display, no window shown") << Box::Error << false;
}

// Every box is a transient child of the window it is shown over (the
// window system then keeps it over that window), and still stands where it
// stood without one: in the middle of the screen (give or take the few
// pixels a box's layout may change by as it is shown), not over the
// window, which lies in the corner here.
void TestApplication::boxesBelongToTheirWindow()
{
    QFETCH(Box, box);
    QFETCH(bool, mainShown);
    Application->CreateForm(FirstForm::ref());
    FirstForm *main = FirstForm::ref();
    const auto destroy = qScopeGuard([] {
        Application->DestroyObjects();
        FirstForm::ref() = nullptr;
    });
    SecondForm *modalForm = nullptr;
    Application->CreateForm(modalForm);
    modalForm->SetClientSize(120, 80);
    modalForm->Position = poScreenCenter;
    main->SetClientSize(200, 100);
    main->move(0, 0);
    if (mainShown) {
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    std::vector<Seen> seen;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget *up = QApplication::activeModalWidget();
        if (!up || !up->isVisible() || !up->windowHandle() || !up->windowHandle()->isExposed())
            return;
        if (seen.empty() || seen.back().widget != up)
            seen.push_back({up, up->windowHandle()->transientParent(), up->frameGeometry()});
        if (up == modalForm && box == Box::QuestionOverModalForm) {
            if (seen.size() == 1)
                QTimer::singleShot(0, modalForm, [&] {
                    MessageDlg(QStringLiteral("Encore ?"), mtConfirmation);
                    modalForm->Close();
                });
            return;
        }
        if (up == modalForm)
            modalForm->Close();
        else if (auto *dialog = qobject_cast<QDialog *>(up))
            dialog->reject();
    });
    watch.start();
    switch (box) {
    case Box::Question:
    case Box::QuestionOverModalForm:
        if (box == Box::Question)
            MessageDlg(QStringLiteral("Vraiment ?"), mtConfirmation);
        else
            modalForm->ShowModal();
        break;
    case Box::Notice:
        MessageDlg(QStringLiteral("C'est fait."), mtInformation);
        break;
    case Box::Error:
        Application->ShowException(QStringLiteral("'' n'est pas une valeur entière correcte"));
        break;
    case Box::SaveDialog:
        TSaveDialog(QStringLiteral("Enregistrer"), QDir::tempPath(), QStringLiteral("fiche.pdf"),
                    QStringLiteral("Documents PDF (*.pdf)"), QStringLiteral("pdf"))
            .Execute();
        break;
    case Box::ModalForm:
        modalForm->ShowModal();
        break;
    }
    watch.stop();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const size_t expected = box == Box::QuestionOverModalForm ? 2 : 1;
    QCOMPARE(seen.size(), expected);
    QWindow *const mainWindow = mainShown ? main->windowHandle() : nullptr;
    QCOMPARE(seen.front().owner, mainWindow);
    if (box == Box::QuestionOverModalForm)
        QCOMPARE(seen.back().owner, modalForm->windowHandle());
    for (const Seen &s : seen)
        QVERIFY2(std::abs(s.geometry.center().x() - screen.center().x()) <= 4,
                 qPrintable(QStringLiteral("%1 wide at %2, the screen's middle at %3")
                                .arg(s.geometry.width())
                                .arg(s.geometry.x())
                                .arg(screen.center().x())));
}

// While the input is held nothing of it acts; once it is released all of it
// arrives, in the order it came: keys, clicks, shortcuts and what another
// route queued; what the hold ended with comes before it.
void TestApplication::inputHeldThenDelivered_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("effects");
    QTest::newRow("letters") << QStringList{"type:abc"} << QStringList{"text:a", "text:ab", "text:abc"};
    QTest::newRow("a click") << QStringList{"click"} << QStringList{"clicked"};
    QTest::newRow("a shortcut") << QStringList{"shortcut"} << QStringList{"shortcut"};
    QTest::newRow("a command of another route") << QStringList{"command:x"} << QStringList{"command:x"};
    QTest::newRow("every route, in order")
        << QStringList{"type:a", "click", "command:x", "shortcut", "type:b"}
        << QStringList{"text:a", "clicked", "command:x", "shortcut", "text:ab"};
    QTest::newRow("what the hold ended with comes first")
        << QStringList{"type:a", "outcome:y"} << QStringList{"outcome:y", "text:a"};
}

void TestApplication::inputHeldThenDelivered()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, effects);
    TForm window;
    window.resize(300, 100);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(0, 0, 150, 30);
    auto *button = new QPushButton(QStringLiteral("b"), &window);
    button->setGeometry(160, 0, 100, 30);
    QStringList seen;
    connect(edit, &QLineEdit::textChanged, this, [&](const QString &text) { seen << QStringLiteral("text:") + text; });
    connect(button, &QPushButton::clicked, this, [&] { seen << QStringLiteral("clicked"); });
    window.AddShortCut(QKeySequence(Qt::CTRL | Qt::Key_K), [&](QObject *) { seen << QStringLiteral("shortcut"); });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    Application->HoldInput();
    QVERIFY(Application->InputHeld());
    QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
    for (const QString &action : actions) {
        const QString argument = action.section(QLatin1Char(':'), 1);
        if (action.startsWith(QLatin1String("type:")))
            QTest::keyClicks(edit, argument);
        else if (action == QLatin1String("click"))
            QTest::mouseClick(button, Qt::LeftButton);
        else if (action == QLatin1String("shortcut"))
            QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        else
            Application->WhenInputFree([&seen, action] { seen << action; }, action.startsWith(QLatin1String("outcome:")));
    }
    QCoreApplication::processEvents();
    QCOMPARE(seen, QStringList());
    QCOMPARE(edit->text(), QString());

    Application->ReleaseInput();
    QVERIFY(!QApplication::overrideCursor());
    TRY_VERIFY(!Application->InputHeld());
    QCOMPARE(seen, effects);
}

// A close request handled inside a question's loop once it is answered,
// just before the print the answer starts holds the input: the program ends
// once the hold is over (and has shown what it ended with), not during it.
void TestApplication::endAskedJustBeforeAHold()
{
    QEventLoop mainLoop; // stands for the main loop, which the end ends
    int boxShown = -1;
    Application->Terminate();
    Application->HoldInput();
    // Queued after the end that Terminate queued: what the hold ends with,
    // a box with a loop of its own (which an ended program would not run),
    // then the release.
    QMetaObject::invokeMethod(
        this,
        [&] {
            QEventLoop box;
            QMetaObject::invokeMethod(&box, [&box] { box.exit(1); }, Qt::QueuedConnection);
            boxShown = box.exec();
            Application->ReleaseInput();
        },
        Qt::QueuedConnection);
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &mainLoop, [&] { mainLoop.exit(2); });
    guard.start(20000);
    const int ended = mainLoop.exec();
    QCOMPARE(boxShown, 1); // -1: the program was already ending
    QCOMPARE(ended, 0);    // ended once the hold was over, not by the guard
    QVERIFY(!Application->InputHeld());
}

int main(int argc, char **argv)
{
    // Takes the place of the application object QTEST_MAIN would make: a plain QApplication does
    // not catch what event handlers throw.
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
