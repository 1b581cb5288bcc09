// SPDX-License-Identifier: GPL-3.0-or-later
// The three windows and the printed page, pixel for pixel, against pictures
// of them kept in tests/ui/pixels: the main window at start-up, the About
// box in mid-fade (the fader driven step by step to a fixed place) and the
// sheet's PDF rasterised by pdftoppm. The text's antialiasing and hinting
// depend on the font stack (FreeType, the fonts, Qt, poppler), so there is
// one folder of pictures per Debian release (debian-12, debian-13), each
// with the versions of the stack it was made with (its file "stack").
//
// Against its own release's pictures any difference fails; the message
// says whether the differing pixels all lie in the text (its antialiasing:
// the stack changed, see "stack") or also elsewhere (the layout or the
// drawing changed). Against the other releases' pictures only the text may
// differ: the layout is one for all. The picture made is left beside the
// test for a look.
//
// After a change meant to alter what the user sees, make the pictures of
// each release again with the changed build (scripts/pixels, and
// scripts/test-debian13 scripts/pixels for Debian 13) and commit them.
#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "Chart.h"
#include "ProgramFixture.h"
#include "TextFader.h"
#include "TryWait.h"

namespace {

// Steps of the fader after the first line is fully shown: 12 of the 25
// steps to the second.
constexpr int FaderTicks = 12;
// A fixed examination date, so that the pictures do not depend on the day.
const QString ExamDate = QStringLiteral("20/12/2026");
constexpr int SheetDpi = 100;
// Around each text: the shadow of a title (3 pixels) and a pixel more of
// antialiasing.
constexpr int TextMargin = 4;

// The release whose pictures apply: "debian-12" from /etc/os-release.
QString releaseName()
{
    QFile file(QStringLiteral("/etc/os-release"));
    QString id, version;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            const QString value = text.section(QLatin1Char('='), 1).remove(QLatin1Char('"'));
            if (text.startsWith(QLatin1String("ID=")))
                id = value;
            else if (text.startsWith(QLatin1String("VERSION_ID=")))
                version = value;
        }
    }
    return id + QLatin1Char('-') + version;
}

// The stack's packages as a folder's "stack" file lists them ("package
// version" a line), with the versions installed here.
QString stackDifference(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("stack")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no stack file");
    QStringList packages, recorded;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#'))) {
            packages << text.section(QLatin1Char(' '), 0, 0);
            recorded << text;
        }
    }
    QProcess query;
    query.start(QStringLiteral("dpkg-query"),
                QStringList{QStringLiteral("-W"), QStringLiteral("-f=${Package} ${Version}\\n")} + packages);
    query.waitForFinished(30000);
    const QStringList here =
        QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList then, now;
    for (const QString &line : recorded) {
        if (here.contains(line))
            continue;
        then << line;
        const QString package = line.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ');
        for (const QString &installed : here)
            if (installed.startsWith(package))
                now << installed;
    }
    if (then.isEmpty())
        return QStringLiteral("the same stack as the pictures'");
    return QStringLiteral("the pictures were made with %1; here: %2")
        .arg(then.join(QLatin1String(", ")), now.join(QLatin1String(", ")));
}

QImage rasterise(const QString &pdf, const QString &prefix, const QStringList &options = {})
{
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   options + QStringList{QStringLiteral("-r"), QString::number(SheetDpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, prefix});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Grows each pixel of the mask to a square of side 2 * margin + 1.
QRegion grown(const QImage &mask, int margin)
{
    QRegion region;
    for (int y = 0; y < mask.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= mask.width(); ++x) {
            const bool set = x < mask.width() && qRed(line[x]) != 0;
            if (set && start < 0)
                start = x;
            if (!set && start >= 0) {
                region += QRect(start - margin, y - margin, x - start + 2 * margin, 2 * margin + 1);
                start = -1;
            }
        }
    }
    return region;
}

// The sheet rasterised, and where its text lies: the pixels that change when
// pdftoppm draws the fonts without antialiasing.
QImage sheetPicture(QRegion &text)
{
    const QByteArray pdf = QuickReportImage->RenderPdf(300);
    if (pdf.isEmpty())
        return {};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("sheet.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    const QImage sheet = rasterise(file.fileName(), dir.filePath(QStringLiteral("sheet")));
    const QImage plain = rasterise(file.fileName(), dir.filePath(QStringLiteral("plain")),
                                   {QStringLiteral("-aa"), QStringLiteral("no")});
    if (sheet.isNull() || plain.size() != sheet.size())
        return {};
    QImage mask(sheet.size(), QImage::Format_RGB32);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            mask.setPixel(x, y, sheet.pixel(x, y) != plain.pixel(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    text = grown(mask, TextMargin);
    return sheet;
}

// Where a window draws text: the widgets that show one (labels, their
// pictures drawn by the build included, fields, the fading line) and the
// chart's title and legend lines.
QRegion windowText(QWidget *window)
{
    QRegion text;
    const auto place = [window](QWidget *widget, const QRect &rect) {
        return QRect(widget->mapTo(window, rect.topLeft()), rect.size()).adjusted(-TextMargin, -TextMargin,
                                                                                   TextMargin, TextMargin);
    };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractButton *>(widget) || dynamic_cast<TTextFader *>(widget))
            text += place(widget, widget->rect());
        if (auto *chart = dynamic_cast<TChart *>(widget)) {
            const TChartLayout layout = chart->Layout();
            for (const TChartTitleLine &line : layout.Title)
                text += place(chart, line.Rect);
            for (const TChartLegendEntry &entry : layout.LegendEntries)
                text += place(chart, entry.TextRect);
        }
    }
    return text;
}

struct Difference {
    qint64 pixels = 0;      // differing
    qint64 outsideText = 0; // of those, outside the text
    QPoint first{-1, -1};
    QPoint firstOutside{-1, -1};
};

Difference compared(const QImage &made, const QImage &reference, const QRegion &text)
{
    Difference d;
    for (int y = 0; y < made.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(made.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        for (int x = 0; x < made.width(); ++x) {
            if (a[x] == b[x])
                continue;
            if (d.pixels++ == 0)
                d.first = QPoint(x, y);
            if (!text.contains(QPoint(x, y)) && d.outsideText++ == 0)
                d.firstOutside = QPoint(x, y);
        }
    }
    return d;
}

QString where(const QPoint &point, const QImage &made, const QImage &reference)
{
    return QStringLiteral("%1,%2 (%3 instead of %4)")
        .arg(point.x())
        .arg(point.y())
        .arg(QColor(made.pixel(point)).name(), QColor(reference.pixel(point)).name());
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
    QRegion text;
    if (name == QLatin1String("main")) {
        made = Form1->grab().toImage();
        text = windowText(Form1);
    } else if (name == QLatin1String("about")) {
        TTextFader *fader = ProposForm->TextFader1;
        while (fader->CurrentIndex() != 0 || fader->Progress() != 100)
            fader->Tick();
        for (int i = 0; i < FaderTicks; ++i)
            fader->Tick();
        QCOMPARE(fader->CurrentIndex(), 1);
        QCOMPARE(fader->Progress(), 48);
        made = ProposForm->grab().toImage();
        text = windowText(ProposForm);
    } else {
        made = sheetPicture(text);
        QVERIFY2(!made.isNull(), "the sheet could not be rendered and rasterised (pdftoppm)");
    }
    made = made.convertToFormat(QImage::Format_RGB32);

    const QString written = qEnvironmentVariable("QUOBELIN_WRITE_PIXELS");
    if (!written.isEmpty()) {
        QVERIFY(QDir().mkpath(written));
        QVERIFY(made.save(QDir(written).filePath(name + QLatin1String(".png"))));
        return;
    }

    const QDir pictures(QStringLiteral(QUOBELIN_PIXELS_DIR));
    const QString release = releaseName();
    const QString madePath = QDir::current().filePath(QStringLiteral("pixels-%1.png").arg(name));
    QVERIFY2(QFile::exists(pictures.filePath(release + QLatin1Char('/') + name + QLatin1String(".png"))),
             qPrintable(QStringLiteral("no pictures for %1 in %2: make them with scripts/pixels")
                            .arg(release, pictures.path())));
    // This release's pictures first: nothing may differ.
    QStringList releases = pictures.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    releases.removeAll(release);
    releases.prepend(release);
    for (const QString &other : releases) {
        const QString referencePath = pictures.filePath(other + QLatin1Char('/') + name + QLatin1String(".png"));
        if (!QFile::exists(referencePath))
            continue;
        const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!reference.isNull(), qPrintable(referencePath));
        if (made.size() != reference.size()) {
            made.save(madePath);
            QFAIL(qPrintable(QStringLiteral("%1 x %2 instead of %3 x %4 (%5's picture): the layout changed; made: %6")
                                 .arg(made.width()).arg(made.height())
                                 .arg(reference.width()).arg(reference.height()).arg(other, madePath)));
        }
        const Difference d = compared(made, reference, text);
        if (d.outsideText > 0) {
            made.save(madePath);
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ from %2's picture, %3 of them outside the text, the "
                                            "first at %4: the layout or the drawing changed; made: %5")
                                 .arg(d.pixels).arg(other).arg(d.outsideText)
                                 .arg(where(d.firstOutside, made, reference), madePath)));
        }
        if (d.pixels == 0)
            continue;
        const QString inText = QStringLiteral("%1 pixels differ from %2's picture, all in the text, the first at %3: "
                                              "its antialiasing")
                                   .arg(d.pixels).arg(other).arg(where(d.first, made, reference));
        if (other == release) {
            made.save(madePath);
            QFAIL(qPrintable(QStringLiteral("%1 (%2); made: %3")
                                 .arg(inText, stackDifference(pictures.filePath(other)), madePath)));
        }
        qInfo("%s, as between the two stacks", qPrintable(inText));
    }
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestPixels test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pixels.moc"
