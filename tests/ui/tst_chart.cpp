// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <optional>

#include "Chart.h"
#include "Fonts.h"
#include "Impression.h"
#include "Principal.h"
#include "TryWait.h"

// Checks a pie chart at three levels: the texts and percentages of its legend, the geometry
// computed for the main and sheet settings, and the pixels and repaints that come out of them.
// Points and settings go through LayoutChart to give rectangles and angles, and the drawing tests
// use that same layout to know where to sample colours. Exact figures rely on fixed font measures,
// while tests with the installed fonts check relations between rectangles instead. The widget
// tests attach a series to a chart, change the series, let the event loop run, and then look at
// what was painted and how often.
Q_DECLARE_METATYPE(std::optional<QList<double>>)

namespace {

// The red component sits in the lowest byte: 33023 is 0x0080FF, so red 255, green 128, blue 0.
constexpr TColor Orange = 33023; // 255, 128, 0
constexpr TColor Brown = 16512;  // 128, 64, 0
// The margins in the expected figures come from these sizes: a tenth of 340 and of 260 gives the
// main chart's 34 and 26, and the sheet's 319 gives 13 at the top. Changing a size invalidates the
// tables below.
const QSize MainSize(340, 260);
const QSize SheetSize(401, 319);

// Fixed font measures, so that the geometry can be written down exactly:
// a title line of 19 px, legend lines of 13 px, 6 px per character.
TChartMetrics fixedMetrics()
{
    TChartMetrics m;
    m.TitleLineHeight = 19;
    m.LegendLineHeight = 13;
    // Width depends on the length alone, so a legend figure can be checked by counting characters:
    // 23 characters make 138 px.
    m.LegendTextWidth = [](const QString &text) { return 6 * int(text.size()); };
    return m;
}

// The assessment's two points, or generic labels beyond two.
QVector<TChartPoint> points(const QList<double> &values)
{
    // Two values get the colours and labels that the pixel and legend tests expect; any other
    // count gets A, B, C and so on, all in orange. An empty list gives no points.
    QVector<TChartPoint> result;
    for (int i = 0; i < values.size(); ++i) {
        if (values.size() == 2)
            result.push_back({values[i], i == 0 ? QStringLiteral("MASSE GRASSE") : QStringLiteral("MASSE NON GRASSE"),
                              i == 0 ? Orange : Brown});
        else
            result.push_back({values[i], QString(QChar('A' + i)), Orange});
    }
    return result;
}

// A point on the bisector of a slice, at the given fraction of the radius: 0 is the slice's tip, 1
// its rim. The slice's own offset is added, so the point stays inside a slice that has been pulled
// out.
QPointF middleOf(const TChartLayout &layout, int slice, double radiusFraction)
{
    // Angles run counterclockwise from three o'clock while y grows downwards, hence the minus
    // before the sine. With a start of 20 and a sweep of 61.92, the bisector is at 50.96 degrees,
    // towards the upper right.
    const TChartSlice &s = layout.Slices[slice];
    const double middle = qDegreesToRadians(s.StartAngle + s.Sweep / 2);
    const QRectF pie(layout.PieRect);
    return pie.center() + QPointF(s.Offset)
           + QPointF(pie.width() / 2 * radiusFraction * std::cos(middle),
                     -pie.height() / 2 * radiusFraction * std::sin(middle));
}

// Draws into a plain image with no widget involved, which gives the reference the widget's own
// picture is compared with. The gray filling would show through wherever the drawing left the
// background unpainted.
QImage render(const TChartSettings &settings, const QVector<TChartPoint> &pts, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    DrawChart(painter, settings, pts, size);
    return image;
}

// A chart that notes its paint events and what they covered.
struct NotingChart : TChart {
    using TChart::TChart;
    // Both members accumulate until a test resets them, so a test clears them just before the
    // change it wants to observe.
    int paints = 0;
    QRegion painted;
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        painted += event->region();
        TChart::paintEvent(event);
    }
};

// What a computation does to the series: emptied, then a point at a time.
void computed(TPieSeries &series, const QList<double> &values)
{
    // Two values make three changes to the series in a row, with no return to the event loop
    // between them; the repaint tests depend on that.
    series.Clear();
    for (const TChartPoint &p : points(values))
        series.Add(p.Value, p.Label, p.Color);
}

// Receives what the chart passes on.
struct Holder : QWidget {
    // Counts the context menu events that reach the parent, and accepts them so that they travel
    // no further.
    int contextMenus = 0;
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ++contextMenus;
        event->accept();
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, after initTestCase. A slot whose name ends
// in _data fills a table, and the slot of the same name then runs once for each row, fetching the
// columns by name.
class TestChart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void percentFormat_data();
    void percentFormat();
    void legendTexts_data();
    void legendTexts();
    void mainLayout_data();
    void mainLayout();
    void mainLegendGeometry();
    void startupLayoutWithFonts();
    void legendGrid_data();
    void legendGrid();
    void sheetLayout();
    void paintFollowsLayout();
    void sheetOutlinesThroughPicture();
    void widgetFollowsSeries();
    void seriesChangeRepaint_data();
    void seriesChangeRepaint();
    void oneFrameWithTheFields();
    void rightClickReachesWindow();
};

void TestChart::initTestCase()
{
    // Has to come before any chart is built or measured, since the tests with real fonts take
    // their measures from what the substitutions lead to.
    InstallFontSubstitutions();
}

void TestChart::percentFormat_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("one decimal") << 17.2 << ',' << "17,2 %";
    QTest::newRow("whole") << 13.0 << ',' << "13 %";
    QTest::newRow("hundred") << 100.0 << ',' << "100 %";
    QTest::newRow("zero") << 0.0 << ',' << "0 %";
    // At most two decimals are kept, and trailing zeros go together with a separator left with
    // nothing behind it: 50.10 gives 50,1 and 99.999 gives 100.
    QTest::newRow("two decimals rounded") << 100.0 / 3 << ',' << "33,33 %";
    QTest::newRow("rounded up") << 200.0 / 3 << ',' << "66,67 %";
    QTest::newRow("trailing zero dropped") << 50.10 << ',' << "50,1 %";
    QTest::newRow("rounds to whole") << 99.999 << ',' << "100 %";
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2,67. The expected 2,68 follows the decimal digits as written.
    QTest::newRow("half up as written") << 2.675 << ',' << "2,68 %";
    QTest::newRow("half up as written 2") << 12.345 << ',' << "12,35 %";
    QTest::newRow("small rounds up") << 0.005 << ',' << "0,01 %";
    QTest::newRow("small rounds to zero") << 0.004 << ',' << "0 %";
    QTest::newRow("negative") << -17.25 << ',' << "-17,25 %";
    // A negative share that rounds to zero loses its sign, so that no "-0 %" appears.
    QTest::newRow("negative to zero") << -0.001 << ',' << "0 %";
    QTest::newRow("no thousands separator") << 12345.5 << ',' << "12345,5 %";
    QTest::newRow("other separator") << 82.8 << '.' << "82.8 %";
}

void TestChart::percentFormat()
{
    QFETCH(double, share);
    QFETCH(char, separator);
    QFETCH(QString, text);
    QCOMPARE(FormatPercent(share, separator), text);
}

void TestChart::legendTexts_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("start-up") << QList<double>{17.2, 82.8}
                              << QStringList{"17,2 % MASSE GRASSE", "82,8 % MASSE NON GRASSE"};
    QTest::newRow("13,0") << QList<double>{13.0, 87.0}
                          << QStringList{"13 % MASSE GRASSE", "87 % MASSE NON GRASSE"};
    // Shares are taken of the sum, not read as percentages already: 1 out of 3 gives 33,33 and 2
    // out of 3 gives 66,67.
    QTest::newRow("sum not 100") << QList<double>{1, 2} << QStringList{"33,33 % MASSE GRASSE", "66,67 % MASSE NON GRASSE"};
    // With a sum of zero there is nothing to divide by, and each point is shown as 100 %.
    QTest::newRow("sum 0") << QList<double>{0, 0} << QStringList{"100 % MASSE GRASSE", "100 % MASSE NON GRASSE"};
    // The divisor is the sum of absolute values, here 1 + 3 = 4, so -1 gives -25 % and 3 gives 75
    // %. A plain sum of 2 would give -50 % and 150 %.
    QTest::newRow("absolute sum") << QList<double>{-1, 3} << QStringList{"-25 % MASSE GRASSE", "75 % MASSE NON GRASSE"};
}

void TestChart::legendTexts()
{
    QFETCH(QList<double>, values);
    QFETCH(QStringList, texts);
    QCOMPARE(LegendTexts(points(values), FrenchFormatSettings()), texts);

    // The laid-out entries must carry the same texts in the same order, so the legend cannot drift
    // from the function tested above.
    const TChartLayout layout = LayoutChart(MainChartSettings(), points(values), MainSize, fixedMetrics());
    QStringList drawn;
    for (const TChartLegendEntry &e : layout.LegendEntries)
        drawn << e.Text;
    QCOMPARE(drawn, texts);
}

void TestChart::mainLayout_data()
{
    // The sweeps are shares of 360 degrees laid end to end from 20: 17.2 % gives 61.92, so the
    // second slice starts at 81.92 and sweeps 298.08. Its middle is at 230.96 degrees, and 5 % of
    // the half-sizes along that direction gives the offset (-4, 3). The pie shrinks by that offset
    // and is cut to even numbers: 272 - 4 = 268, and 136 - 3 = 133 becomes 132.
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QRect>("pieArea");
    QTest::addColumn<QRect>("pieRect");
    QTest::addColumn<int>("exploded");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<QList<double>>("sweeps");

    // Working area 34..306 x 26..234; title line 19 + 5 -> the pie's area
    // starts at 50; two legend rows put the box at 196 and the area ends at 186.
    QTest::newRow("start-up: brown pulled out to the lower left")
        << QList<double>{17.2, 82.8} << QRect(34, 50, 272, 136) << QRect(36, 51, 268, 132) << 1
        << QPoint(-4, 3) << QList<double>{20, 81.92} << QList<double>{61.92, 298.08};
    // The middle of the second slice is at 66.8 + 156.6 = 223.4 degrees, flatter than in the row
    // above, so the pull is wider and lower in height: (-5, 2).
    QTest::newRow("13,0") << QList<double>{13, 87} << QRect(34, 50, 272, 136) << QRect(36, 51, 266, 134) << 1
                          << QPoint(-5, 2) << QList<double>{20, 66.8} << QList<double>{46.8, 313.2};
    QTest::newRow("equal values: the first is pulled out")
        << QList<double>{50, 50} << QRect(34, 50, 272, 136) << QRect(35, 51, 270, 132) << 0 << QPoint(-2, -3)
        << QList<double>{20, 200} << QList<double>{180, 180};
    QTest::newRow("sum 0: no slice swept, none pulled out")
        << QList<double>{0, 0} << QRect(34, 50, 272, 136) << QRect(34, 50, 272, 136) << -1 << QPoint(0, 0)
        << QList<double>{20, 20} << QList<double>{0, 0};
    QTest::newRow("empty: no legend, full height") << QList<double>{} << QRect(34, 50, 272, 184) << QRect()
                                                    << -1 << QPoint(0, 0) << QList<double>{} << QList<double>{};
}

void TestChart::mainLayout()
{
    QFETCH(QList<double>, values);
    QFETCH(QRect, pieArea);
    QFETCH(QRect, pieRect);
    QFETCH(int, exploded);
    QFETCH(QPoint, offset);
    QFETCH(QList<double>, starts);
    QFETCH(QList<double>, sweeps);

    // A single title line is set so that the title row takes 19 px from 26, which puts the top of
    // the pie's area at 26 + 19 + 5 = 50.
    TChartSettings settings = MainChartSettings();
    settings.Title.Text = QStringList{"VELMONDE Rizararu"};
    const TChartLayout layout = LayoutChart(settings, points(values), MainSize, fixedMetrics());

    QCOMPARE(layout.Title.size(), 1);
    QCOMPARE(layout.Title[0].Rect, QRect(34, 26, 272, 19));
    QCOMPARE(layout.Title[0].Text, QString("VELMONDE Rizararu"));
    QCOMPARE(layout.HasLegend, !values.isEmpty());
    QCOMPARE(layout.LegendEntries.size(), values.size());
    QCOMPARE(layout.PieArea, pieArea);
    // A pie counts as present as soon as there are points, even if their sum is 0 and no slice has
    // a sweep. Without points its rectangle is not compared.
    QCOMPARE(layout.HasPie, !values.isEmpty());
    if (layout.HasPie)
        QCOMPARE(layout.PieRect, pieRect);
    QCOMPARE(layout.ExplodedIndex, exploded);
    QCOMPARE(layout.ExplodeOffset, offset);
    QCOMPARE(layout.Slices.size(), values.size());
    for (int i = 0; i < layout.Slices.size(); ++i) {
        const TChartSlice &s = layout.Slices[i];
        // The angles are products of floating-point shares, so they are compared within a small
        // tolerance rather than exactly.
        QVERIFY2(std::fabs(s.StartAngle - starts[i]) < 1e-9, qPrintable(QString::number(s.StartAngle)));
        QVERIFY2(std::fabs(s.Sweep - sweeps[i]) < 1e-9, qPrintable(QString::number(s.Sweep)));
        // Only the pulled-out slice carries the offset. An index of -1 matches no slice, so all of
        // them must then stay in place.
        QCOMPARE(s.Offset, i == exploded ? offset : QPoint());
        QCOMPARE(s.Color, i == 0 ? Orange : Brown);
    }
}

void TestChart::mainLegendGeometry()
{
    const TChartLayout layout = LayoutChart(MainChartSettings(), points({17.2, 82.8}), MainSize, fixedMetrics());
    // Widest text 23 characters = 138 px; colour box round(15 % of 138) + 4 = 25;
    // a column 4 + 25 + 4 + 138 = 171; one column fits in 272 - 8 - 2;
    // box 171 + 8 + 2 x 3 = 185 wide, 2 x 13 + 2 x 3 + 2 x 1 = 34 high,
    // its bottom lifted by the shadow and the frame from 234 to 230.
    QCOMPARE(layout.LegendBox, QRect(77, 196, 185, 34));
    // The shadow is the box itself moved by 3 px right and down; its bottom at 233 leaves one
    // pixel to the working area's edge at 234.
    QCOMPARE(layout.LegendShadow, QRect(80, 199, 185, 34));
    QCOMPARE(layout.LegendEntries.size(), 2);
    // The first text has 19 characters, so 114 px, and starts at 88 + 25 + 4 = 117. Its line
    // starts at 200, and the colour box is inset by 2 px at top and bottom: y 202, height 13 - 4 =
    // 9. The second entry repeats this 13 px lower.
    QCOMPARE(layout.LegendEntries[0].ColorBox, QRect(88, 202, 25, 9));
    QCOMPARE(layout.LegendEntries[0].TextRect, QRect(117, 200, 114, 13));
    QCOMPARE(layout.LegendEntries[0].Color, Orange);
    QCOMPARE(layout.LegendEntries[1].ColorBox, QRect(88, 215, 25, 9));
    QCOMPARE(layout.LegendEntries[1].TextRect, QRect(117, 213, 138, 13));
    QCOMPARE(layout.LegendEntries[1].Color, Brown);
}

// The same relations with the installed fonts, whatever their exact measures.
void TestChart::startupLayoutWithFonts()
{
    const TChartSettings settings = MainChartSettings();
    const TChartMetrics metrics = ChartMetrics(settings);
    const TChartLayout layout = LayoutChart(settings, points({17.2, 82.8}), MainSize, metrics);

    const int titleLine = QFontMetrics(settings.Title.Font).height();
    QVERIFY(titleLine > 0);
    QCOMPARE(layout.Title[0].Rect, QRect(34, 26, 272, titleLine));
    QCOMPARE(layout.PieArea.top(), 26 + titleLine + 5);
    // Edges are written as y plus height because QRect::bottom() is the last row inside the
    // rectangle, one less than the edge meant here.
    QCOMPARE(layout.LegendBox.y() + layout.LegendBox.height(), 234 - 3 - 1);
    QCOMPARE(layout.LegendShadow.y() + layout.LegendShadow.height(), 234 - 1);
    QCOMPARE(layout.PieArea.y() + layout.PieArea.height(), layout.LegendBox.y() - 10);
    QCOMPARE(layout.PieArea.left(), 34);
    QCOMPARE(layout.PieArea.width(), 272);
    // Even sizes put the centre on a whole coordinate, so both halves of the pie have the same
    // number of pixels.
    for (const QRect &r : {layout.PieArea, layout.PieRect}) {
        QCOMPARE(r.width() % 2, 0);
        QCOMPARE(r.height() % 2, 0);
    }
    // The pulled-out slice clears the title and the legend.
    const QRect pulled = layout.PieRect.translated(layout.ExplodeOffset);
    QVERIFY(pulled.top() >= layout.Title[0].Rect.bottom() + 5);
    QVERIFY(pulled.y() + pulled.height() <= layout.LegendBox.y() - 10);
    QVERIFY(QRect(QPoint(0, 0), MainSize).contains(pulled));
    QCOMPARE(layout.ExplodedIndex, 1);
    QVERIFY(layout.ExplodeOffset.x() < 0);
    QVERIFY(layout.ExplodeOffset.y() > 0);
    // Each entry's text in its measured width, inside the frame.
    const QRect inside = layout.LegendBox.adjusted(1, 1, -1, -1);
    for (const TChartLegendEntry &e : layout.LegendEntries) {
        QCOMPARE(e.TextRect.width(), metrics.LegendTextWidth(e.Text));
        QVERIFY(inside.contains(e.TextRect));
        QVERIFY(inside.contains(e.ColorBox));
        QCOMPARE(e.ColorBox.x() + e.ColorBox.width() + 4, e.TextRect.x());
        QCOMPARE(e.ColorBox.height(), e.TextRect.height() - 4);
    }
}

void TestChart::legendGrid_data()
{
    // Labels repeat one letter labelLength times and all values are equal, so the length of each
    // text, and with it the column width, is known in advance. For five points, four columns need
    // 212 of the 262 px available; a fifth would need 265.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("labelLength");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("boxWidth");

    // Text widths at 6 px per character; column = 4 + colour box + 4 + widest
    // text; as many columns as fit in 272 - 8 - 2; box = columns + 8 + 2 x 3.
    // "33,33 % A": 54 px, colour box 12, column 74: three fit.
    QTest::newRow("three side by side") << 3 << 1 << 3 << 1 << 3 * 74 + 14;
    // "20 % A": 36 px, colour box 9, column 53: four fit, five fill two rows.
    QTest::newRow("five in two rows") << 5 << 1 << 4 << 2 << 4 * 53 + 14;
    // "50 % " and 60 letters: wider than the area, one column, box clipped to it.
    QTest::newRow("too wide") << 2 << 60 << 1 << 2 << 272;
    // "8,33 % " and 20 letters: 162 px, colour box 28, column 198; ten rows at most.
    QTest::newRow("ten rows at most") << 12 << 20 << 1 << 10 << 198 + 14;
}

void TestChart::legendGrid()
{
    QFETCH(int, count);
    QFETCH(int, labelLength);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, boxWidth);

    QVector<TChartPoint> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back({1, QString(labelLength, QChar('A' + i % 26)), Orange});
    const TChartLayout layout = LayoutChart(MainChartSettings(), pts, MainSize, fixedMetrics());

    QCOMPARE(layout.LegendBox.width(), boxWidth);
    // Entries beyond the grid are dropped, not squeezed in: with twelve points in one column of
    // ten rows, ten entries remain.
    QCOMPARE(layout.LegendEntries.size(), std::min(count, columns * rows));
    QCOMPARE(layout.LegendBox.height(), rows * 13 + 2 * 3 + 2);
    // The rectangle is the main chart's working area, 340 and 260 less a tenth on each side. The
    // box is centred in it whatever its width, including when it is clipped to the full 272.
    QCOMPARE(layout.LegendBox.center().x(), QRect(34, 26, 272, 208).center().x());
    // Rows fill from left to right; the next row starts under the first column.
    const QVector<TChartLegendEntry> &e = layout.LegendEntries;
    // An index divisible by the column count opens a new row. With four columns, entry 4 goes back
    // to the x of entry 0 and sits 13 px below entry 3.
    for (int i = 1; i < e.size(); ++i) {
        if (i % columns == 0) {
            QCOMPARE(e[i].TextRect.x(), e[0].TextRect.x());
            QCOMPARE(e[i].TextRect.y(), e[i - 1].TextRect.y() + 13);
        } else {
            QVERIFY(e[i].ColorBox.x() > e[i - 1].TextRect.x());
            QCOMPARE(e[i].TextRect.y(), e[i - 1].TextRect.y());
        }
    }
}

void TestChart::sheetLayout()
{
    const TChartSettings settings = SheetChartSettings();
    const TChartLayout layout = LayoutChart(settings, points({17.2, 82.8}), SheetSize, fixedMetrics());
    // No title: the pie's area starts at the top margin (4 % of 319).
    QVERIFY(layout.Title.isEmpty());
    QCOMPARE(layout.PieArea.topLeft(), QPoint(12, 13));
    QCOMPARE(layout.PieArea.width(), 401 - 2 * 12 - 1); // 377 cut to even
    // Counted up from the bottom of the sheet: 13 for the margin, 3 for the shadow and 1 for the
    // frame.
    QCOMPARE(layout.LegendBox.y() + layout.LegendBox.height(), 319 - 13 - 3 - 1);
    QCOMPARE(layout.ExplodedIndex, 1);
    // The slices' outline is the difference between the two settings: visible and black on the
    // sheet, absent in the main window.
    QVERIFY(settings.Pie.PenVisible);
    QCOMPARE(settings.Pie.PenColor, clBlack);
    QCOMPARE(settings.Pie.PenWidth, 1);
    QVERIFY(!MainChartSettings().Pie.PenVisible);
}

void TestChart::paintFollowsLayout()
{
    TChartSettings settings = MainChartSettings();
    settings.Title.Text = QStringList{"VELMONDE Rizararu"};
    const QVector<TChartPoint> pts = points({17.2, 82.8});
    const QImage image = render(settings, pts, MainSize);
    // Setting the variable to a path keeps the image for a look by eye; the checks are the same
    // with or without it.
    if (qEnvironmentVariableIsSet("QUOBELIN_CHART_PNG"))
        image.save(qEnvironmentVariable("QUOBELIN_CHART_PNG"));

    // The layout has to use the installed fonts' measures, like the drawing, or the sampled points
    // would miss what was drawn.
    const TChartLayout layout = LayoutChart(settings, pts, MainSize, ChartMetrics(settings));
    // At 0.6 of the radius the sample is well away from the rim, the tip and the neighbouring
    // slice, so smoothed edges cannot alter the colour.
    QCOMPARE(image.pixelColor(middleOf(layout, 0, 0.6).toPoint()), QColor(255, 128, 0));
    QCOMPARE(image.pixelColor(middleOf(layout, 1, 0.6).toPoint()), QColor(128, 64, 0));
    QCOMPARE(image.pixelColor(layout.LegendEntries[0].ColorBox.center()), QColor(255, 128, 0));
    const QRect &shadow = layout.LegendShadow;
    // The shadow's last pixel at the lower right lies outside the legend box, which covers the
    // rest of the shadow except for a 3 px strip.
    QCOMPARE(image.pixelColor(shadow.right(), shadow.bottom()), QColor(128, 64, 64));
    QCOMPARE(image.pixelColor(layout.LegendBox.topLeft()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
}

// The printed sheet records the chart as a vector drawing and scales it.
void TestChart::sheetOutlinesThroughPicture()
{
    constexpr int Scale = 3;
    const QVector<TChartPoint> pts = points({17.2, 82.8});
    // Records the chart into a picture, replays it at three times the size, and returns how many
    // dark samples lie across the orange slice's rim. Taking the settings as an argument lets the
    // same walk run with and without the outline.
    auto outlineAlongOrangeMiddle = [&](const TChartSettings &settings) {
        QPicture picture;
        {
            // The inner block ends the painter, which completes the recording before the picture
            // is replayed.
            QPainter painter(&picture);
            DrawChart(painter, settings, pts, SheetSize);
        }
        QImage image(SheetSize * Scale, QImage::Format_RGB32);
        image.fill(Qt::gray);
        {
            QPainter painter(&image);
            painter.scale(Scale, Scale);
            painter.drawPicture(0, 0, picture);
        }
        const TChartLayout layout = LayoutChart(settings, pts, SheetSize, ChartMetrics(settings));
        // QCOMPARE leaves the function with a plain return on failure, which does not fit a lambda
        // that returns a number. This inner lambda returns nothing, so the checks can sit here; a
        // failure is recorded and the walk still goes on.
        [&] {
            QCOMPARE(image.pixelColor((middleOf(layout, 0, 0.6) * Scale).toPoint()), QColor(255, 128, 0));
            QCOMPARE(image.pixelColor((middleOf(layout, 1, 0.6) * Scale).toPoint()), QColor(128, 64, 0));
        }();
        // Walk out of the orange slice across its rim: an outline shows as dark pixels.
        int dark = 0;
        // A step of 0.002 of the radius is at most about one pixel of the enlarged image, so the
        // count of dark samples comes close to the outline's width in pixels.
        for (double f = 0.9; f < 1.1; f += 0.002) {
            const QColor c = image.pixelColor((middleOf(layout, 0, f) * Scale).toPoint());
            // Orange has red at 255 and brown at 128, so neither filling passes for dark; nor does
            // the white background.
            if (c.red() < 80 && c.green() < 80 && c.blue() < 80)
                ++dark;
        }
        return dark;
    };
    // A pen 1 wide becomes 3 pixels at this scale; one is allowed to be lost to smoothing at the
    // edges.
    QVERIFY(outlineAlongOrangeMiddle(SheetChartSettings()) >= Scale - 1);
    TChartSettings hidden = SheetChartSettings();
    hidden.Pie.PenVisible = false;
    // With the pen hidden the same walk finds nothing dark, which shows that the pixels counted
    // above belong to the outline.
    QCOMPARE(outlineAlongOrangeMiddle(hidden), 0);
}

void TestChart::widgetFollowsSeries()
{
    // The series is declared before the chart, so it is destroyed after it and outlives the
    // chart's use of it.
    TPieSeries series;
    TChart chart(MainChartSettings());
    chart.resize(MainSize);
    chart.SetSeries(&series);
    // Once attached, the series holds the rotation, pull and pen of the main chart's settings.
    QCOMPARE(series.RotationAngle, 20.0);
    QCOMPARE(series.ExplodeBiggest, 5);
    QVERIFY(!series.PiePenVisible);
    chart.SetTitleLine(0, "VELMONDE Rizararu");
    QCOMPARE(chart.Layout().Title[0].Text, QString("VELMONDE Rizararu"));

    // Two computations in a row: two slices, not four.
    for (int run = 0; run < 2; ++run) {
        series.Clear();
        series.Add(17.2, "MASSE GRASSE", Orange);
        series.Add(82.8, "MASSE NON GRASSE", Brown);
    }
    TChartLayout layout = chart.Layout();
    QCOMPARE(layout.Slices.size(), 2);
    QCOMPARE(chart.accessibleDescription(), QString("MASSE GRASSE 17,2 %, MASSE NON GRASSE 82,8 %"));
    // This point is kept for after the clearing, when the same spot must have turned white. The
    // chart is never shown here: grab() paints it on demand.
    const QPoint orange = middleOf(layout, 0, 0.6).toPoint();
    QCOMPARE(chart.grab().toImage().pixelColor(orange), QColor(255, 128, 0));

    series.Clear();
    layout = chart.Layout();
    QVERIFY(!layout.HasLegend);
    QVERIFY(layout.Slices.isEmpty());
    const QImage cleared = chart.grab().toImage();
    QCOMPARE(cleared.pixelColor(orange), QColor(Qt::white));
    QCOMPARE(cleared.pixelColor(MainSize.width() / 2, 220), QColor(Qt::white)); // no legend box
    QCOMPARE(chart.accessibleDescription(), QString());
}

void TestChart::seriesChangeRepaint_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<int>("explode");
    QTest::addColumn<QList<double>>("before");
    QTest::addColumn<QList<double>>("after");
    // Points drawn ahead (DrawAhead) before the change, none when absent;
    // the title changed after that drawing.
    QTest::addColumn<std::optional<QList<double>>>("ahead");
    QTest::addColumn<bool>("retitled");
    // Each value streamed into a row must have exactly its column's type, so the absent case is a
    // typed empty optional rather than a bare std::nullopt.
    const std::optional<QList<double>> none;

    const int gap = MainChartSettings().Title.Gap;
    const double turn = MainChartSettings().Pie.RotationAngle;
    const int pull = MainChartSettings().Pie.ExplodeBiggest;
    const QList<double> start{17.2, 82.8}, next{10.5, 89.5};
    QTest::newRow("new shares") << gap << turn << pull << start << next << none << false;
    QTest::newRow("first points") << gap << turn << pull << QList<double>{} << start << none << false;
    QTest::newRow("cleared") << gap << turn << pull << start << QList<double>{} << none << false;
    // The longest text drops from 24 characters to 21, so the old legend box is wider than the new
    // one and its ends must be wiped.
    QTest::newRow("narrower legend") << gap << turn << pull << QList<double>{17.25, 82.75} << QList<double>{5, 95}
                                     << none << false;
    // The pulled-out slice goes from a middle of 272 degrees, nearly straight down, to 128
    // degrees, up and to the left, so both its old and new places must be redrawn.
    QTest::newRow("biggest slice to the top") << gap << turn << pull << QList<double>{40, 60} << QList<double>{60, 40}
                                              << none << false;
    // The biggest slice (216 degrees, centred on 90) pulled out into the
    // title's rows.
    QTest::newRow("slice pulled into the title") << 0 << -18.0 << 40 << QList<double>{40, 60} << QList<double>{60, 40}
                                                 << none << false;
    // The title changes before the points do, and the final picture must show the new title
    // together with the new shares.
    QTest::newRow("retitled") << gap << turn << pull << start << next << none << true;
    // Drawn ahead: shown as drawn when the points come, never when others
    // come or the title changed since.
    QTest::newRow("drawn ahead") << gap << turn << pull << start << next << std::optional(next) << false;
    QTest::newRow("drawn ahead, into the title") << 0 << -18.0 << 40 << QList<double>{40, 60} << QList<double>{60, 40}
                                                 << std::optional(QList<double>{60, 40}) << false;
    QTest::newRow("drawn ahead for other points") << gap << turn << pull << start << next
                                                  << std::optional(QList<double>{30, 70}) << false;
    QTest::newRow("drawn ahead, cleared") << gap << turn << pull << start << QList<double>{} << std::optional(next)
                                          << false;
    QTest::newRow("drawn ahead, then retitled") << gap << turn << pull << start << next << std::optional(next) << true;
}

// After a computation the chart is repainted once; what it shows then is
// what a drawing of the new points shows.
void TestChart::seriesChangeRepaint()
{
    QFETCH(int, gap);
    QFETCH(double, rotation);
    QFETCH(int, explode);
    QFETCH(QList<double>, before);
    QFETCH(QList<double>, after);
    QFETCH(std::optional<QList<double>>, ahead);
    QFETCH(bool, retitled);
    TChartSettings settings = MainChartSettings();
    settings.Title.Gap = gap;
    settings.Pie.RotationAngle = rotation;
    settings.Pie.ExplodeBiggest = explode;
    TPieSeries series;
    NotingChart chart(settings);
    chart.resize(MainSize);
    chart.SetSeries(&series);
    chart.SetTitleLine(0, "VELMONDE Rizararu");
    computed(series, before);
    chart.show();
    // The window must be exposed and painted once before anything is counted, or its first paint
    // would be taken for the effect of the change.
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    TRY_VERIFY(chart.paints > 0);

    if (ahead)
        chart.DrawAhead(points(*ahead));
    // The repaint due to the title is waited for here, so that it is over before the counting
    // starts and a drawing made ahead has become outdated.
    if (retitled) {
        chart.paints = 0;
        chart.SetTitleLine(0, "AUTRE Nom");
        TRY_VERIFY(chart.paints > 0);
    }
    chart.paints = 0;
    chart.painted = QRegion();
    computed(series, after);
    TRY_VERIFY(chart.paints > 0);
    // Gives a second repaint, if one were queued, the chance to arrive; without this the count of
    // 1 could be read too early.
    QCoreApplication::processEvents();
    QCOMPARE(chart.paints, 1);
    QCOMPARE(chart.painted, QRegion(chart.rect()));
    // The reference takes the chart's current settings, title included, and the series' current
    // points, and is drawn afresh. It therefore exposes remains of the old picture as well as a
    // drawing made ahead for other points.
    const QImage full = render(chart.EffectiveSettings(), series.Points(), MainSize);
    // Comes after the count, because grab() itself calls paintEvent and would raise it.
    QCOMPARE(chart.grab().toImage(), full);
}

namespace {

// Counts the repaint requests the window takes; each element painted notes
// the request it was painted in.
struct Frames : QObject {
    int requests = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter sees the request before the window handles it, so the number is already
        // raised when the elements are painted. Returning false lets the window go on and paint.
        if (event->type() == QEvent::UpdateRequest)
            ++requests;
        return false;
    }
};

template <class Element>
struct NotingFrame : Element {
    using Element::Element;
    // Must be set before the first paint, which reads through it unchecked.
    const Frames *frames = nullptr;
    // -1 stands for not painted since the last reset, which is what the waits look for.
    int paintedIn = -1;
    void paintEvent(QPaintEvent *event) override
    {
        paintedIn = frames->requests;
        Element::paintEvent(event);
    }
};

} // namespace

// A computation writes its fields, then clears the series and adds its
// points: the chart, laid out once they are in, is painted in the same
// repaint of the window as the fields.
void TestChart::oneFrameWithTheFields()
{
    QWidget window;
    Frames frames;
    // Widgets inside a window are repainted through an update request sent to the window, so the
    // filter is placed there and not on the two elements.
    window.installEventFilter(&frames);
    auto *field = new NotingFrame<QLineEdit>(&window);
    field->frames = &frames;
    field->setGeometry(10, 10, 100, 21);
    TPieSeries series;
    auto *chart = new NotingFrame<TChart>(MainChartSettings(), &window);
    chart->frames = &frames;
    chart->setGeometry(QRect(QPoint(120, 10), MainSize));
    chart->SetSeries(&series);
    computed(series, {17.2, 82.8});
    window.resize(480, 280);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both elements must have had their first paint before the reset below, or a late one could
    // pass for the result of the computation.
    TRY_VERIFY(field->paintedIn >= 0 && chart->paintedIn >= 0);

    field->paintedIn = chart->paintedIn = -1;
    // The field and the series change without a return to the event loop in between. A chart that
    // put its repaint off to a later turn would be painted under a higher request number than the
    // field.
    field->setText(QStringLiteral("10,5"));
    computed(series, {10.5, 89.5});
    TRY_VERIFY(field->paintedIn >= 0 && chart->paintedIn >= 0);
    QCOMPARE(chart->paintedIn, field->paintedIn);
}

void TestChart::rightClickReachesWindow()
{
    Holder window;
    TChart *chart = new TChart(MainChartSettings(), &window);
    chart->setGeometry(QRect(QPoint(272, 142), MainSize));
    // The event is sent straight to the chart, with a position in the chart's own coordinates. It
    // reaches the window only if the chart leaves it unaccepted, since Qt then offers it to the
    // parent.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), chart->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(chart, &event);
    QCOMPARE(window.contextMenus, 1);
    // Without a focus policy the chart cannot take the focus from an entry field, by click or by
    // Tab.
    QCOMPARE(chart->focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
