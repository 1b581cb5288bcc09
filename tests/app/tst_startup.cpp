// SPDX-License-Identifier: GPL-3.0-or-later
// The main block's sequence as the program runs it: a creation that fails
// gives the "Erreur d'application" report and the result 1 before any window
// shows; a normal run shows the main window, ends on the termination
// request with 0 and destroys the objects, the last created first.
#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <functional>
#include <new>

#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"
#include "Startup.h"
#include "SysUtils.h"

namespace {

// The files mapped into the process whose path holds one of the parts.
QStringList mappedFiles(const QStringList &parts)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = int(line.indexOf('/'));
        const QString file = slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash));
        const bool wanted = std::any_of(parts.begin(), parts.end(),
                                        [&file](const QString &part) { return file.contains(part); });
        if (wanted && !found.contains(file))
            found << file;
    }
    return found;
}

// A form whose construction fails the way the test asks.
class TFailingForm : public TForm {
public:
    TFailingForm() { Failure(); }
    static std::function<void()> Failure;
};
std::function<void()> TFailingForm::Failure;
TFailingForm *FailingForm = nullptr;

// What the report showed, read from the box while it is up.
struct Report {
    bool shown = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QStringList otherWindows; // visible besides the box
};

// Watches for the report's box, reads it and presses its OK button; a
// watchdog ends a loop left waiting.
void answerReport(Report &report)
{
    auto *poll = new QTimer(qApp);
    auto *deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, &report] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            report.shown = true;
            report.caption = box->windowTitle();
            report.text = box->text();
            report.icon = box->icon();
            report.buttons = int(box->buttons().size());
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != box && w->isVisible())
                    report.otherWindows << w->windowTitle();
            box->button(QMessageBox::Ok)->click();
        } else if (deadline->elapsed() < 5000) {
            return;
        } else {
            QCoreApplication::exit(3);
        }
        poll->deleteLater();
        delete deadline;
    });
    poll->start(20);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    // First: the first activation is the first focus the program ever gets.
    void normalRun();
    void closeRequestUnderBox_data();
    void closeRequestUnderBox();
    void failingCreation_data();
    void failingCreation();
    void desktopEntry();
    void noDisplayMessage_data();
    void noDisplayMessage();
    void windowSystem_data();
    void windowSystem();
};

void TestStartup::initTestCase()
{
    Startup::PrepareApplication(*Application);
    QCOMPARE(Application->Title, QStringLiteral("QUOBelin ( Version 1.1 )"));
}

void TestStartup::cleanup()
{
    Application->DestroyObjects();
}

// Docks match the windows (Wayland's app id, the X11 class hint through the
// entry's StartupWMClass) to the desktop entry of this name.
void TestStartup::desktopEntry()
{
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.quobelin"));
}

void TestStartup::noDisplayMessage_data()
{
    QTest::addColumn<QByteArray>("platform"); // null: unset
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QString>("variable");
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << "DISPLAY";
    QTest::newRow("X11 session") << QByteArray() << QByteArray("x11") << "DISPLAY";
    QTest::newRow("Wayland session") << QByteArray() << QByteArray("wayland") << "WAYLAND_DISPLAY";
    QTest::newRow("Wayland asked for") << QByteArray("wayland") << QByteArray() << "WAYLAND_DISPLAY";
    QTest::newRow("Wayland with EGL asked for") << QByteArray("wayland-egl") << QByteArray("x11")
                                                << "WAYLAND_DISPLAY";
    QTest::newRow("X11 asked for in a Wayland session") << QByteArray("xcb") << QByteArray("wayland") << "DISPLAY";
    QTest::newRow("empty platform: the session decides") << QByteArray("") << QByteArray("wayland")
                                                         << "WAYLAND_DISPLAY";
}

void TestStartup::noDisplayMessage()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, session);
    QFETCH(QString, variable);
    const QString message = QString::fromStdString(Startup::NoDisplayMessage(
        platform.isNull() ? nullptr : platform.constData(), session.isNull() ? nullptr : session.constData()));
    QCOMPARE(message, QStringLiteral("QUOBelin : impossible d'ouvrir l'affichage. "
                                     "Le programme a besoin d'une session graphique (%1).")
                          .arg(variable));
}

void TestStartup::windowSystem_data()
{
    QTest::addColumn<QByteArray>("asked"); // null: unset, as the three after it
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("desktops");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("chosen"); // null: Qt's own choice
    const QByteArray none;
    const QByteArray x = "xcb;wayland";
    QTest::newRow("GNOME on Wayland") << none << QByteArray("wayland") << QByteArray("GNOME") << QByteArray(":0") << x;
    QTest::newRow("GNOME among others") << none << QByteArray("wayland") << QByteArray("ubuntu:GNOME")
                                        << QByteArray(":1") << x;
    QTest::newRow("GNOME first") << none << QByteArray("wayland") << QByteArray("GNOME:GNOME-Classic")
                                 << QByteArray(":1") << x;
    QTest::newRow("empty platform asked: none asked") << QByteArray("") << QByteArray("wayland")
                                                      << QByteArray("GNOME") << QByteArray(":0") << x;
    QTest::newRow("Wayland asked for") << QByteArray("wayland") << QByteArray("wayland") << QByteArray("GNOME")
                                       << QByteArray(":0") << none;
    QTest::newRow("X11 asked for") << QByteArray("xcb") << QByteArray("wayland") << QByteArray("GNOME")
                                   << QByteArray(":0") << none;
    QTest::newRow("no XWayland") << none << QByteArray("wayland") << QByteArray("GNOME") << none << none;
    QTest::newRow("empty DISPLAY") << none << QByteArray("wayland") << QByteArray("GNOME") << QByteArray("")
                                   << none;
    QTest::newRow("GNOME on X11") << none << QByteArray("x11") << QByteArray("GNOME") << QByteArray(":0") << none;
    QTest::newRow("Plasma on Wayland") << none << QByteArray("wayland") << QByteArray("KDE") << QByteArray(":0")
                                       << none;
    QTest::newRow("a name that starts with GNOME") << none << QByteArray("wayland") << QByteArray("GNOME-Flashback")
                                                   << QByteArray(":0") << none;
    QTest::newRow("a name that ends with GNOME") << none << QByteArray("wayland") << QByteArray("NOTGNOME:KDE")
                                                 << QByteArray(":0") << none;
    QTest::newRow("no desktop named") << none << QByteArray("wayland") << none << QByteArray(":0") << none;
    QTest::newRow("no session type") << none << none << QByteArray("GNOME") << QByteArray(":0") << none;
}

void TestStartup::windowSystem()
{
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, desktops);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, chosen);
    const auto orNull = [](const QByteArray &value) { return value.isNull() ? nullptr : value.constData(); };
    const char *got = Startup::WindowSystemFor(orNull(asked), orNull(session), orNull(desktops), orNull(display));
    QCOMPARE(QByteArray(got), chosen);
}

void TestStartup::failingCreation_data()
{
    QTest::addColumn<int>("failing"); // which of the three creations fails
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("main window, conversion error") << 0 << "EConvertError"
                                                   << "'x' n'est pas une valeur entière correcte";
    QTest::newRow("sheet, out of memory") << 1 << "std::bad_alloc" << "std::bad_alloc";
    QTest::newRow("About box, not a standard exception") << 2 << "int" << "";
}

void TestStartup::failingCreation()
{
    QFETCH(int, failing);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TFailingForm::Failure = [kind] {
        if (kind == QLatin1String("EConvertError"))
            throw EConvertError("'x' n'est pas une valeur entière correcte");
        if (kind == QLatin1String("std::bad_alloc"))
            throw std::bad_alloc();
        throw 42;
    };
    // The program's sequence with one step replaced by a failing creation.
    bool laterStepRan = false;
    const auto createObjects = [&] {
        if (failing == 0)
            Application->CreateForm(FailingForm);
        else
            Application->CreateForm(Form1);
        if (failing == 1)
            Application->CreateForm(FailingForm);
        else
            Application->CreateForm(QuickReportImage);
        if (failing == 2)
            Application->CreateForm(FailingForm);
        else
            Application->CreateForm(ProposForm);
        laterStepRan = true;
    };

    Report report;
    answerReport(report);
    const int result = Startup::Run(*Application, createObjects);

    QCOMPARE(result, 1);
    QVERIFY(report.shown);
    QCOMPARE(report.caption, QStringLiteral("Erreur d'application"));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.buttons, 1);
    QCOMPARE(report.text, QStringLiteral("Exception %1 dans le module %2.\n%3")
                              .arg(kind, QCoreApplication::applicationFilePath(), message));
    // Before the event loop: no window of the program is on screen.
    QVERIFY2(report.otherWindows.isEmpty(), qPrintable(report.otherWindows.join(QLatin1String(", "))));
    QVERIFY(!laterStepRan);
}

void TestStartup::normalRun()
{
    QStringList destroyed;
    bool mainWindowShown = false;
    QString total;
    QString windowName, caption;
    QStringList decoders, titleFonts;
    qreal pixelRatio = 0;
    const auto createObjects = [&] {
        Startup::CreateProgramObjects();
        QObject::connect(ProposForm, &QObject::destroyed, [&] { destroyed << QStringLiteral("ProposForm"); });
        QObject::connect(QuickReportImage, &QObject::destroyed,
                         [&] { destroyed << QStringLiteral("QuickReportImage"); });
        QObject::connect(Form1, &QObject::destroyed, [&] { destroyed << QStringLiteral("Form1"); });
        // Once the loop runs: the window is up and has computed; then the
        // termination request.
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([] { return Form1->Edit13->Text() == QLatin1String("24"); }, 3000);
            mainWindowShown = Form1->isVisible() && !ProposForm->isVisible();
            total = Form1->Edit13->Text();
            windowName = Form1->windowHandle()->title();
            caption = Form1->Caption();
            decoders = mappedFiles({QStringLiteral("/imageformats/"), QStringLiteral("libjpeg")});
            titleFonts = mappedFiles({QStringLiteral("Bookman")});
            pixelRatio = Form1->devicePixelRatioF();
            Application->Terminate();
        });
    };
    const int result = Startup::Run(*Application, createObjects);
    QCOMPARE(result, 0);
    QVERIFY(mainWindowShown);
    QCOMPARE(total, QStringLiteral("24"));
    // The window system lists the program under the application's title; the
    // form keeps its own caption.
    QCOMPARE(windowName, Application->Title);
    QVERIFY2(caption.startsWith(QLatin1String("QUOBelin Version 2.0 ")), qPrintable(caption));
    // At 100 % and 200 % the main window shows its pictures from their
    // decoded copies, and the About box and the sheet read theirs when they
    // are first shown: start-up loads no image decoder. The title is a
    // picture the build drew at both scales: its font is not loaded.
    QVERIFY2(pixelRatio == 1 || pixelRatio == 2, qPrintable(QString::number(pixelRatio)));
    QVERIFY2(decoders.isEmpty(), qPrintable(decoders.join(QLatin1String(", "))));
    QVERIFY2(titleFonts.isEmpty(), qPrintable(titleFonts.join(QLatin1String(", "))));
    QCOMPARE(destroyed, (QStringList{QStringLiteral("ProposForm"), QStringLiteral("QuickReportImage"),
                                     QStringLiteral("Form1")}));
}

void TestStartup::closeRequestUnderBox_data()
{
    QTest::addColumn<int>("command"); // which command opens the box
    QTest::addColumn<QString>("title");
    QTest::newRow("the quit question") << 0 << "Confirmation";
    QTest::newRow("the About box") << 1 << " A propos";
}

// The window system's close request for the main window (what a taskbar or
// the window manager sends) while a command's modal box is up ends the
// program's loop, the box's with it, at once.
void TestStartup::closeRequestUnderBox()
{
    QFETCH(int, command);
    QFETCH(QString, title);
    Startup::CreateProgramObjects();
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    // The command runs in the handling of an event, as a click's would.
    QTimer::singleShot(0, Form1, [command] {
        if (command == 0)
            Form1->PopupMenu1Popup(Form1->Image8);
        else
            Form1->Image7Click(Form1->Image7);
    });
    QString boxTitle;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        poll.stop();
        boxTitle = box->windowTitle();
        QWindowSystemInterface::handleCloseEvent(Form1->windowHandle());
    });
    poll.start(10);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    watchdog.start(10000);

    const int result = QApplication::exec();
    QCOMPARE(boxTitle, title);
    QCOMPARE(result, 0); // 3: still running when the watchdog ended it
    QVERIFY(!Form1->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
