// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QPainter>
#include <QTimer>

#include "TextFader.h"
#include "TryWait.h"

namespace {

const QRect FaderPlace(8, 152, 377, 25);

// A plain window of one colour with a fader where the About box has it.
struct Scene {
    QWidget window;
    TTextFader *fader = nullptr;

    explicit Scene(QColor background, const QStringList &lines = {})
    {
        window.resize(402, 236);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
        fader = new TTextFader(&window);
        fader->setGeometry(FaderPlace);
        fader->SetTransparent(true);
        fader->SetFontColor(clWhite);
        fader->Lines = lines;
    }
    // Adds an element stacked over everything created so far.
    template <class T>
    T *add(T *element)
    {
        element->setParent(&window);
        return element;
    }
};

// An element that paints colour a, and colour b from column split on.
struct Patch : QWidget {
    QColor a, b;
    int split;
    Patch(QRect place, QColor left, QColor right = {}, int from = 1 << 20) : a(left), b(right), split(from)
    {
        setGeometry(place);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, std::min(split, width()), height()), a);
        if (split < width())
            painter.fillRect(QRect(split, 0, width() - split, height()), b);
    }
};

void tick(TTextFader &fader, int times)
{
    for (int i = 0; i < times; ++i)
        fader.Tick();
}

// Rows of the frame that hold at least one pixel other than the background.
QVector<int> inkRows(const QImage &frame, QRgb background)
{
    QVector<int> rows;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) != background) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

// Number of separate bands of consecutive ink rows.
int inkBands(const QVector<int> &rows)
{
    int bands = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows[i] != rows[i - 1] + 1)
            ++bands;
    }
    return bands;
}

} // namespace

class TestTextFader : public QObject {
    Q_OBJECT
private slots:
    void stepsOfAChange_data();
    void stepsOfAChange();
    void cyclesWithoutEnd();
    void repeatCountStopsOnTheLastLine();
    void timerRunsOnlyWhileShown();
    void timerRunsTheCycle();
    void repaintsOnlyItsArea();
    void clockRule_data();
    void clockRule();

    void mixingRule_data();
    void mixingRule();
    void capturesOnlyWhatLiesBeneath();
    void recapturesWhenBeneathChanges();

    void verticalOffset_data();
    void verticalOffset();
    void textPlacement();
};

void TestTextFader::stepsOfAChange_data()
{
    QTest::addColumn<int>("fadeStep");
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QList<int>>("intervals");

    QList<int> progress, intervals;
    for (int step = 1; step <= 25; ++step) {
        progress << 4 * step;
        intervals << (step < 25 ? 30 : 1250);
    }
    QTest::newRow("25 steps of 4") << 4 << progress << intervals;
    QTest::newRow("last step capped at 100") << 30 << QList<int>{30, 60, 90, 100}
                                             << QList<int>{30, 30, 30, 1250};
}

void TestTextFader::stepsOfAChange()
{
    QFETCH(int, fadeStep);
    QFETCH(QList<int>, progress);
    QFETCH(QList<int>, intervals);

    Scene scene(Qt::black, {"Premier", "Second"});
    TTextFader &fader = *scene.fader;
    fader.FadeStep = fadeStep;
    QCOMPARE(fader.CurrentIndex(), -1);
    QCOMPARE(fader.CurrentText(), QString());
    QCOMPARE(fader.Progress(), 100);

    fader.SetActive(true);
    QVERIFY(fader.Active());
    QCOMPARE(fader.Interval(), 5);
    // Nothing ticks while the fader is not shown.
    auto *timer = fader.findChild<QTimer *>();
    QVERIFY(timer && !timer->isActive());

    // The first line fades in from an empty text.
    for (int i = 0; i < progress.size(); ++i) {
        QCOMPARE(fader.Tick(), intervals[i]);
        QCOMPARE(fader.Progress(), progress[i]);
        QCOMPARE(fader.CurrentIndex(), 0);
        QCOMPARE(fader.CurrentText(), QStringLiteral("Premier"));
        QCOMPARE(fader.PreviousText(), QString());
    }
    // The next tick starts the change to the second line.
    QCOMPARE(fader.Tick(), 30);
    QCOMPARE(fader.CurrentIndex(), 1);
    QCOMPARE(fader.CurrentText(), QStringLiteral("Second"));
    QCOMPARE(fader.PreviousText(), QStringLiteral("Premier"));
    QCOMPARE(fader.Progress(), progress.first());
}

void TestTextFader::cyclesWithoutEnd()
{
    QStringList lines;
    for (int i = 1; i <= 9; ++i)
        lines << QStringLiteral("Ligne %1").arg(i);
    Scene scene(Qt::black, lines);
    TTextFader &fader = *scene.fader;
    fader.SetActive(true);

    for (int pass = 0; pass < 3; ++pass) {
        for (int line = 0; line < 9; ++line) {
            tick(fader, 25);
            QCOMPARE(fader.CurrentIndex(), line);
            QCOMPARE(fader.CurrentText(), lines[line]);
            QCOMPARE(fader.PreviousText(), pass == 0 && line == 0 ? QString() : lines[(line + 8) % 9]);
            QCOMPARE(fader.Progress(), 100);
        }
    }
    QVERIFY(fader.Active());
}

void TestTextFader::repeatCountStopsOnTheLastLine()
{
    Scene scene(Qt::black, {"A", "B"});
    TTextFader &fader = *scene.fader;
    fader.RepeatCount = 2;
    fader.SetActive(true);
    tick(fader, 4 * 25);
    QCOMPARE(fader.CurrentIndex(), 1);
    QVERIFY(fader.Active());
    fader.Tick();
    QVERIFY(!fader.Active());
    QCOMPARE(fader.CurrentIndex(), 1);
    QCOMPARE(fader.Progress(), 100);
}

// A clock the test moves by hand, in ms.
struct HandClock {
    qint64 now = 100000;
    TTextFader::Clock clock()
    {
        return [this] { return now; };
    }
};

QStringList nineLines()
{
    QStringList lines;
    for (int i = 1; i <= 9; ++i)
        lines << QStringLiteral("Ligne %1").arg(i);
    return lines;
}

void TestTextFader::timerRunsOnlyWhileShown()
{
    HandClock hand;
    Scene scene(Qt::black, nineLines());
    TTextFader &fader = *scene.fader;
    fader.SetClock(hand.clock());
    fader.SetActive(true);
    auto *timer = fader.findChild<QTimer *>();

    // Hidden: ten seconds go by and nothing runs.
    hand.now += 10000;
    QCoreApplication::processEvents();
    QVERIFY(!timer->isActive());
    QCOMPARE(fader.CurrentIndex(), -1);

    // Shown: the place the clock gives, then a timer for the next step.
    // 10000 ms = 5 + 5 * 1970 + 4 * 30 + 25: the sixth change, after its
    // fifth step, the next one 5 ms away.
    scene.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    QCOMPARE(fader.CurrentIndex(), 5);
    QCOMPARE(fader.Progress(), 20);
    QVERIFY(timer->isActive());
    QVERIFY2(timer->remainingTime() <= 5, qPrintable(QString::number(timer->remainingTime())));

    scene.window.hide();
    QVERIFY(!timer->isActive());
}

void TestTextFader::timerRunsTheCycle()
{
    Scene scene(Qt::black, {"Premier", "Second"});
    TTextFader &fader = *scene.fader;
    scene.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    fader.SetActive(true);
    // While shown, the first tick comes at once and the cycle goes on.
    TRY_COMPARE_WITH_TIMEOUT(fader.CurrentIndex(), 0, 1000);
    TRY_COMPARE_WITH_TIMEOUT(fader.Progress(), 100, 5000);
    TRY_COMPARE_WITH_TIMEOUT(fader.CurrentIndex(), 1, 5000);
    QCOMPARE(fader.PreviousText(), QStringLiteral("Premier"));
}

void TestTextFader::repaintsOnlyItsArea()
{
    // Records the places painted in the window and its elements.
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                QRegion region = static_cast<QPaintEvent *>(event)->region();
                auto *widget = static_cast<QWidget *>(watched);
                if (!widget->isWindow())
                    region.translate(widget->pos());
                painted += region;
            }
            return false;
        }
    };
    Scene scene(Qt::black, {"Premier", "Second"});
    auto *beneath = new Patch(QRect(0, 140, 60, 20), Qt::red);
    beneath->setParent(&scene.window);
    beneath->stackUnder(scene.fader);
    scene.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    QCoreApplication::processEvents();

    PaintLog log;
    scene.window.installEventFilter(&log);
    beneath->installEventFilter(&log);
    scene.fader->installEventFilter(&log);
    scene.fader->SetActive(true);
    TRY_VERIFY_WITH_TIMEOUT(scene.fader->CurrentIndex() == 0 && scene.fader->Progress() >= 12, 2000);
    QVERIFY(!log.painted.isEmpty());
    QCOMPARE(log.painted.united(FaderPlace), QRegion(FaderPlace));
}

// Where a timer keeping exact time stands after some time: 5 ms to the
// first tick, steps 30 ms apart, 25 steps to a change, 1250 ms of hold, so a
// change starts every 1970 ms and a pass through nine lines takes 17730 ms.
void TestTextFader::clockRule_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("progress");

    QTest::newRow("activation") << qint64(0) << 0 << -1 << 100;
    QTest::newRow("just before the first tick") << qint64(4) << 0 << -1 << 100;
    QTest::newRow("first tick") << qint64(5) << 1 << 0 << 4;
    QTest::newRow("just before a step") << qint64(34) << 1 << 0 << 4;
    QTest::newRow("a step") << qint64(35) << 2 << 0 << 8;
    QTest::newRow("just before the end of a fade") << qint64(724) << 24 << 0 << 96;
    QTest::newRow("end of a fade") << qint64(725) << 25 << 0 << 100;
    QTest::newRow("just before the end of a hold") << qint64(1974) << 25 << 0 << 100;
    QTest::newRow("end of a hold") << qint64(1975) << 26 << 1 << 4;
    QTest::newRow("mid-fade of the second change") << qint64(1975 + 11 * 30 + 29) << 37 << 1 << 48;
    QTest::newRow("just before the end of a pass") << qint64(17734) << 225 << 8 << 100;
    QTest::newRow("end of a pass") << qint64(17735) << 226 << 0 << 4;
    QTest::newRow("ten passes on, fourth step") << qint64(5 + 90 * 1970 + 3 * 30) << 2254 << 0 << 16;
}

void TestTextFader::clockRule()
{
    QFETCH(qint64, elapsed);
    QFETCH(int, ticks);
    QFETCH(int, index);
    QFETCH(int, progress);
    const QStringList lines = nineLines();

    TFaderTiming timing;
    QCOMPARE(timing.TicksAt(elapsed), qint64(ticks));

    // Shown after `elapsed`, the fader stands where `ticks` ticks bring it.
    HandClock hand;
    Scene shown(Qt::black, lines);
    shown.fader->SetClock(hand.clock());
    shown.fader->SetActive(true);
    hand.now += elapsed;
    shown.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));

    Scene ticked(Qt::black, lines);
    tick(*ticked.fader, ticks);

    for (TTextFader *fader : {shown.fader, ticked.fader}) {
        QCOMPARE(fader->CurrentIndex(), index);
        QCOMPARE(fader->Progress(), progress);
    }
    QCOMPARE(shown.fader->CurrentText(), ticked.fader->CurrentText());
    QCOMPARE(shown.fader->PreviousText(), ticked.fader->PreviousText());
    QCOMPARE(shown.fader->Interval(), ticked.fader->Interval());
    QCOMPARE(shown.fader->ComposeFrame(), ticked.fader->ComposeFrame());
}

// Background (121, 200, 15), white text, progress 36 (nine steps):
//   no ink:       121*36/100 + 121*64/100 = 43 + 77 = 120; 72 + 128 = 200; 5 + 9 = 14
//   current ink:  255*36/100 + 121*64/100 = 91 + 77 = 168; 91 + 128 = 219; 91 + 9 = 100
//   previous ink: 121*36/100 + 255*64/100 = 43 + 163 = 206; 72 + 163 = 235; 5 + 163 = 168
// Mixing before truncating would give 121, 169 and 207 for red.
void TestTextFader::mixingRule_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("ink");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("fade-in, no ink") << 9 << false << qRgb(120, 200, 14);
    QTest::newRow("fade-in, ink of the current line") << 9 << true << qRgb(168, 219, 100);
    QTest::newRow("cross-fade, no ink") << 25 + 9 << false << qRgb(120, 200, 14);
    QTest::newRow("cross-fade, ink of the previous line") << 25 + 9 << true << qRgb(206, 235, 168);
}

void TestTextFader::mixingRule()
{
    QFETCH(int, ticks);
    QFETCH(bool, ink);
    QFETCH(QRgb, expected);

    const QRgb background = qRgb(121, 200, 15);
    // The second line has no ink, so every inked pixel belongs to the first.
    const QStringList lines{"HHHHHHHH", " "};
    const QFont font = PixelFont("Liberation Sans", 22, fsBold);

    Scene reference(background, lines);
    reference.fader->setFont(font);
    tick(*reference.fader, 25);
    const QImage full = reference.fader->ComposeFrame().copy();

    Scene scene(background, lines);
    scene.fader->setFont(font);
    tick(*scene.fader, ticks);
    QCOMPARE(scene.fader->Progress(), 36);
    const QImage &frame = scene.fader->ComposeFrame();
    QCOMPARE(frame.size(), FaderPlace.size());

    const QRgb category = ink ? qRgb(255, 255, 255) : background;
    int checked = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            if (full.pixel(x, y) != category)
                continue;
            ++checked;
            if (frame.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x).arg(y)
                                     .arg(QColor(frame.pixel(x, y)).name(), QColor(expected).name())));
        }
    }
    QVERIFY2(checked > 20, "the reference frame has too few pixels of the category");
}

void TestTextFader::capturesOnlyWhatLiesBeneath()
{
    const QColor window(10, 20, 30), a(200, 0, 0), b(0, 200, 0), over(0, 0, 255);
    Scene scene(window);
    // Created before the fader: beneath it. The patch overlaps the fader's
    // columns 0..51 and rows 0..7; its own column 30 is the fader's 22.
    auto *beneath = new Patch(QRect(0, 140, 60, 20), a, b, 30);
    beneath->setParent(&scene.window);
    beneath->stackUnder(scene.fader);
    // Created after it: painted over it, never part of its frame.
    scene.add(new Patch(FaderPlace, over));

    const QImage frame = scene.fader->ComposeFrame().copy();
    QCOMPARE(QColor(frame.pixel(0, 0)), a);
    QCOMPARE(QColor(frame.pixel(21, 7)), a);
    QCOMPARE(QColor(frame.pixel(22, 0)), b);
    QCOMPARE(QColor(frame.pixel(51, 7)), b);
    QCOMPARE(QColor(frame.pixel(52, 7)), window);
    QCOMPARE(QColor(frame.pixel(51, 8)), window);
    QCOMPARE(QColor(frame.pixel(376, 24)), window);
}

void TestTextFader::recapturesWhenBeneathChanges()
{
    const QColor window(10, 20, 30);
    Scene scene(window, {"Texte"});
    auto *beneath = new Patch(FaderPlace, QColor(200, 0, 0));
    beneath->setParent(&scene.window);
    beneath->stackUnder(scene.fader);
    scene.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    QCOMPARE(QColor(scene.fader->ComposeFrame().pixel(0, 0)), QColor(200, 0, 0));

    beneath->a = QColor(0, 90, 0);
    beneath->update();
    TRY_COMPARE(QColor(scene.fader->ComposeFrame().pixel(0, 0)), QColor(0, 90, 0));

    // The fader's own repaints keep showing the new background.
    tick(*scene.fader, 25);
    QCOMPARE(QColor(scene.fader->ComposeFrame().pixel(0, 0)), QColor(0, 90, 0));
}

void TestTextFader::verticalOffset_data()
{
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<int>("top");
    QTest::newRow("one line, even difference") << 13 << 6;
    QTest::newRow("one line, odd difference, truncated") << 12 << 6;
    QTest::newRow("fills the area") << 25 << 0;
    QTest::newRow("one pixel taller: truncated to 0, not -1") << 26 << 0;
    QTest::newRow("three taller: -1, not -2") << 28 << -1;
    QTest::newRow("three lines") << 39 << -7;
}

void TestTextFader::verticalOffset()
{
    QFETCH(int, textHeight);
    QFETCH(int, top);
    QCOMPARE(FaderTextTop(25, textHeight), top);
}

void TestTextFader::textPlacement()
{
    const QRgb background = qRgb(0, 0, 0);
    auto frameOf = [&](const QString &text, bool wordWrap) {
        Scene scene(background, {text});
        scene.fader->setFont(PixelFont("Liberation Sans", 11));
        scene.fader->WordWrap = wordWrap;
        tick(*scene.fader, 25);
        return scene.fader->ComposeFrame().copy();
    };

    // Centred: as much room left of the ink as right of it.
    const QImage shortLine = frameOf("HHH", true);
    int left = shortLine.width(), right = -1;
    for (int y = 0; y < shortLine.height(); ++y) {
        for (int x = 0; x < shortLine.width(); ++x) {
            if (shortLine.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY(right >= 0);
    QVERIFY2(std::abs(left - (shortLine.width() - 1 - right)) <= 1,
             qPrintable(QStringLiteral("ink from %1 to %2").arg(left).arg(right)));

    // Vertically: the one line stands (25 - line height) / 2 below the top,
    // the rows of ink those of the line drawn there by hand.
    const QFont font = PixelFont("Liberation Sans", 11);
    const QFontMetrics metrics(font);
    QImage byHand(shortLine.size(), QImage::Format_RGB32);
    byHand.fill(background);
    {
        QPainter painter(&byHand);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, (byHand.height() - metrics.height()) / 2, byHand.width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("HHH"));
    }
    QVERIFY((byHand.height() - metrics.height()) / 2 > 0);
    QCOMPARE(inkRows(shortLine, background), inkRows(byHand, background));

    // A line wider than the area wraps at a blank onto a second line.
    const QString longLine = QStringLiteral("DIPLOME INTER UNIVERSITAIRE DE TRAUMATOLOGIE DU SPORT ET MEDECINE");
    QCOMPARE(inkBands(inkRows(frameOf(longLine, true), background)), 2);
    QCOMPARE(inkBands(inkRows(frameOf(longLine, false), background)), 1);

    // "&" is drawn, not taken as an accelerator mark.
    QVERIFY(!inkRows(frameOf("&", true), background).isEmpty());
}

QTEST_MAIN(TestTextFader)
#include "tst_textfader.moc"
