// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QProcess>
#include <QTemporaryDir>

#include "AsUrlLabel.h"
#include "Dispatch.h"
#include "Fonts.h"
#include "Forms.h"
#include "QueuedCalls.h"
#include "Surface.h"
#include "TryWait.h"

namespace {

// Tests a link label's look under the mouse, its clicks, and the handing of its address to the
// desktop. The look is checked by sending enter and leave events, then reading the label's
// properties or counting its text pixels in a grabbed image. Click tests swap in an opener that
// records addresses, so a click launches nothing. The desktop tests instead call the real opener
// with PATH reduced to a temporary directory, where a small script may play xdg-open, and collect
// what the error display would show. The opener, the error display and the environment are shared
// by the whole process, so each test that changes them puts them back.
const QColor Ground(0, 0, 0);
const QColor Ivory(255, 255, 232);
const QColor PaleYellow(255, 255, 128);
// The same colour as Ivory, with red in the lowest byte: 232 * 65536 + 255 * 256 + 255 = 15269887.
constexpr TColor IvoryNumber = 15269887;


// The main window's e-mail link: ivory, middle; pale yellow and underlined
// under the mouse.
TAsUrlLabel *emailLink(QWidget *parent)
{
    // The parent owns the link, so tests that keep it on a local Surface never delete it.
    auto *link = new TAsUrlLabel(parent);
    link->SetBounds(20, 20, 231, 22);
    link->SetFont(PixelFont(QStringLiteral("Arial"), 19));
    link->SetFontColor(IvoryNumber);
    link->SetLayout(tlCenter);
    link->SetCaption(QStringLiteral("docteur.vardosse@example.org"));
    link->SetUrl(QStringLiteral("mailto:docteur.vardosse@example.org"));
    link->HoverCaption = link->Caption();
    link->HoverFont = PixelFont(QStringLiteral("Arial"), 19, fsUnderline);
    // PaleYellow as a number: 128 * 65536 + 255 * 256 + 255 = 8454143.
    link->HoverFontColor = 8454143;
    link->HoverAlignment = taLeftJustify;
    link->HoverLayout = tlCenter;
    return link;
}

// Only exact matches are counted: the blended pixels at the edges of smoothed letters belong to
// neither colour.
struct Colours {
    int ivory = 0;
    int paleYellow = 0;
    int longestPaleYellowRun = 0;
};

// Counts the pure text colours in the link's area, and the longest
// horizontal run of pale yellow (an underline makes one as wide as the text).
Colours colours(QWidget &surface, const QRect &area)
{
    // Grabbing paints the surface with its children, shown or not. The area is in the surface's
    // coordinates and is cut out in image pixels, so the two agree at a device pixel ratio of 1.
    const QImage image = surface.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(area);
    Colours c;
    for (int y = 0; y < image.height(); ++y) {
        // Starts afresh on each row, so that runs on neighbouring rows are not joined.
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            c.ivory += pixel == Ivory;
            if (pixel == PaleYellow) {
                ++c.paleYellow;
                // The run grows before it is compared: a row with 2 yellow pixels, a gap and 3
                // more gives 2, then 3, and the longest is 3.
                c.longestPaleYellowRun = qMax(c.longestPaleYellowRun, ++run);
            } else {
                run = 0;
            }
        }
    }
    return c;
}

// Takes the place of the label's opener for as long as it lives. The opener is static and holds a
// pointer to this object, so the destructor must clear it, and a test keeps one Recorder at a
// time, declared before the clicks.
struct Recorder {
    QList<QUrl> opened;
    Recorder()
    {
        TAsUrlLabel::UrlOpener = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    ~Recorder() { TAsUrlLabel::UrlOpener = nullptr; }
};

} // namespace

// Qt Test runs the private slots in the order declared; a slot with a _data partner runs once for
// each row that partner adds.
class TestAsUrlLabel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hoverLook();
    void hoverFollowsTheMouse();
    void hoverSettingsRestored();
    void leftClickOpensTheUrl_data();
    void leftClickOpensTheUrl();
    void onlyAWholeLeftClickOpens();
    void rightClickGoesToTheWindow();
    void desktopOpener_data();
    void desktopOpener();
    void openerFailingWhileInputIsHeld();
};

void TestAsUrlLabel::initTestCase()
{
    // Nothing is handed to the desktop by accident while testing.
    TAsUrlLabel::UrlOpener = nullptr;
}

void TestAsUrlLabel::hoverLook()
{
    Surface surface(Ground, {300, 80});
    TAsUrlLabel *link = emailLink(&surface);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    const Colours before = colours(surface, link->geometry());
    QVERIFY(before.ivory > 0);
    QCOMPARE(before.paleYellow, 0);

    // The three positions name one point: the link stands at (20, 20), so (5, 5) in the link is
    // (25, 25) in the window.
    QEnterEvent enter(QPointF(5, 5), QPointF(25, 25), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    QVERIFY(link->Hovered());
    QVERIFY(link->Font().underline());
    QCOMPARE(link->FontColor(), TColor(8454143));
    const Colours over = colours(surface, link->geometry());
    QCOMPARE(over.ivory, 0);
    // Strokes of letters this size are only a few pixels wide, so a run this long can only come
    // from the underline.
    QVERIFY(over.paleYellow > 0);
    // The underline runs under most of the address.
    QVERIFY2(over.longestPaleYellowRun > 150, qPrintable(QString::number(over.longestPaleYellowRun)));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QVERIFY(!link->Hovered());
    QVERIFY(!link->Font().underline());
    QCOMPARE(link->FontColor(), IvoryNumber);
    const Colours after = colours(surface, link->geometry());
    QCOMPARE(after.paleYellow, 0);
    // An equal count of ivory pixels shows that the text is drawn as before, not merely that the
    // properties were put back.
    QCOMPARE(after.ivory, before.ivory);
}

void TestAsUrlLabel::hoverFollowsTheMouse()
{
    Surface surface(Ground, {300, 80});
    TAsUrlLabel *link = emailLink(&surface);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    // The pointer starts off the link, which covers x 20 to 250 and y 20 to 41; the later move to
    // (5, 70) leaves that area again.
    QTest::mouseMove(&surface, QPoint(5, 5));
    QVERIFY(!link->Hovered());
    QTest::mouseMove(&surface, link->geometry().center());
    TRY_VERIFY(link->Hovered());
    QTest::mouseMove(&surface, QPoint(5, 70));
    TRY_VERIFY(!link->Hovered());
    QCOMPARE(link->FontColor(), IvoryNumber);
}

// The web link keeps its text at the top both ways; the look it had before
// the mouse came is the one it gets back, whatever its hover settings.
void TestAsUrlLabel::hoverSettingsRestored()
{
    Surface surface(Ground, {300, 80});
    auto *link = new TAsUrlLabel(&surface);
    link->SetBounds(10, 10, 206, 18);
    link->SetFont(PixelFont(QStringLiteral("Arial"), 16));
    link->SetFontColor(clWhite);
    link->SetAlignment(taCenter);
    link->SetLayout(tlTop);
    link->SetCaption(QStringLiteral("https://www.example.org/quobelin"));
    // Caption, alignment and layout under the mouse all differ from the resting ones, so a setting
    // that is not switched, or not put back, fails a comparison.
    link->HoverCaption = QStringLiteral("ouvrir le site");
    link->HoverFont = PixelFont(QStringLiteral("Arial"), 16, fsUnderline);
    link->HoverAlignment = taRightJustify;
    link->HoverLayout = tlCenter;

    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    QCOMPARE(link->Caption(), QStringLiteral("ouvrir le site"));
    QCOMPARE(link->Alignment(), taRightJustify);
    QCOMPARE(link->Layout(), tlCenter);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QCOMPARE(link->Caption(), QStringLiteral("https://www.example.org/quobelin"));
    QCOMPARE(link->Alignment(), taCenter);
    QCOMPARE(link->Layout(), tlTop);
    QCOMPARE(link->Font(), PixelFont(QStringLiteral("Arial"), 16));
    QCOMPARE(link->FontColor(), clWhite);
}

void TestAsUrlLabel::leftClickOpensTheUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("mail") << "mailto:docteur.vardosse@example.org" << "mailto:docteur.vardosse@example.org";
    // Blanks and control characters at both ends, the last one a bare 0x01, must not reach the
    // opener.
    QTest::newRow("blanks and controls around")
        << QStringLiteral("  \tmailto:docteur.vardosse@example.org \r\n\x01")
        << "mailto:docteur.vardosse@example.org";
    QTest::newRow("web") << " https://www.example.org/quobelin " << "https://www.example.org/quobelin";
    QTest::newRow("web without scheme") << "www.example.org" << "http://www.example.org";
}

void TestAsUrlLabel::leftClickOpensTheUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, opened);
    Recorder recorder;
    Surface surface(Ground, {300, 80});
    TAsUrlLabel *link = emailLink(&surface);
    link->SetUrl(url);
    const QString caption = link->Caption();

    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened.first().toString(), opened);
    // Nothing else changes.
    QCOMPARE(link->Caption(), caption);
    // The label still gives the address exactly as it was set; trimming and the added scheme show
    // only in what is opened.
    QCOMPARE(link->Url(), url);
    // The link keeps the left press to itself; the window beneath must not see it.
    QCOMPARE(surface.presses, 0);
}

void TestAsUrlLabel::onlyAWholeLeftClickOpens()
{
    Recorder recorder;
    Surface surface(Ground, {300, 80});
    TAsUrlLabel *link = emailLink(&surface);

    // A double click: press, release, the second press, release.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseDClick(link, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(10, 10));
    // Still 1, from the first click: the second press and its release open nothing more.
    QCOMPARE(recorder.opened.size(), 1);

    // Pressed on the link, released off it.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(10, 10));
    // The link is 22 high, so y = 40 lies below it.
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(10, 40));
    QCOMPARE(recorder.opened.size(), 1);

    QTest::mouseClick(link, Qt::MiddleButton, {}, QPoint(10, 10));
    QCOMPARE(recorder.opened.size(), 1);
}

void TestAsUrlLabel::rightClickGoesToTheWindow()
{
    Recorder recorder;
    Surface surface(Ground, {300, 80});
    TAsUrlLabel *link = emailLink(&surface);

    QTest::mouseClick(link, Qt::RightButton, {}, QPoint(10, 10));
    // The simulated click sends only press and release, so the context menu event is sent by hand.
    // The surface's two counters then show that both reached the window.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), link->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(link, &menu);
    QCOMPARE(recorder.opened.size(), 0);
    QCOMPARE(surface.presses, 1);
    QCOMPARE(surface.menus, 1);
}

void TestAsUrlLabel::desktopOpener_data()
{
    QTest::addColumn<QString>("opener"); // the body of xdg-open; empty: none on PATH
    QTest::addColumn<bool>("handed");    // OpenOnDesktop's answer
    QTest::addColumn<QString>("error");  // what the error display shows, once the opener has ended

    // %1 stays in the row and is filled with the address when the result is compared.
    const QString failed = QStringLiteral("Le programme chargé d'ouvrir l'adresse « %1 » a échoué.");
    QTest::newRow("opens") << "exit 0" << true << "";
    QTest::newRow("no mail program behind it") << "echo 'no method available' >&2; exit 3" << true << failed;
    // The sleep is named by its full path because PATH holds only the test's directory while the
    // script starts. The failure comes after OpenOnDesktop has already answered true.
    QTest::newRow("ends in failure later") << "/bin/sleep 0.2; exit 4" << true << failed;
    QTest::newRow("killed") << "kill -9 $$" << true << failed;
    // The script is found and executable but its interpreter does not exist, so it cannot start:
    // the answer is still true, and the message differs from that of an opener that ran and
    // failed.
    QTest::newRow("cannot run") << "#!/nonexistent/interpreter" << true
                                << "Aucun programme n'a pu ouvrir l'adresse « %1 ».";
    QTest::newRow("no opener, no browser") << "" << false << "";
}

// The desktop's opener is waited for without holding the window: its
// failure reaches the error display with the address.
void TestAsUrlLabel::desktopOpener()
{
    QFETCH(QString, opener);
    QFETCH(bool, handed);
    QFETCH(QString, error);
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    if (!opener.isEmpty()) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // A body with its own "#!" line is kept; any other gets the shell's, so "exit 0" becomes
        // "#!/bin/sh", then "exit 0".
        const QString body = opener.startsWith(QLatin1String("#!")) ? opener + QLatin1Char('\n')
                                                                     : QStringLiteral("#!/bin/sh\n") + opener + QLatin1Char('\n');
        script.write(body.toUtf8());
        // Closed before it is run: this writes the text out, and Linux refuses to execute a file
        // still open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // Replaces PATH instead of adding to it, so that the machine's own xdg-open cannot be found.
    // BROWSER goes too, or the row without an opener could find a browser.
    qputenv("PATH", QFile::encodeName(bin.path()));
    qunsetenv("BROWSER");
    QStringList shown;
    Application->ErrorBox = [&shown](const QString &, const QString &text) { shown << text; };
    const QString address = QStringLiteral("mailto:docteur.vardosse@example.org?subject=a&body=b");
    const bool result = TAsUrlLabel::OpenOnDesktop(QUrl(address));
    // Put back before the first check, since a failing check returns from the function at once and
    // would leave later tests with the changed environment.
    qputenv("PATH", path);
    // A null value means that BROWSER was not set, and it then stays unset.
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    QCOMPARE(result, handed);
    // The opener's process goes once its end has been handled, which
    // queues the report.
    TRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess *>().isEmpty());
    QVERIFY(RunQueuedCalls(2));
    Application->ErrorBox = nullptr;
    // The whole list is compared: one message holding the address, or none, so a failure reported
    // twice does not pass.
    QCOMPARE(shown, error.isEmpty() ? QStringList() : QStringList{error.arg(address)});
}

// An opener failing while the application holds the input (a print being
// handed over): its box comes once the input is given back, when it can be
// answered.
void TestAsUrlLabel::openerFailingWhileInputIsHeld()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 3\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    QList<bool> heldWhenShown;
    Application->ErrorBox = [&heldWhenShown](const QString &, const QString &) { heldWhenShown << InputHeld(); };
    // Held before the opener starts, so its failure is certain to come during the hold.
    Application->HoldInput();
    const bool handed = TAsUrlLabel::OpenOnDesktop(QUrl(QStringLiteral("mailto:docteur.vardosse@example.org")));
    qputenv("PATH", path);
    QVERIFY(handed);
    // The opener's process goes once its end has been handled.
    TRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess *>().isEmpty());
    // The queued calls get their turn while the input is still held; otherwise the empty list
    // below could just mean that the report had not run yet.
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(heldWhenShown, QList<bool>{});
    Application->ReleaseInput();
    TRY_VERIFY(!heldWhenShown.isEmpty());
    // One entry, false: the box came once, and the input was free by then.
    QCOMPARE(heldWhenShown, QList<bool>{false});
    Application->ErrorBox = nullptr;
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    InstallFontSubstitutions();
    TestAsUrlLabel test;
    // The result is the number of failed tests, so the program exits with 0 only when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_asurllabel.moc"
