// SPDX-License-Identifier: GPL-3.0-or-later
// The painted elements on a screen at 200 % (this test runs with
// QT_SCALE_FACTOR=2): a picture element reads the double-size drawing for
// its screen and shows its pixels one for one, at the element's size; the
// fading line is composed in the screen's pixels, so its text is as sharp as
// text drawn straight onto the window.
#include <QtTest>

#include <QPainter>
#include <QTemporaryDir>

#include "ExtCtrls.h"
#include "Forms.h"
#include "TextFader.h"

namespace {

// A button picture and its double-size drawing: the page is white in both,
// the glyph one colour at single size and another at double size, so that a
// pixel tells which drawing is on screen.
bool writePictures(const QString &single, const QString &twice)
{
    QImage one(48, 25, QImage::Format_RGB32);
    one.fill(QColor(255, 0, 255));
    QPainter(&one).fillRect(16, 3, 16, 19, Qt::green);
    QImage two(96, 50, QImage::Format_RGB32);
    two.fill(QColor(255, 0, 255));
    QPainter p(&two);
    p.fillRect(32, 6, 32, 38, Qt::blue);
    // A detail one pixel wide: the single size cannot show it.
    p.fillRect(47, 6, 1, 38, Qt::yellow);
    p.end();
    return one.save(single) && two.save(twice);
}

} // namespace

class TestScaled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pictureAtTheScreensScale();
    void fadingLineInTheScreensPixels();
};

void TestScaled::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TestScaled::pictureAtTheScreensScale()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("button.png"));
    QVERIFY(writePictures(path, dir.filePath(QStringLiteral("button@2x.png"))));

    QWidget window;
    window.resize(100, 50);
    auto *image = new TImage(&window);
    image->SetAutoSize(true);
    image->SetBounds(10, 10, 1, 1);
    image->SetPicture(path);
    image->SetTransparent(true);
    // Sized in the window's units, drawn in the screen's pixels.
    QCOMPARE(image->size(), QSize(48, 25));
    QCOMPARE(image->Picture().size(), QSize(96, 50));
    QCOMPARE(image->Picture().devicePixelRatio(), 2.0);

    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(200, 100));
    QCOMPARE(shown.pixelColor(20 + 40, 20 + 20), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(20 + 47, 20 + 20), QColor(Qt::yellow));
    QCOMPARE(shown.pixelColor(20 + 46, 20 + 20), QColor(Qt::blue));
    // The key colour of the double-size drawing is see-through as well.
    QVERIFY(shown.pixelColor(20 + 2, 20 + 2) != QColor(255, 0, 255));
}

void TestScaled::fadingLineInTheScreensPixels()
{
    QWidget window;
    window.resize(402, 236);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    auto *fader = new TTextFader(&window);
    fader->setGeometry(8, 152, 377, 25);
    fader->SetTransparent(true);
    fader->SetFontColor(clWhite);
    fader->Lines = QStringList{QStringLiteral("Diplôme universitaire")};
    while (fader->CurrentIndex() < 0 || fader->Progress() != 100)
        fader->Tick();

    const QImage &frame = fader->ComposeFrame();
    QCOMPARE(frame.size(), QSize(754, 50));
    QCOMPARE(frame.devicePixelRatio(), 2.0);

    // The same text drawn straight at 200 %: the frame holds exactly it.
    QImage direct(754, 50, QImage::Format_RGB32);
    direct.setDevicePixelRatio(2);
    direct.fill(Qt::black);
    {
        QPainter painter(&direct);
        painter.setFont(fader->font());
        painter.setPen(Qt::white);
        const TFaderTextLayout layout = FaderTextLayout(QFontMetrics(fader->font()), fader->size(),
                                                        fader->CurrentText(), fader->Alignment, fader->WordWrap);
        painter.drawText(layout.rect, layout.flags, fader->CurrentText());
    }
    QCOMPARE(frame.convertToFormat(QImage::Format_RGB32), direct);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestScaled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaled.moc"
