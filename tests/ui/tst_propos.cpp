// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QContextMenuEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "BuildSettings.h"
#include "Forms.h"
#include "Propos.h"
#include "QueuedCalls.h"
#include "TryWait.h"

namespace {

TForm *MainStub = nullptr;

QPoint centreOf(const QWidget *element)
{
    return element->geometry().center();
}

// Shows the box modally, runs the action once it is on screen, and returns
// whether the modal call ended by itself. A watchdog closes the box after a
// few seconds so that a failure cannot hang the test.
bool showModalWhile(const std::function<void()> &action, int *result = nullptr)
{
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, ProposForm, [&] {
        timedOut = true;
        ProposForm->Close();
    });
    QTimer::singleShot(0, ProposForm, [&] {
        if (QTest::qWaitForWindowExposed(ProposForm))
            action();
        watchdog.start(3000);
    });
    const int r = ProposForm->ShowModal();
    if (result)
        *result = r;
    return !timedOut;
}

QWindow *boxWindow()
{
    return ProposForm->windowHandle();
}

} // namespace

class TestPropos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outline_data();
    void outline();
    void lineCyclesWhileHidden();
    void fadingLineStandsOnTheBackground();
    void rightClickCloses_data();
    void rightClickCloses();
    void contextMenuKeyCloses_data();
    void contextMenuKeyCloses();
    void hoverChangesTheLinkLook();
    void leftClickOpensTheLink_data();
    void leftClickOpensTheLink();
    void keyboardOpensTheLinks();
    void placedOnceThenKeptWhereItIs();

private:
    // The box's native window, made when the box was created.
    WId window_ = 0;
};

void TestPropos::initTestCase()
{
    // The first form becomes the main window; the box must not be it.
    Application->CreateForm(MainStub);
    Application->CreateForm(ProposForm);
    QVERIFY(ProposForm);
    QVERIFY(!ProposForm->isVisible());
    // Its window exists, hidden, before it is first shown.
    window_ = ProposForm->internalWinId();
    QVERIFY(window_ != 0);
}

void TestPropos::outline_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("inside");
    QTest::newRow("left strip, column 0") << QPoint(0, 118) << false;
    QTest::newRow("left strip, column 2") << QPoint(2, 118) << false;
    QTest::newRow("first column kept") << QPoint(3, 118) << true;
    QTest::newRow("top strip, row 1") << QPoint(200, 1) << false;
    QTest::newRow("first row kept") << QPoint(200, 2) << true;
    QTest::newRow("last column") << QPoint(401, 118) << true;
    QTest::newRow("last row") << QPoint(200, 235) << true;
    QTest::newRow("top-left corner") << QPoint(6, 5) << false;
    QTest::newRow("top-right corner") << QPoint(398, 4) << false;
    QTest::newRow("bottom-left corner") << QPoint(5, 232) << false;
    QTest::newRow("bottom-right corner") << QPoint(399, 233) << false;
    QTest::newRow("inside the top-left rounding") << QPoint(20, 20) << true;
    QTest::newRow("centre") << QPoint(201, 118) << true;
}

void TestPropos::outline()
{
    QFETCH(QPoint, point);
    QFETCH(bool, inside);
    const QRegion outline = ProposForm->mask();
    QVERIFY(!outline.isEmpty());
    QCOMPARE(outline.contains(point), inside);
}

void TestPropos::lineCyclesWhileHidden()
{
    TTextFader *fader = ProposForm->TextFader1;
    QVERIFY(!ProposForm->isVisible());
    QVERIFY(fader->Active());
    // Nothing ticks while the box is hidden.
    for (QTimer *timer : ProposForm->findChildren<QTimer *>())
        QVERIFY(!timer->isActive());

    // Opening the box later goes on from where the cycle stands by then:
    // three changes (3 x 1970 ms) on, the same step of the line three further.
    while (fader->CurrentIndex() != 4 || fader->Progress() != 40)
        fader->Tick();
    qint64 now = 0;
    fader->SetClock([&now] { return now; });
    now += 3 * 1970;
    QVERIFY(showModalWhile([&] {
        QCOMPARE(fader->CurrentIndex(), 7);
        QCOMPARE(fader->Progress(), 40);
        ProposForm->Close();
    }));
    fader->SetClock(TTextFader::MonotonicClock);
}

void TestPropos::fadingLineStandsOnTheBackground()
{
    TTextFader *fader = ProposForm->TextFader1;
    while (fader->Progress() != 100)
        fader->Tick();
    // Its first column carries no text: there the background picture shows.
    const QImage frame = fader->ComposeFrame().copy();
    const QImage picture = ProposForm->Image1->Picture().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        QCOMPARE(QColor(frame.pixel(0, y)), QColor(picture.pixel(fader->x(), fader->y() + y)));
}

void TestPropos::rightClickCloses_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("e-mail link") << "AsUrlLabel2";
    QTest::newRow("web link") << "AsUrlLabel3";
    QTest::newRow("fading line") << "TextFader1";
    QTest::newRow("title") << "Label3D4";
    QTest::newRow("author's name") << "Label5";
    QTest::newRow("background") << "Image1";
}

void TestPropos::rightClickCloses()
{
    QFETCH(QString, element);
    QWidget *const target = [&]() -> QWidget * {
        TProposForm *f = ProposForm;
        const std::pair<const char *, QWidget *> elements[] = {
            {"AsUrlLabel2", f->AsUrlLabel2}, {"AsUrlLabel3", f->AsUrlLabel3},
            {"TextFader1", f->TextFader1},   {"Label3D4", f->Label3D4},
            {"Label5", f->Label5},           {"Image1", f->Image1}};
        for (const auto &[name, widget] : elements) {
            if (element == QLatin1String(name))
                return widget;
        }
        return nullptr;
    }();
    QVERIFY(target);
    // Over the background only, away from every other element.
    const QPoint point = target == ProposForm->Image1 ? QPoint(20, 120) : centreOf(target);
    QCOMPARE(ProposForm->childAt(point), target);

    int result = 0;
    QVERIFY2(showModalWhile([&] { QTest::mouseClick(boxWindow(), Qt::RightButton, {}, point); }, &result),
             "the box stayed open");
    QCOMPARE(result, 2);
    QVERIFY(!ProposForm->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    // Hidden, not destroyed: the next showing uses the same window.
    QCOMPARE(ProposForm->internalWinId(), window_);
}

void TestPropos::contextMenuKeyCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
}

// The window system turns the Menu key into a keyboard request to the
// window (the real key is exercised under X by the end-to-end test);
// Shift+F10 and Escape arrive as the keys themselves.
void TestPropos::contextMenuKeyCloses()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY2(showModalWhile([key, modifiers] {
                 if (key != Qt::Key_Menu) {
                     QTest::keyClick(boxWindow(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                     return;
                 }
                 QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(201, 118), ProposForm->mapToGlobal(QPoint(201, 118)));
                 QCoreApplication::sendEvent(boxWindow(), &request);
             }),
             "the box stayed open");
    QVERIFY(!ProposForm->isVisible());
    QCOMPARE(ProposForm->internalWinId(), window_);
}

void TestPropos::hoverChangesTheLinkLook()
{
    TAsUrlLabel *link = ProposForm->AsUrlLabel2;
    QVERIFY(showModalWhile([&] {
        const QString address = link->Caption();
        QTest::mouseMove(boxWindow(), centreOf(link));
        TRY_VERIFY(link->Hovered());
        QCOMPARE(link->FontColor(), TColor(8454143));
        QVERIFY(link->Font().underline());
        QCOMPARE(link->Caption(), address);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseMove(boxWindow(), QPoint(20, 120));
        TRY_VERIFY(!link->Hovered());
        QCOMPARE(link->FontColor(), clWhite);
        QVERIFY(!link->Font().underline());
        QCOMPARE(link->Caption(), address);
        ProposForm->Close();
    }));
}

void TestPropos::leftClickOpensTheLink_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("e-mail") << true << QStringLiteral(QUOBELIN_AUTHOR_EMAIL)
                            << QUrl(QStringLiteral("mailto:" QUOBELIN_AUTHOR_EMAIL));
    QTest::newRow("web site") << false << QStringLiteral(QUOBELIN_AUTHOR_WEB)
                              << QUrl(QStringLiteral(QUOBELIN_AUTHOR_WEB));
}

void TestPropos::leftClickOpensTheLink()
{
    QFETCH(bool, mail);
    QFETCH(QString, caption);
    QFETCH(QUrl, opened);

    TAsUrlLabel *link = mail ? ProposForm->AsUrlLabel2 : ProposForm->AsUrlLabel3;
    QCOMPARE(link->Caption(), caption);
    QList<QUrl> requests;
    const auto saved = TAsUrlLabel::UrlOpener;
    TAsUrlLabel::UrlOpener = [&](const QUrl &url) {
        requests << url;
        return true;
    };
    QVERIFY(showModalWhile([&] {
        QTest::mouseClick(boxWindow(), Qt::LeftButton, {}, centreOf(link));
        QCOMPARE(requests, QList<QUrl>{opened});
        QVERIFY(RunQueuedCalls(2));
        QVERIFY2(ProposForm->isVisible(), "the box closed on a left click");
        ProposForm->Close();
    }));
    TAsUrlLabel::UrlOpener = saved;
}

// At each opening the box itself holds the focus: Return, Enter and Space
// open nothing, even after a link held the focus when the box last closed.
// Tab and Shift+Tab then move between the two links, and those keys open
// the one that holds the focus; the box stays open.
void TestPropos::keyboardOpensTheLinks()
{
    TAsUrlLabel *mail = ProposForm->AsUrlLabel2;
    TAsUrlLabel *web = ProposForm->AsUrlLabel3;
    QList<QUrl> requests;
    const auto saved = TAsUrlLabel::UrlOpener;
    TAsUrlLabel::UrlOpener = [&](const QUrl &url) {
        requests << url;
        return true;
    };
    const QUrl mailUrl(QStringLiteral("mailto:" QUOBELIN_AUTHOR_EMAIL));
    const QUrl webUrl(QStringLiteral(QUOBELIN_AUTHOR_WEB));
    // Keys go to the box's focus element, as the keyboard's would.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(ProposForm->focusWidget(), k, m);
    };
    const auto keysAtOpening = [&] {
        QCOMPARE(ProposForm->focusWidget(), ProposForm);
        key(Qt::Key_Return);
        key(Qt::Key_Space);
        key(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(ProposForm->focusWidget(), ProposForm);
    };
    QVERIFY(showModalWhile([&] {
        keysAtOpening();
        key(Qt::Key_Tab);
        QCOMPARE(ProposForm->focusWidget(), mail);
        key(Qt::Key_Tab);
        QCOMPARE(ProposForm->focusWidget(), web);
        key(Qt::Key_Return);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(ProposForm->focusWidget(), mail);
        key(Qt::Key_Space);
        key(Qt::Key_Enter, Qt::KeypadModifier);
        TRY_COMPARE(requests, (QList<QUrl>{webUrl, mailUrl, mailUrl}));
        QVERIFY2(ProposForm->isVisible(), "the box closed on a link");
        ProposForm->Close();
    }));
    QVERIFY(showModalWhile([&] {
        keysAtOpening();
        ProposForm->Close();
    }));
    QCOMPARE(requests, (QList<QUrl>{webUrl, mailUrl, mailUrl}));
    TAsUrlLabel::UrlOpener = saved;
}

void TestPropos::placedOnceThenKeptWhereItIs()
{
    // Whichever test showed it first, the box was centred then.
    const QRect screen = ProposForm->screen()->geometry();
    const QPoint centred(screen.x() + (screen.width() - 402) / 2, screen.y() + (screen.height() - 236) / 2);
    QPoint shownAt;
    QVERIFY(showModalWhile([&] {
        shownAt = ProposForm->pos();
        QCOMPARE(ProposForm->size(), QSize(402, 236));
        ProposForm->move(centred + QPoint(-40, 30));
        ProposForm->Close();
    }));
    QCOMPARE(shownAt, centred);
    // Shown again where it was, not centred anew.
    QVERIFY(showModalWhile([&] {
        shownAt = ProposForm->pos();
        ProposForm->Close();
    }));
    QCOMPARE(shownAt, centred + QPoint(-40, 30));
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TestPropos test;
    const int failures = QTest::qExec(&test, argc, argv);
    application.DestroyObjects();
    return failures;
}

#include "tst_propos.moc"
