// SPDX-License-Identifier: GPL-3.0-or-later
// The printed sheet without a printer: the text boxes' line rule, the pie
// series following the main window's, the template's places, and the page
// painted on an image.
#include <QtTest>

#include <algorithm>

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "QuickRpt.h"

namespace {

// Checks the printed sheet from its line breaking up to a rendered PDF. The layout functions are
// first tried with a measure of one unit per character, then with real fonts at printer
// resolutions. Two forms, created once and shared by the tests, supply the report, its elements
// and the main window's pie series. Geometry is kept in millimetres, with element places relative
// to the band inside the margins, and is turned into pixels only for painting. The painting tests
// draw on white images and look for dark pixels, so what reaches the page is compared with what
// the layout promises.
constexpr double Margin = 10.0;
// An A4 sheet in millimetres, with its origin at the paper's corner, not at the margin.
const QRectF Paper(0, 0, 210.0, 297.0);

// One unit per character: the line rule can be written down exactly.
double characters(const QString &text) { return double(text.size()); }

// Makes a blank sheet at the given resolution: at 600 dpi, 210 mm gives 210 * 600 / 25.4 = 4961
// pixels across.
QImage pageImage(int dpi)
{
    QImage image(qRound(Paper.width() * dpi / 25.4), qRound(Paper.height() * dpi / 25.4), QImage::Format_RGB32);
    // The image must carry its resolution, because Qt turns point sizes into pixels through the
    // paint device's dots per metre. Without it, fonts would come out at the default resolution.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

TQRDeviceMap mapFor(int dpi)
{
    // Only the device's resolution is set. ScreenDpi, which sizes the banner's picture, keeps its
    // default unless a test changes it.
    TQRDeviceMap map;
    map.DpiX = map.DpiY = dpi;
    return map;
}

// The stretch of the row through the banner box's middle that holds ink, in
// millimetres from the paper's left edge; only its left and right count.
QRectF bannerInkAcrossItsMiddle(const QImage &page, int dpi)
{
    const TQRImage *banner = QuickReportImage->QRImage1;
    const int y = qRound((Margin + banner->Bounds.center().y()) * dpi / 25.4);
    // The scan stops two pixels past the box's right edge: a picture that spills over is still
    // noticed, while the elements further right, which start at 46.57 mm, stay out of the measure.
    const int end = qRound((Margin + banner->Bounds.right()) * dpi / 25.4) + 2;
    int first = -1, last = -1;
    for (int x = 0; x < std::min(end, page.width()); ++x)
        if (qGray(page.pixel(x, y)) < 200) {
            if (first < 0)
                first = x;
            last = x;
        }
    // No ink gives an empty rectangle of width 0, which fails the callers' width checks.
    if (first < 0)
        return {};
    // Both end pixels count, hence the + 1: ink from column 100 to column 199 is 100 pixels wide.
    return QRectF(first * 25.4 / dpi, 0, (last + 1 - first) * 25.4 / dpi, 1);
}

} // namespace

// Qt Test runs the slots in the order declared, all on the same two forms. pieFollowsMainSeries
// expects an empty series at its start, so no earlier test may run a computation, and textBoxes
// expects the design captions, so a test that changes one must put it back.
class TestSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void breakLines_data();
    void breakLines();
    void wholeLinesOnly_data();
    void wholeLinesOnly();
    void centredLines();
    void sheetBoxesPrintTheirFirstLine_data();
    void sheetBoxesPrintTheirFirstLine();
    void fontsKeepTheirPointSize();
    void cutWordStaysInItsBox();

    void pieFollowsMainSeries();

    void pageSetup();
    void elementPlaces_data();
    void elementPlaces();
    void textBoxes_data();
    void textBoxes();
    void elementsInsidePageAndApart();
    void bannerAtTheScreensResolution_data();
    void bannerAtTheScreensResolution();
    void bannerFollowsTheDisplay();
};

void TestSheet::initTestCase()
{
    // The objects as the program makes them, without the window shown: no
    // computation has run, the main series is empty.
    Application->CreateForm(Form1);
    // Created after Form1, whose Series1 is the data source that pieFollowsMainSeries expects the
    // sheet's series to have already.
    Application->CreateForm(QuickReportImage);
}

// Destroys the forms while the application object in main() still exists, since widgets must not
// outlive it.
void TestSheet::cleanupTestCase()
{
    Application->DestroyObjects();
}

void TestSheet::breakLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("lines");

    // An empty text gives no line at all, not one empty line.
    QTest::newRow("empty") << QString() << 10.0 << QStringList();
    QTest::newRow("one word fits") << "Rizararu" << 10.0 << QStringList{"Rizararu"};
    // A line exactly as wide as the box still fits.
    QTest::newRow("exactly the width") << "Rizararu" << 8.0 << QStringList{"Rizararu"};
    QTest::newRow("words that fit") << "Jean Luc" << 8.0 << QStringList{"Jean Luc"};
    QTest::newRow("next word starts a line") << "Jean Pierre" << 8.0 << QStringList{"Jean", "Pierre"};
    // A line may break after a hyphen, which stays at the end of the first line and counts in its
    // width.
    QTest::newRow("after a hyphen") << "Jean-Pierre" << 8.0 << QStringList{"Jean-", "Pierre"};
    QTest::newRow("hyphen kept on its line") << "Marie-Jo Lou" << 9.0 << QStringList{"Marie-Jo", "Lou"};
    // Nine characters up to the last blank exceed 5, yet the line fits, since only "ABCDE" is
    // measured. The blanks appear on neither line.
    QTest::newRow("blanks ending a line do not count") << "ABCDE    F" << 5.0 << QStringList{"ABCDE", "F"};
    // The rest of a cut word is lost, not carried over: "EFGHIJ" prints nowhere.
    QTest::newRow("word wider than the box is cut") << "ABCDEFGHIJ" << 4.0 << QStringList{"ABCD"};
    // "AB C" would fit in 4, but a word is not cut to fill the room left on a line: it first moves
    // to a line of its own.
    QTest::newRow("cut word on a line of its own") << "AB CDEFGHIJ" << 4.0 << QStringList{"AB", "CDEF"};
    QTest::newRow("after a cut word the next one goes on") << "CDEFGHIJ AB" << 4.0 << QStringList{"CDEF", "AB"};
    // "ABCDEFG-" is one piece up to its break point. It is cut to four letters, losing its hyphen,
    // and the text goes on with "HI".
    QTest::newRow("cut word before its hyphen") << "ABCDEFG-HI" << 4.0 << QStringList{"ABCD", "HI"};
    // Not even one letter fits, so the word leaves a single empty line.
    QTest::newRow("box narrower than a letter") << "AB" << 0.5 << QStringList{""};
}

void TestSheet::breakLines()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    QCOMPARE(QRBreakLines(text, width, characters), lines);
}

void TestSheet::wholeLinesOnly_data()
{
    QTest::addColumn<double>("boxHeight");
    QTest::addColumn<int>("shown");

    // Lines 10 high, 0.1 of tolerance below the box.
    QTest::newRow("room for one") << 10.0 << 1;
    // The second line ends at 20, and 19.9 + 0.1 just reaches it, so the limit itself is included.
    QTest::newRow("second line 0.1 too deep still prints") << 19.9 << 2;
    // Here 19.8 + 0.1 = 19.9 falls short of 20, so the whole second line is left out rather than
    // clipped.
    QTest::newRow("second line 0.2 too deep does not") << 19.8 << 1;
    QTest::newRow("first line 0.1 too deep") << 9.9 << 1;
    // The first line gets no exemption: it needs 10, and 9.8 + 0.1 gives 9.9, so nothing prints.
    QTest::newRow("box lower than a line") << 9.8 << 0;
    QTest::newRow("room for all three") << 30.0 << 3;
}

void TestSheet::wholeLinesOnly()
{
    QFETCH(double, boxHeight);
    QFETCH(int, shown);
    // With a width of 4, two words (7 characters) never share a line, so the text always makes
    // three lines and only the box's height decides how many are returned.
    const auto lines = QRLayoutText("AAA BBB CCC", QSizeF(4, boxHeight), taLeftJustify, 10, 0.1, characters);
    QCOMPARE(int(lines.size()), shown);
    for (int i = 0; i < shown; ++i)
        QCOMPARE(lines[size_t(i)].TopLeft, QPointF(0, 10.0 * i));
}

// Each line is centred on its own width: "AB" starts at (5 - 2) / 2 = 1.5 and "CDEF" at (5 - 4) /
// 2 = 0.5.
void TestSheet::centredLines()
{
    const auto lines = QRLayoutText("AB CDEF", QSizeF(5, 30), taCenter, 10, 0.1, characters);
    QCOMPARE(int(lines.size()), 2);
    QCOMPARE(lines[0].Text, QStringLiteral("AB"));
    QCOMPARE(lines[0].TopLeft, QPointF(1.5, 0));
    QCOMPARE(lines[1].TopLeft, QPointF(0.5, 10));
}

// The sheet's own boxes at their fonts, at a printer's resolution: each holds
// one line, so only the words of the first line print, and a word wider than
// the box is cut at its right edge.
void TestSheet::sheetBoxesPrintTheirFirstLine_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstWords"); // "" when the first word is cut

    QTest::newRow("surname that fits") << "QRLabel2" << "VELMONDE" << "VELMONDE";
    // The trailing blank in the expected words matters: the test uses their length to find where
    // the next word starts, and trims them only for the comparison.
    QTest::newRow("long surname keeps its first words")
        << "QRLabel2" << "VELMONDE DE LA ROCHE-MAZIERES SAINT AUBIN" << "VELMONDE DE LA ";
    QTest::newRow("surname of one word wider than the box")
        << "QRLabel2" << "VELMONDEROCHEMAZIERESSAINTAUBIN" << "";
    QTest::newRow("sex") << "QRLabel6" << "Féminin" << "Féminin";
    QTest::newRow("percentage") << "QRLabel18" << "17,2" << "17,2";
    QTest::newRow("skinfold wider than its box") << "QRLabel7" << "123456789012345" << "";
    QTest::newRow("caption") << "QRLabel27" << "Pli sous scapulaire" << "Pli sous scapulaire";
}

void TestSheet::sheetBoxesPrintTheirFirstLine()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, firstWords);

    const auto *label = QuickReportImage->findChild<TQRLabel *>(box);
    QVERIFY(label);
    QImage device = pageImage(600);
    // The metrics are bound to the 600 dpi image so that they count in its pixels, the unit the
    // box and the tolerance are converted to below. Metrics made without the device would use
    // another resolution.
    const QFontMetricsF metrics(label->Font, &device);
    const TQRMeasure measure = [&metrics](const QString &s) { return metrics.horizontalAdvance(s); };
    const QSizeF size(label->Bounds.width() * 600 / 25.4, label->Bounds.height() * 600 / 25.4);
    const double tolerance = TQRLabel::LineToleranceMm * 600 / 25.4;

    const auto lines = QRLayoutText(text, size, taLeftJustify, metrics.height(), tolerance, measure);
    // The words left over would need a second line, which the box has no height for, so one line
    // comes back even for the long surname.
    QCOMPARE(int(lines.size()), 1);
    const QString shown = lines[0].Text;
    QVERIFY(measure(shown) <= size.width());
    QVERIFY(text.startsWith(shown));
    if (firstWords.isEmpty()) {
        // Cut inside the first word: one more letter would not fit.
        QVERIFY(!shown.isEmpty());
        // Together with the width check above, this proves the cut keeps as many letters as
        // possible, not merely few enough.
        QVERIFY(measure(text.left(shown.size() + 1)) > size.width());
    } else {
        QCOMPARE(shown, firstWords.trimmed());
        // The next word would not have fitted on that line.
        if (text.size() > firstWords.size()) {
            // For the long surname the next word is "ROCHE-MAZIERES". Since a line may break after
            // its hyphen, even "ROCHE" alone must be too wide, or it should have stayed on the
            // first line.
            const QString next = text.mid(firstWords.size()).section(QLatin1Char(' '), 0, 0);
            QVERIFY(measure(firstWords + next.section(QLatin1Char('-'), 0, 0)) > size.width());
        }
    }
}

// A font in points measures the same on paper whatever the device's
// resolution; a pixel-sized font would shrink on a fine printer.
void TestSheet::fontsKeepTheirPointSize()
{
    QList<double> widths;
    for (int dpi : {96, 300, 1200}) {
        QImage device = pageImage(dpi);
        QPainter painter(&device);
        const TQRCanvas canvas{painter, mapFor(dpi), QPointF(Margin, Margin)};
        // The bounds come back in millimetres within the band, without the margin, so they compare
        // directly with the design box and between resolutions.
        const QRectF title = QuickReportImage->QRLabel1->PrintedBounds(canvas);
        widths << title.width();
        // The title stays centred on its design box.
        QVERIFY(qAbs(title.center().x() - QuickReportImage->QRLabel1->Bounds.center().x()) < 1e-9);
        // 24 pt: the line is a bit more than 24 pt high.
        QVERIFY2(title.height() > 24 * 25.4 / 72 && title.height() < 1.25 * 24 * 25.4 / 72,
                 qPrintable(QString::number(title.height())));
    }
    // The 1200 dpi width is the reference. Glyph widths are rounded more coarsely on a coarse
    // device, where a pixel is 0.26 mm at 96 dpi against 0.085 mm at 300, so the allowance
    // differs.
    QVERIFY2(qAbs(widths[0] - widths[2]) < 0.8 && qAbs(widths[1] - widths[2]) < 0.3,
             qPrintable(QStringLiteral("%1 %2 %3").arg(widths[0]).arg(widths[1]).arg(widths[2])));
}

// Painted on a page, a surname of one long word stops at its box's edge.
void TestSheet::cutWordStaysInItsBox()
{
    constexpr int dpi = 200;
    TQRLabel *surname = QuickReportImage->QRLabel2;
    const QString before = surname->Caption();
    surname->SetCaption(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    QImage page = pageImage(dpi);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&page);
        QuickReportImage->PaintPage(painter, mapFor(dpi));
    }
    // Put back before any check, because a failing QVERIFY returns at once and would leave the
    // long caption to the tests that follow.
    surname->SetCaption(before);

    const QRectF box = mapFor(dpi).ToDevice(surname->Bounds.translated(Margin, Margin));
    // Tells whether any dark pixel lies in the rectangle; the right and bottom limits are
    // excluded.
    auto inkBetween = [&page](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    const int top = int(box.top()), bottom = int(box.bottom());
    // Ink inside the box is required first, otherwise a blank page would pass the next check.
    QVERIFY(inkBetween(int(box.left()), int(box.right()), top, bottom));
    // Looks from just past the box to the paper's right edge. The + 1 allows for the edge falling
    // inside a pixel.
    QVERIFY(!inkBetween(int(box.right()) + 1, page.width(), top, bottom));
}

// The sheet's series holds what the main window's holds, point for point.
void TestSheet::pieFollowsMainSeries()
{
    TPieSeries *source = Form1->Series1;
    TPieSeries *sheet = QuickReportImage->Series1;
    QCOMPARE(QuickReportImage->QRDBChart1->Series(), sheet);
    QCOMPARE(sheet->DataSource(), source);
    QCOMPARE(sheet->Count(), 0);

    // A failed QCOMPARE returns only from this lambda, though it still marks the test as failed.
    // The counts are compared first, so a mismatch returns before any point is read out of range.
    auto samePoints = [&] {
        QCOMPARE(sheet->Count(), source->Count());
        for (int i = 0; i < source->Count(); ++i) {
            QCOMPARE(sheet->Point(i).Value, source->Point(i).Value);
            QCOMPARE(sheet->Point(i).Label, source->Point(i).Label);
            QCOMPARE(sheet->Point(i).Color, source->Point(i).Color);
        }
    };

    // Runs the computation as a click would, with the values the form was created with.
    Form1->Image9Click(nullptr);
    QCOMPARE(sheet->Count(), 2);
    samePoints();
    QCOMPARE(sheet->Point(0).Label, QStringLiteral("MASSE GRASSE"));
    QCOMPARE(sheet->Point(0).Color, TColor(33023));
    QCOMPARE(sheet->Point(1).Value, 82.8);

    // A second computation empties first: two points, not four.
    Form1->Edit2->SetText(QStringLiteral("20"));
    Form1->Image9Click(nullptr);
    QCOMPARE(sheet->Count(), 2);
    samePoints();

    source->Clear();
    QCOMPARE(sheet->Count(), 0);
    // Clear and Add act on the main series directly, without a computation: the sheet must follow
    // changes to the series itself, not just the click.
    source->Add(40, QStringLiteral("A"), clGray);
    samePoints();

    // The sheet keeps its own pie settings.
    QCOMPARE(sheet->RotationAngle, 20.0);
    QCOMPARE(sheet->ExplodeBiggest, 5);
    QVERIFY(sheet->PiePenVisible);
    Form1->Edit2->SetText(QStringLiteral("6"));
}

void TestSheet::pageSetup()
{
    const TQuickReportImage &sheet = *QuickReportImage;
    QCOMPARE(sheet.ReportTitle, QStringLiteral(" Aperçu avant impression"));
    QCOMPARE(sheet.Page.PaperSize, A4);
    QCOMPARE(sheet.Page.Orientation, poPortrait);
    for (double margin : {sheet.Page.TopMargin, sheet.Page.BottomMargin, sheet.Page.LeftMargin, sheet.Page.RightMargin})
        QCOMPARE(margin, 10.0);
    QCOMPARE(sheet.PrinterSettings.Copies, 1);
    QVERIFY(!sheet.PrinterSettings.Duplex);
    QCOMPARE(sheet.PrinterSettings.OutputBin, Auto);
    QCOMPARE(int(sheet.Bands().size()), 1);
    QCOMPARE(sheet.Bands().front(), sheet.DetailBand1);
    // From the 10 mm margins the band reaches 199.97 mm across and 296.28 mm down: inside the
    // paper, but past the bottom margin that starts at 287 mm.
    QCOMPARE(sheet.DetailBand1->Size, QSizeF(189.97, 286.28));
    QCOMPARE(sheet.DetailBand1->Color, clWhite);
    // This is the chart's printed box counted in pixels at 96 dpi: 401 * 25.4 / 96 = 106.10 mm and
    // 319 * 25.4 / 96 = 84.40 mm, as in elementPlaces_data.
    QCOMPARE(sheet.QRChart1->TemplateSize, QSize(401, 319));
    QVERIFY(!sheet.QRDBChart1->Settings.Title.Visible);
    QVERIFY(sheet.QRDBChart1->Settings.Legend.Visible);
}

void TestSheet::elementPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("bounds");

    // Places are in millimetres from the band's corner, so the paper position is 10 mm more each
    // way. The table lists all 34 elements that elementsInsidePageAndApart counts; a new element
    // needs a row here and a new count there.
    const struct {
        const char *name;
        double left, top, width, height;
    } rows[] = {
        {"QRImage1", 0, 0, 37.57, 285.49},      {"QRShape3", 46.57, 8.47, 135.73, 0.53},
        {"QRLabel1", 66.15, 10.58, 97.90, 9.79}, {"QRShape1", 46.57, 21.70, 135.73, 0.53},
        {"QRLabel14", 52.92, 31.49, 53.18, 5.03}, {"QRLabel15", 52.92, 37.84, 53.18, 5.03},
        {"QRLabel26", 52.92, 44.19, 53.18, 5.03}, {"QRLabel16", 52.92, 50.54, 53.18, 5.03},
        {"QRLabel17", 52.92, 56.89, 53.18, 5.03}, {"QRChart1", 63.50, 67.73, 106.10, 84.40},
        {"QRLabel21", 52.92, 158.49, 53.18, 5.03}, {"QRLabel27", 52.92, 164.84, 53.18, 5.03},
        {"QRLabel22", 52.92, 171.19, 53.18, 5.03}, {"QRLabel23", 52.92, 177.54, 53.18, 5.03},
        {"QRLabel9", 52.92, 183.89, 53.18, 5.03}, {"QRLabel28", 146.05, 158.49, 19.31, 5.29},
        {"QRLabel29", 146.05, 164.84, 19.31, 5.29}, {"QRLabel30", 146.05, 171.19, 19.31, 5.29},
        {"QRLabel31", 146.05, 177.54, 19.31, 5.29}, {"QRLabel32", 146.05, 183.89, 19.31, 5.29},
        {"QRLabel19", 46.57, 198.70, 135.73, 9.00}, {"QRRichText1", 46.57, 215.90, 135.73, 41.80},
        {"QRLabel11", 46.57, 264.32, 135.73, 5.03}, {"QRLabel13", 46.57, 270.67, 135.73, 5.03},
        {"QRLabel2", 124.88, 31.49, 53.18, 5.29}, {"QRLabel3", 124.88, 37.84, 53.18, 5.29},
        {"QRLabel6", 124.88, 44.19, 29.90, 5.29}, {"QRLabel4", 124.88, 50.54, 53.18, 5.29},
        {"QRLabel5", 124.88, 56.89, 53.18, 5.29}, {"QRLabel7", 124.88, 158.49, 17.20, 5.29},
        {"QRLabel8", 124.88, 164.84, 17.20, 5.29}, {"QRLabel10", 124.88, 171.19, 17.20, 5.29},
        {"QRLabel12", 124.88, 177.54, 17.20, 5.29}, {"QRLabel18", 124.88, 183.89, 17.20, 5.29},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QRectF(r.left, r.top, r.width, r.height);
}

void TestSheet::elementPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRectF, bounds);
    // Searching by the common base type lets one lookup serve images, shapes, labels and the
    // chart.
    const auto *element = QuickReportImage->DetailBand1->findChild<TQRPrintable *>(name);
    QVERIFY(element);
    QCOMPARE(element->Bounds, bounds);
}

void TestSheet::textBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<TColor>("color");
    QTest::addColumn<TColor>("backColor");

    const TColor text = clWindowText;
    QTest::newRow("title") << "QRLabel1" << "Calcul de la masse grasse" << 24.0 << false << int(taCenter) << clBlack << clWhite;
    QTest::newRow("caption") << "QRLabel17" << "Date de l' examen" << 12.0 << false << int(taLeftJustify) << text << clWhite;
    QTest::newRow("unit") << "QRLabel32" << "%" << 12.0 << false << int(taLeftJustify) << text << clWhite;
    // This design caption must still be in place, so an earlier test must not leave a value in the
    // label.
    QTest::newRow("value placeholder") << "QRLabel8" << "Nom" << 12.0 << true << int(taLeftJustify) << text << clWhite;
    QTest::newRow("heading on its bar") << "QRLabel19" << "Remarques" << 20.0 << false << int(taCenter) << clWhite << TColor(211318);
    QTest::newRow("credit") << "QRLabel11" << "Logiciel développé par le Docteur Vardosse" << 12.0 << false << int(taCenter) << text << clWhite;
}

void TestSheet::textBoxes()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, alignment);
    QFETCH(TColor, color);
    QFETCH(TColor, backColor);
    const auto *label = QuickReportImage->DetailBand1->findChild<TQRLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->Caption(), caption);
    QCOMPARE(label->Font.family(), QStringLiteral("Arial"));
    QCOMPARE(label->Font.pointSizeF(), points);
    QCOMPARE(label->Font.bold(), bold);
    QCOMPARE(int(label->Alignment), alignment);
    QCOMPARE(label->Color, color);
    QCOMPARE(label->BackColor, backColor);
    // Among the rows only the title sizes itself to its text; the other labels keep their design
    // box.
    QCOMPARE(label->AutoSize, name == QLatin1String("QRLabel1"));
}

void TestSheet::elementsInsidePageAndApart()
{
    const std::vector<TQRPrintable *> elements = QuickReportImage->DetailBand1->Elements();
    QCOMPARE(int(elements.size()), 34);
    const QRectF band(QPointF(0, 0), QuickReportImage->DetailBand1->Size);
    // The printable boxes at a printer's resolution (the title as it sizes).
    QImage device = pageImage(300);
    QPainter painter(&device);
    const TQRCanvas canvas{painter, mapFor(300), QPointF(Margin, Margin)};
    // Each pair is compared once, since the inner loop starts after the current element. Boxes
    // that merely touch do not count as intersecting in QRectF.
    for (size_t i = 0; i < elements.size(); ++i) {
        const QRectF a = elements[i]->PrintedBounds(canvas);
        QVERIFY2(band.contains(a), qPrintable(elements[i]->objectName()));
        QVERIFY2(Paper.contains(a.translated(Margin, Margin)), qPrintable(elements[i]->objectName()));
        for (size_t j = i + 1; j < elements.size(); ++j)
            QVERIFY2(!a.intersects(elements[j]->PrintedBounds(canvas)),
                     qPrintable(elements[i]->objectName() + QStringLiteral(" overlaps ") + elements[j]->objectName()));
    }
    // The band reaches into the bottom margin and still fits the paper.
    QVERIFY(Margin + band.height() > Paper.height() - QuickReportImage->Page.BottomMargin);
}

// The banner keeps its own size, its pixels taken at the screen's
// resolution: its box stays, the picture in it shrinks on a finer screen.
void TestSheet::bannerAtTheScreensResolution_data()
{
    QTest::addColumn<double>("screenDpi");
    QTest::addColumn<QSizeF>("size"); // mm, rounded to 0.01

    // The picture is 140 x 1044 pixels: 140 * 25.4 / 96 = 37.04 mm wide and 1044 * 25.4 / 96 =
    // 276.23 mm high. At 120 dpi the same pixels cover less.
    QTest::newRow("96 dpi") << 96.0 << QSizeF(37.04, 276.23);
    QTest::newRow("120 dpi") << 120.0 << QSizeF(29.63, 220.98);
}

void TestSheet::bannerAtTheScreensResolution()
{
    QFETCH(double, screenDpi);
    QFETCH(QSizeF, size);
    const TQRImage *banner = QuickReportImage->QRImage1;
    QCOMPARE(banner->Picture().size(), QSize(140, 1044));
    QCOMPARE(banner->Bounds, QRectF(0, 0, 37.57, 285.49));
    const QRectF placed = banner->PictureBounds(screenDpi);
    // The expected sizes are rounded to 0.01 mm and so can be 0.005 off; 0.006 allows just that.
    QVERIFY2(qAbs(placed.width() - size.width()) < 0.006, qPrintable(QString::number(placed.width())));
    QVERIFY2(qAbs(placed.height() - size.height()) < 0.006, qPrintable(QString::number(placed.height())));
    QVERIFY(qAbs(placed.center().x() - banner->Bounds.center().x()) < 1e-9);
    QVERIFY(qAbs(placed.center().y() - banner->Bounds.center().y()) < 1e-9);

    // Painted at a printer's resolution: across the box's middle, where the
    // picture is brown from edge to edge, exactly its width is inked.
    constexpr int dpi = 600;
    QImage page = pageImage(dpi);
    {
        QPainter painter(&page);
        TQRDeviceMap map = mapFor(dpi);
        // Two resolutions are at work: the 600 dpi device sets how finely the page is painted,
        // while ScreenDpi alone sets how large the picture is.
        map.ScreenDpi = screenDpi;
        banner->Print(TQRCanvas{painter, map, QPointF(Margin, Margin)});
    }
    const QRectF inked = bannerInkAcrossItsMiddle(page, dpi);
    // Each edge may fall up to a pixel away, which makes 0.085 mm in all, far below the 7.41 mm
    // between the two rows.
    QVERIFY2(qAbs(inked.width() - size.width()) < 2 * 25.4 / dpi, qPrintable(QString::number(inked.width())));
    QVERIFY(qAbs(inked.center().x() - (Margin + banner->Bounds.center().x())) < 2 * 25.4 / dpi);
}

// The page printed from this process takes the display's resolution:
// QUOBELIN_DISPLAY_DPI says what the display in use has (96 unless set, as
// beside QT_FONT_DPI=120).
void TestSheet::bannerFollowsTheDisplay()
{
    const double displayDpi = qEnvironmentVariableIsSet("QUOBELIN_DISPLAY_DPI")
                                  ? qEnvironmentVariableIntValue("QUOBELIN_DISPLAY_DPI")
                                  : 96.0;
    QCOMPARE(DisplayPixelsPerInch(), displayDpi);

    // The document as a printer gets it, rasterised by poppler.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString pdf = work.filePath(QStringLiteral("sheet.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QuickReportImage->RenderPdf(1200));
    // Closing flushes the data to disk before pdftoppm opens the file.
    file.close();
    constexpr int dpi = 300;
    QProcess pdftoppm;
    // With -singlefile the tool adds no page number to the name, so the output is page.png.
    // pdftoppm must be found on the PATH.
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), pdf, work.filePath(QStringLiteral("page"))});
    // Also fails when the program could not be started, not just after a minute without an end.
    QVERIFY(pdftoppm.waitForFinished(60000));
    QCOMPARE(pdftoppm.exitCode(), 0);
    const QImage page(work.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());

    // The picture's 140 pixels at the display's resolution: 37.04 mm at 96 dpi, 29.63 mm at 120.
    // The 1200 given to RenderPdf must have no effect on it.
    const double width = 140 * 25.4 / displayDpi;
    const QRectF inked = bannerInkAcrossItsMiddle(page, dpi);
    QVERIFY2(qAbs(inked.width() - width) < 2 * 25.4 / dpi, qPrintable(QString::number(inked.width())));
}

// A main of its own, because the forms need a TApplication. It is built before the test runs and
// outlives the forms, which cleanupTestCase destroys.
int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestSheet test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sheet.moc"
