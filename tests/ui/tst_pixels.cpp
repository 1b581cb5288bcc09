// SPDX-License-Identifier: GPL-3.0-or-later
// The three windows and the printed page, pixel for pixel, against pictures
// of them kept in tests/ui/pixels: the main window at start-up, the About
// box in mid-fade (the fader driven step by step to a fixed place) and the
// sheet's PDF rasterised by pdftoppm. Any difference fails, and the picture
// made is left beside the test for a look.
//
// After a change meant to alter what the user sees, make the pictures again
// with the changed build and commit them:
//   QUOBELIN_WRITE_PIXELS=tests/ui/pixels QT_QPA_PLATFORM=offscreen build/tests/ui/tst_pixels
#include <QtTest>

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "ProgramFixture.h"
#include "TryWait.h"

namespace {

// Steps of the fader after the first line is fully shown: 12 of the 25
// steps to the second.
constexpr int FaderTicks = 12;
// A fixed examination date, so that the pictures do not depend on the day.
const QString ExamDate = QStringLiteral("20/12/2026");
constexpr int SheetDpi = 100;

QImage sheetPicture()
{
    const QByteArray pdf = QuickReportImage->RenderPdf(300);
    if (pdf.isEmpty())
        return {};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("sheet.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(SheetDpi),
                                                QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                file.fileName(), dir.filePath(QStringLiteral("sheet"))});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return {};
    return QImage(dir.filePath(QStringLiteral("sheet.png")));
}

} // namespace

class TestPixels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void unchanged_data();
    void unchanged();

private:
    QStringList errors_, questions_;
    int answer_ = 0;
};

void TestPixels::initTestCase()
{
    QVERIFY(StartProgram(errors_, questions_, answer_));
    Form1->EditEXAMEN->SetText(ExamDate);
    TRY_VERIFY(QuickReportImage != nullptr);
}

void TestPixels::unchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("main window") << "main";
    QTest::newRow("About box in mid-fade") << "about";
    QTest::newRow("printed sheet") << "sheet";
}

void TestPixels::unchanged()
{
    QFETCH(QString, name);
    QImage made;
    if (name == QLatin1String("main")) {
        made = Form1->grab().toImage();
    } else if (name == QLatin1String("about")) {
        TTextFader *fader = ProposForm->TextFader1;
        while (fader->CurrentIndex() != 0 || fader->Progress() != 100)
            fader->Tick();
        for (int i = 0; i < FaderTicks; ++i)
            fader->Tick();
        QCOMPARE(fader->CurrentIndex(), 1);
        QCOMPARE(fader->Progress(), 48);
        made = ProposForm->grab().toImage();
    } else {
        made = sheetPicture();
        QVERIFY2(!made.isNull(), "the sheet could not be rendered and rasterised (pdftoppm)");
    }
    made = made.convertToFormat(QImage::Format_RGB32);

    const QString written = qEnvironmentVariable("QUOBELIN_WRITE_PIXELS");
    if (!written.isEmpty()) {
        QVERIFY(QDir().mkpath(written));
        QVERIFY(made.save(QDir(written).filePath(name + QLatin1String(".png"))));
        return;
    }

    const QString referencePath = QStringLiteral(QUOBELIN_PIXELS_DIR "/%1.png").arg(name);
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!reference.isNull(), qPrintable(referencePath));
    const QString madePath = QDir::current().filePath(QStringLiteral("pixels-%1.png").arg(name));
    if (made.size() != reference.size()) {
        made.save(madePath);
        QFAIL(qPrintable(QStringLiteral("%1 x %2 instead of %3 x %4; made: %5")
                             .arg(made.width()).arg(made.height())
                             .arg(reference.width()).arg(reference.height()).arg(madePath)));
    }
    qint64 differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < made.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(made.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        for (int x = 0; x < made.width(); ++x) {
            if (a[x] != b[x]) {
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    if (differing > 0) {
        made.save(madePath);
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ, the first at %2,%3 (%4 instead of %5); made: %6")
                             .arg(differing).arg(first.x()).arg(first.y())
                             .arg(QColor(made.pixel(first)).name(), QColor(reference.pixel(first)).name(),
                                  madePath)));
    }
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestPixels test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pixels.moc"
