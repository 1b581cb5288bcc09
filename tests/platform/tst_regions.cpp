// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "Forms.h"
#include "Regions.h"

namespace {

// Checks that CreateRoundRectRgn yields a rectangle with its corners cut to quarter ellipses, and
// that SetWindowRgn gives a form such a region as its mask. An Outline carries the six arguments
// as one value through the test data, and region() builds the region anew on each call. One test
// probes chosen pixels of two outlines, another checks symmetry and the curve row by row, and the
// last works on a shown form. Right and bottom are exclusive throughout: with right at 633, column
// 632 is the last one inside.
struct Outline {
    int left, top, right, bottom, ellipseWidth, ellipseHeight;
    QRegion region() const
    {
        return CreateRoundRectRgn(left, top, right, bottom, ellipseWidth, ellipseHeight);
    }
};

// The main window's and the About box's outlines.
constexpr Outline MainWindow{0, 0, 633, 472, 118, 118};
// Starts at 3,2, so three columns at the left and two rows at the top stay outside; the outline
// itself is 399 by 234 pixels.
constexpr Outline AboutBox{3, 2, 402, 236, 85, 85};

} // namespace

// Lets a test data column hold an Outline; like all such declarations it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Outline)

class TestRegions : public QObject {
    Q_OBJECT
private slots:
    void points_data();
    void points();
    void shape_data();
    void shape();
    void windowTakesTheOutline();
};

void TestRegions::points_data()
{
    QTest::addColumn<Outline>("outline");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("inside");

    const Outline m = MainWindow;
    QTest::newRow("main: centre") << m << QPoint(316, 236) << true;
    QTest::newRow("main: left edge") << m << QPoint(0, 236) << true;
    QTest::newRow("main: top edge") << m << QPoint(316, 0) << true;
    QTest::newRow("main: last column") << m << QPoint(632, 236) << true;
    QTest::newRow("main: right edge excluded") << m << QPoint(633, 236) << false;
    QTest::newRow("main: last row") << m << QPoint(316, 471) << true;
    QTest::newRow("main: bottom edge excluded") << m << QPoint(316, 472) << false;
    QTest::newRow("main: top-left corner") << m << QPoint(0, 0) << false;
    // The corner's ellipse has its centre at 59,59 and a radius of 59. This point is 49 away both
    // ways, about 69 in all, so it is cut; 30,30 is about 41 away and stays inside.
    QTest::newRow("main: in the top-left cut") << m << QPoint(10, 10) << false;
    QTest::newRow("main: inside the top-left curve") << m << QPoint(30, 30) << true;
    QTest::newRow("main: where the curve meets the side") << m << QPoint(0, 59) << true;
    // Nine rows above the centre the curve is 59 - sqrt(59² - 9²), about 0.7 pixels, in from the
    // side, enough to cut column 0.
    QTest::newRow("main: just above that") << m << QPoint(0, 50) << false;
    // The other corners use mirrored points: 632 - 10 = 622 across, and 471 - 10 = 461 down.
    QTest::newRow("main: in the top-right cut") << m << QPoint(622, 10) << false;
    QTest::newRow("main: inside the top-right curve") << m << QPoint(602, 30) << true;
    QTest::newRow("main: in the bottom-left cut") << m << QPoint(10, 461) << false;
    QTest::newRow("main: in the bottom-right cut") << m << QPoint(622, 461) << false;
    QTest::newRow("main: bottom-right corner") << m << QPoint(632, 471) << false;
    QTest::newRow("main: inside the bottom-right curve") << m << QPoint(602, 441) << true;

    const Outline a = AboutBox;
    QTest::newRow("about: centre") << a << QPoint(200, 118) << true;
    QTest::newRow("about: first column of the left strip") << a << QPoint(0, 118) << false;
    QTest::newRow("about: last column of the left strip") << a << QPoint(2, 118) << false;
    QTest::newRow("about: left edge") << a << QPoint(3, 118) << true;
    QTest::newRow("about: first row of the top strip") << a << QPoint(200, 0) << false;
    QTest::newRow("about: last row of the top strip") << a << QPoint(200, 1) << false;
    QTest::newRow("about: top edge") << a << QPoint(200, 2) << true;
    QTest::newRow("about: last column") << a << QPoint(401, 118) << true;
    QTest::newRow("about: right edge excluded") << a << QPoint(402, 118) << false;
    QTest::newRow("about: last row") << a << QPoint(200, 235) << true;
    QTest::newRow("about: bottom edge excluded") << a << QPoint(200, 236) << false;
    QTest::newRow("about: top-left corner") << a << QPoint(3, 2) << false;
    // Five pixels in from both edges. With a radius of 42.5 that is about 53 from the ellipse's
    // centre, hence outside.
    QTest::newRow("about: in the top-left cut") << a << QPoint(8, 7) << false;
    QTest::newRow("about: inside the top-left curve") << a << QPoint(20, 20) << true;
    QTest::newRow("about: in the top-right cut") << a << QPoint(396, 7) << false;
    QTest::newRow("about: in the bottom-left cut") << a << QPoint(8, 230) << false;
    QTest::newRow("about: in the bottom-right cut") << a << QPoint(396, 230) << false;
    QTest::newRow("about: bottom-right corner") << a << QPoint(401, 235) << false;
    QTest::newRow("about: inside the bottom-right curve") << a << QPoint(384, 217) << true;
}

void TestRegions::points()
{
    QFETCH(Outline, outline);
    QFETCH(QPoint, point);
    QFETCH(bool, inside);
    QCOMPARE(outline.region().contains(point), inside);
}

void TestRegions::shape_data()
{
    QTest::addColumn<Outline>("outline");
    QTest::newRow("main window") << MainWindow;
    QTest::newRow("about box") << AboutBox;
    // The ellipse is 80 wide but the box only 40, so the curves of the two upper corners meet in
    // the middle and leave no straight top edge.
    QTest::newRow("ellipse wider than the box") << Outline{10, 10, 50, 200, 80, 30};
}

// The outline spans its rectangle, is the same in its four corners, and each
// corner's edge is a quarter ellipse: row by row the cut narrows away from
// the rectangle's side and is gone half the ellipse from it.
void TestRegions::shape()
{
    QFETCH(Outline, outline);
    const QRegion region = outline.region();
    // QRect takes its second corner as inclusive, whereas right and bottom are exclusive, hence
    // the minus one.
    const QRect box(QPoint(outline.left, outline.top), QPoint(outline.right - 1, outline.bottom - 1));
    QCOMPARE(region.boundingRect(), box);

    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool in = region.contains(QPoint(x, y));
            // Reflects the pixel about the middle of the box: in the main outline column 10 pairs
            // with 622. Agreement across both axes makes the diagonal corners agree as well.
            const int mx = box.left() + box.right() - x;
            const int my = box.top() + box.bottom() - y;
            if (region.contains(QPoint(mx, y)) != in || region.contains(QPoint(x, my)) != in)
                QFAIL(qPrintable(QStringLiteral("not symmetric at %1,%2").arg(x).arg(y)));
        }

    // An ellipse larger than the box counts only up to the box's size: for the 80 by 30 one in a
    // 40 pixel wide box, half the width is 20 and half the height 15.
    const int halfHeight = std::min(outline.ellipseHeight, box.height()) / 2;
    const int halfWidth = std::min(outline.ellipseWidth, box.width()) / 2;
    int previousCut = box.width();
    for (int y = box.top(); y <= box.top() + halfHeight; ++y) {
        int cut = 0;
        // Counts the missing pixels at the left of the row; the width bound ends the count if a
        // row has none inside.
        while (cut < box.width() && !region.contains(QPoint(box.left() + cut, y)))
            ++cut;
        // Equal cuts in neighbouring rows are fine, as on the steep part of the curve; only a cut
        // that grows again downwards fails.
        QVERIFY2(cut <= previousCut, qPrintable(QStringLiteral("row %1 cut %2").arg(y).arg(cut)));
        previousCut = cut;
    }
    // Beyond half the ellipse, rows are whole.
    QVERIFY(region.contains(QPoint(box.left(), box.top() + halfHeight + 1)));
    QVERIFY(!region.contains(QPoint(box.left(), box.top())));
    // The first row starts roughly where the ellipse's top is flat enough.
    int firstRow = 0;
    // Needs no bound: the bounding rectangle checked above starts at this row, so the row holds at
    // least one pixel.
    while (!region.contains(QPoint(box.left() + firstRow, box.top())))
        ++firstRow;
    // For the main outline the first pixel of the top row must lie more than 29 and at most 59
    // columns in.
    QVERIFY2(firstRow > halfWidth / 2 && firstRow <= halfWidth,
             qPrintable(QString::number(firstRow)));
}

void TestRegions::windowTakesTheOutline()
{
    TForm box;
    // Without a border the client area is the whole window, so the region's coordinates fit the
    // mask directly.
    box.SetBorderStyle(bsNone);
    box.SetClientSize(402, 236);
    const QRegion region = CreateRoundRectRgn(3, 2, box.ClientWidth(), box.ClientHeight(), 85, 85);
    QCOMPARE(SetWindowRgn(&box, region, true), 1);
    QCOMPARE(box.mask(), region);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Compared again because showing the form must not replace or drop the mask set before it.
    QCOMPARE(box.mask(), region);

    // No pixel left: the window shows nothing rather than everything.
    SetWindowRgn(&box, CreateRoundRectRgn(5, 5, 5, 5, 2, 2), false);
    // Qt takes an empty mask for no mask at all and would show the full window. So the mask must
    // hold something, yet nothing that touches the form's own area.
    QVERIFY(!box.mask().isEmpty());
    QVERIFY(!box.mask().intersects(box.rect()));
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestRegions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_regions.moc"
