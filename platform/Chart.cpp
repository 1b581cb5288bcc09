// SPDX-License-Identifier: GPL-3.0-or-later
#include "Chart.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AccessibleEvents.h"

namespace {

// --- The chart's own defaults ---------------------------------------------
const char *const FontFamily = "Arial";
constexpr int TitleFontPixels = 16;
constexpr int LegendFontPixels = 11; // 8 points at 96 pixels per inch
constexpr int LegendShadowSize = 3;
constexpr int DefaultMarginHorizontal = 3; // percent of the width
constexpr int DefaultMarginVertical = 4;   // percent of the height
constexpr int DefaultLegendColorWidth = 12;
constexpr TColor DefaultLegendShadowColor = clBlack;
constexpr int DefaultLegendVertMargin = 5;

// --- Legend geometry ------------------------------------------------------
constexpr int ColorBoxFixedWidth = 4;   // added to the colour box's percent part
constexpr int ColorBoxLead = 4;         // free pixels before a colour box in its column
constexpr int ColorBoxTextGap = 4;      // from a colour box to its text
constexpr int ColorBoxInset = 2;        // the box is this much shorter than the line, top and bottom
constexpr int LegendColumnsAllowance = 8; // taken off the working width when fitting columns
constexpr int LegendBoxExtraWidth = 8;  // beyond the columns (plus twice the shadow)
constexpr int LegendRowsPadding = 3;    // above the first row and below the last

// --- Pie ------------------------------------------------------------------
constexpr int MinPieSize = 4; // pixels, after cutting to even
constexpr double FullCircle = 360;

// --- Percent format "##0.## %" --------------------------------------------
constexpr int SignificantDigits = 15;
// FormatPercent keeps this many decimals and splits the result with PercentCents, so the two
// constants must change together.
constexpr int PercentDecimals = 2;
constexpr double PercentCents = 100; // 10^PercentDecimals
const char *const PercentSuffix = " %";

// The exclusive right edge. QRect::right() gives x + width - 1, which would put whatever follows
// one pixel too far left.
int rightOf(const QRect &r) { return r.x() + r.width(); }

// Even and never below the pie's minimum.
int evenSize(int size)
{
    // 101 becomes 100, and 3 becomes 2 and is then raised to 4. A zero or negative size also gives
    // 4, so callers may pass the remains of an area that has run out of room.
    return std::max(MinPieSize, size - (size & 1));
}

int marginPixels(int length, int percent)
{
    // Rounded to the nearest pixel: 3 percent of 250 is 7.5 and gives 8.
    return qRound(length * percent / 100.0);
}

} // namespace

// Title.Text stays empty here, so a chart with these settings reserves no title height until lines
// are set, even though the title is marked visible.
TChartSettings DefaultChartSettings()
{
    TChartSettings s;
    s.Color = clWhite;
    s.MarginLeft = s.MarginRight = DefaultMarginHorizontal;
    s.MarginTop = s.MarginBottom = DefaultMarginVertical;

    s.Title.Visible = true;
    s.Title.Font = PixelFont(QString::fromLatin1(FontFamily), TitleFontPixels, fsBold);

    s.Legend.Visible = true;
    s.Legend.Alignment = laBottom;
    s.Legend.TextStyle = ltsLeftPercent;
    s.Legend.Font = PixelFont(QString::fromLatin1(FontFamily), LegendFontPixels);
    s.Legend.FontColor = clBlack;
    s.Legend.Color = clWhite;
    s.Legend.ColorWidth = DefaultLegendColorWidth;
    s.Legend.ShadowColor = DefaultLegendShadowColor;
    s.Legend.ShadowSize = LegendShadowSize;
    s.Legend.VertMargin = DefaultLegendVertMargin;
    s.Legend.TopPos = 0;
    s.Legend.FrameVisible = true;
    s.Legend.FrameColor = clBlack;
    s.Legend.FrameWidth = 1;

    s.Pie.PenVisible = true;
    s.Pie.PenColor = clBlack;
    s.Pie.PenWidth = 1;
    return s;
}


// PenWidth is not read from the series and keeps the struct's default of 1. A caller that needs
// the chart's width has to put it back, as SettingsWithSeriesPie does.
TPieSettings PieSettingsOf(const TPieSeries &series)
{
    TPieSettings pie;
    pie.RotationAngle = series.RotationAngle;
    pie.ExplodeBiggest = series.ExplodeBiggest;
    pie.PenVisible = series.PiePenVisible;
    pie.PenColor = series.PiePenColor;
    return pie;
}

// The pen width is not written, so it stays a matter of the chart's settings alone.
void ApplyPieSettings(TPieSeries &series, const TPieSettings &pie)
{
    series.RotationAngle = pie.RotationAngle;
    series.ExplodeBiggest = pie.ExplodeBiggest;
    series.PiePenVisible = pie.PenVisible;
    series.PiePenColor = pie.PenColor;
}

TChartMetrics ChartMetrics(const TChartSettings &settings)
{
    const QFontMetrics title(settings.Title.Font);
    const QFontMetrics legend(settings.Legend.Font);
    TChartMetrics m;
    m.TitleLineHeight = title.height();
    m.LegendLineHeight = legend.height();
    // The metrics object is captured by value because the function outlives this call:
    // layoutLegend calls it later, when the local is gone.
    m.LegendTextWidth = [legend](const QString &text) { return legend.horizontalAdvance(text); };
    return m;
}

QString FormatPercent(double share, char decimalSeparator)
{
    QString text;
    if (!std::isfinite(share) || std::fabs(share) >= 1e15) {
        // Beyond two decimals' reach; the chart's shares never get here.
        text = QString::number(share, 'f', 0);
    } else {
        // The decimal digits of the number, then rounding on them, so that
        // 12.345 gives 12,35 as written rather than as stored in binary.
        char buf[40];
        // One digit, a separator, 14 digits and an exponent: 12.345 gives "1.23450000000000e+01".
        // The copy below takes the first character and skips the second, so it does not depend on
        // which separator the C locale writes.
        std::snprintf(buf, sizeof buf, "%.*e", SignificantDigits - 1, std::fabs(share));
        char digits[SignificantDigits];
        digits[0] = buf[0];
        std::memcpy(digits + 1, buf + 2, SignificantDigits - 1);
        const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
        // digits[i] weighs 10^(exponent - i); keep those down to 10^-2.
        const int kept = exponent + 1 + PercentDecimals;
        // The number is built in hundredths from the kept digits. For 12.345 the exponent is 1 and
        // kept is 4, so the loop gives 1234; the next digit, 5, rounds it to 1235, which splits
        // into 12 and 35. Places beyond the 15 known digits are filled with zeros. Below 1e15 the
        // result fits easily in a long long.
        long long cents = 0;
        for (int i = 0; i < kept; ++i)
            cents = cents * 10 + (i < SignificantDigits ? digits[i] - '0' : 0);
        // The first dropped digit decides the rounding. With 0.005 kept is 0, the loop adds
        // nothing and the digit 5 gives one hundredth. A smaller number such as 0.0005 has a
        // negative kept and stays 0; the lower bound also keeps the index inside the array.
        if (kept >= 0 && kept < SignificantDigits && digits[kept] >= '5')
            ++cents;
        const long long whole = cents / static_cast<long long>(PercentCents);
        long long fraction = cents % static_cast<long long>(PercentCents);
        // The sign is written from the rounded result, so -0.001 reads "0 %" and not "-0 %", while
        // -0.5 keeps its sign although its whole part is 0.
        if (share < 0 && cents != 0)
            text += QLatin1Char('-');
        text += QString::number(whole);
        if (fraction != 0) {
            // Padding to two digits keeps 5 hundredths as "05"; without it 12.05 would read as
            // 12.5. The loop then turns "50" into "5". It cannot empty the text, because the
            // fraction is not 0.
            QString decimals = QStringLiteral("%1").arg(fraction, PercentDecimals, 10, QLatin1Char('0'));
            while (decimals.endsWith(QLatin1Char('0')))
                decimals.chop(1);
            text += QLatin1Char(decimalSeparator) + decimals;
        }
    }
    return text + QLatin1String(PercentSuffix);
}

static double absoluteSum(const QVector<TChartPoint> &points)
{
    // An empty list gives 0, so callers test for 0 before dividing.
    double sum = 0;
    for (const TChartPoint &p : points)
        sum += std::fabs(p.Value);
    return sum;
}

// The value keeps its sign while the sum is of absolute values: 30 and -10 give 75 and -25. When
// all values are 0, each point gets 100. The index is not checked and must be that of an existing
// point.
double PointShare(const QVector<TChartPoint> &points, int index)
{
    const double sum = absoluteSum(points);
    if (sum == 0)
        return 100;
    return points[index].Value * 100 / sum;
}

QStringList LegendTexts(const QVector<TChartPoint> &points, const TFormatSettings &format)
{
    // One text per point in the points' order; layoutLegend relies on this to use a single index
    // for texts, widths and points.
    QStringList texts;
    for (int i = 0; i < points.size(); ++i)
        texts << FormatPercent(PointShare(points, i), format.DecimalSeparator) + QLatin1Char(' ')
                     + points[i].Label;
    return texts;
}

QString SharesText(const QVector<TChartPoint> &points, const TFormatSettings &format)
{
    // No points give an empty string, which is what describe() then sets as the description of a
    // chart without a series.
    QStringList parts;
    for (int i = 0; i < points.size(); ++i)
        parts << points[i].Label + QLatin1Char(' ')
                     + FormatPercent(PointShare(points, i), format.DecimalSeparator);
    return parts.join(QStringLiteral(", "));
}

// The legend box at the bottom of the working area, which then ends above it.
static void layoutLegend(TChartLayout &layout, const TChartSettings &settings,
                         const QVector<TChartPoint> &points, const TChartMetrics &metrics,
                         int left, int right, int &bottom)
{
    // bottom is both read and changed: it comes in as the lower edge of the working area and
    // leaves as the lower edge of what remains for the pie. There must be at least one point.
    const TChartLegend &legend = settings.Legend;
    const QStringList texts = LegendTexts(points, settings.Format);
    QVector<int> widths;
    int widest = 0;
    for (const QString &t : texts) {
        widths << metrics.LegendTextWidth(t);
        widest = std::max(widest, widths.back());
    }
    const int frame = legend.FrameVisible ? legend.FrameWidth : 0;
    const int shadow = legend.ShadowSize;
    const int rowHeight = metrics.LegendLineHeight;
    // All columns share the width of the widest text. With a widest text of 100 pixels and a
    // ColorWidth of 12, the colour box is 12 + 4 = 16 wide and a column 4 + 16 + 4 + 100 = 124.
    const int colorWidth = qRound(widest * legend.ColorWidth / 100.0) + ColorBoxFixedWidth;
    const int columnWidth = ColorBoxLead + colorWidth + ColorBoxTextGap + widest;
    const int workWidth = right - left;

    const int count = int(points.size());
    // With a working width of 400, a frame of 1 and columns of 124, (400 - 8 - 2) / 124 gives 3
    // columns. The divisor is held at 1 or more to rule out a division by zero.
    const int fitting = (workWidth - LegendColumnsAllowance - 2 * frame) / std::max(1, columnWidth);
    // At least one column, even when the text is wider than the chart, and no more columns than
    // points. clamp needs its upper bound not to be below 1, hence LayoutChart's test for empty
    // points.
    const int columns = std::clamp(fitting, 1, count);
    const int rows = std::min(legend.MaxRows, (count + columns - 1) / columns);
    // 7 points in 3 columns need 3 rows. When MaxRows cuts the rows, the last points get no legend
    // entry, but layoutPie still gives them their slices.
    const int shown = std::min(count, rows * columns);

    const int boxWidth = std::min(columns * columnWidth + LegendBoxExtraWidth + 2 * shadow, workWidth);
    const int boxHeight = rows * rowHeight + 2 * LegendRowsPadding + 2 * frame;
    const int boxLeft = left + (workWidth - boxWidth) / 2 + qRound(workWidth * legend.TopPos / 100.0);
    // Room is left below the box for the shadow, which is the box moved down by the same number of
    // pixels.
    const int boxBottom = bottom - shadow - frame;
    layout.HasLegend = true;
    layout.LegendBox = QRect(boxLeft, boxBottom - boxHeight, boxWidth, boxHeight);
    // Without a shadow the rectangle stays empty, which paintLegend takes as the sign to draw
    // none.
    if (shadow > 0)
        layout.LegendShadow = layout.LegendBox.translated(shadow, shadow);

    // The block of columns is centred in the box. If the box was capped at the working width, the
    // columns can be wider than it and start to its left; paintLegend's clip then cuts them.
    const int columnsLeft = boxLeft + (boxWidth - columns * columnWidth) / 2;
    const int rowsTop = layout.LegendBox.y() + frame + LegendRowsPadding;
    for (int i = 0; i < shown; ++i) {
        // Entries run along the rows: with 3 columns, entry 4 falls in the second column of the
        // second row.
        const int x = columnsLeft + (i % columns) * columnWidth;
        const int y = rowsTop + (i / columns) * rowHeight;
        TChartLegendEntry entry;
        entry.PointIndex = i;
        entry.ColorBox = QRect(x + ColorBoxLead, y + ColorBoxInset, colorWidth,
                               rowHeight - 2 * ColorBoxInset);
        entry.TextRect = QRect(rightOf(entry.ColorBox) + ColorBoxTextGap, y, widths[i], rowHeight);
        entry.Text = texts[i];
        entry.Color = points[i].Color;
        layout.LegendEntries << entry;
    }
    // Hands the remaining height back to LayoutChart, which sizes the pie's area from it.
    bottom = layout.LegendBox.y() - legend.VertMargin;
}

// The slices in the area left for the pie, the biggest pulled out.
static void layoutPie(TChartLayout &layout, const TPieSettings &pie,
                      const QVector<TChartPoint> &points, QRect area)
{
    const double sum = absoluteSum(points);
    // On equal values the first point stays the biggest, so the choice does not depend on anything
    // but the order of the points.
    int biggest = 0;
    for (int i = 1; i < points.size(); ++i)
        if (points[i].Value > points[biggest].Value)
            biggest = i;

    // Each slice starts where the previous one ended: values 1 and 3 with no rotation give 0 to 90
    // and 90 to 360 degrees. Every point gets a slice, even with a zero sweep, so a slice's index
    // equals its point's index, which the pull-out below relies on.
    double angle = pie.RotationAngle;
    for (int i = 0; i < points.size(); ++i) {
        TChartSlice slice;
        slice.PointIndex = i;
        slice.StartAngle = angle;
        // With a zero sum the sweep is 0 and paintPie draws nothing, although the legend shows 100
        // percent for those points.
        slice.Sweep = sum == 0 ? 0 : FullCircle * std::fabs(points[i].Value) / sum;
        slice.Color = points[i].Color;
        layout.Slices << slice;
        angle += slice.Sweep;
    }

    if (pie.ExplodeBiggest > 0 && sum != 0) {
        const TChartSlice &b = layout.Slices[biggest];
        // The slice moves along the line that halves its angle. In an area of 200 by 200, a pull
        // of 10 percent with the middle at 90 degrees gives an offset of (0, -10), that is, 10
        // pixels up.
        const double middle = qDegreesToRadians(b.StartAngle + b.Sweep / 2);
        const double share = pie.ExplodeBiggest / 100.0;
        // Screen y grows downwards, the angles counter-clockwise.
        const QPoint offset(qRound(area.width() / 2.0 * share * std::cos(middle)),
                            qRound(-area.height() / 2.0 * share * std::sin(middle)));
        const int dx = std::abs(offset.x());
        const int dy = std::abs(offset.y());
        // The pie shrinks by the offset and is centred in the area again: for an offset of (0,
        // -10) in 200 by 200 it becomes 200 by 190, 5 pixels lower. Subtracting an odd offset
        // would make a size odd, so both are evened once more.
        area = QRect(area.x() + dx / 2, area.y() + dy / 2, evenSize(area.width() - dx),
                     evenSize(area.height() - dy));
        layout.ExplodedIndex = biggest;
        layout.ExplodeOffset = offset;
        layout.Slices[biggest].Offset = offset;
    }
    layout.HasPie = true;
    layout.PieRect = area;
}

TChartLayout LayoutChart(const TChartSettings &settings, const QVector<TChartPoint> &points,
                         QSize size, const TChartMetrics &metrics)
{
    TChartLayout layout;
    layout.Size = size;

    // The working area: the chart less its margins (right and bottom exclusive).
    const int left = marginPixels(size.width(), settings.MarginLeft);
    const int right = size.width() - marginPixels(size.width(), settings.MarginRight);
    // top and bottom are moved inwards in turn: the title takes its lines from the top, the legend
    // its box from the bottom, and the pie gets the rest. The pie's area must therefore be
    // computed last.
    int top = marginPixels(size.height(), settings.MarginTop);
    int bottom = size.height() - marginPixels(size.height(), settings.MarginBottom);

    const TChartTitle &title = settings.Title;
    // Without lines the title's gap is not added either. A blank line among others still takes a
    // full line's height.
    if (title.Visible && !title.Text.isEmpty()) {
        for (const QString &line : title.Text) {
            layout.Title << TChartTitleLine{QRect(left, top, right - left, metrics.TitleLineHeight), line};
            top += metrics.TitleLineHeight;
        }
        top += title.Gap;
    }

    if (settings.Legend.Visible && !points.isEmpty())
        layoutLegend(layout, settings, points, metrics, left, right, bottom);

    // Set even without points, when PieRect stays empty. If title and legend use up the height,
    // evenSize still gives 4 pixels.
    layout.PieArea = QRect(left, top, evenSize(right - left), evenSize(bottom - top));
    if (!points.isEmpty())
        layoutPie(layout, settings.Pie, points, layout.PieArea);
    return layout;
}

// --- Painting ---------------------------------------------------------------

static void paintBackground(QPainter &painter, const TChartLayout &layout, const TChartSettings &settings)
{
    painter.fillRect(QRect(QPoint(0, 0), layout.Size), ToQColor(settings.Color));
}

static void paintTitle(QPainter &painter, const TChartLayout &layout, const TChartSettings &settings)
{
    painter.setFont(settings.Title.Font);
    painter.setPen(ToQColor(settings.Title.FontColor));
    for (const TChartTitleLine &line : layout.Title)
        painter.drawText(line.Rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line.Text);
}

static void paintLegend(QPainter &painter, const TChartLayout &layout, const TChartSettings &settings)
{
    if (!layout.HasLegend)
        return;
    const TChartLegend &legend = settings.Legend;
    // Painted before the box, which covers all of it but the strips on the right and below.
    if (!layout.LegendShadow.isEmpty())
        painter.fillRect(layout.LegendShadow, ToQColor(legend.ShadowColor));
    QRect inside = layout.LegendBox;
    if (legend.FrameVisible && legend.FrameWidth > 0) {
        // The frame as filled bands, so that it covers exactly its pixels
        // and scales with the drawing.
        painter.fillRect(layout.LegendBox, ToQColor(legend.FrameColor));
        const int f = legend.FrameWidth;
        inside.adjust(f, f, -f, -f);
    }
    painter.fillRect(inside, ToQColor(legend.Color));

    // The clip must end with the legend; without save and restore the pie, painted next, would be
    // cut to the legend's box.
    painter.save();
    painter.setClipRect(inside);
    painter.setFont(legend.Font);
    painter.setPen(ToQColor(legend.FontColor));
    for (const TChartLegendEntry &entry : layout.LegendEntries) {
        painter.fillRect(entry.ColorBox, ToQColor(entry.Color));
        // TextDontClip lets glyphs reach past their own rectangle, so the clip set above is what
        // keeps long entries off the frame.
        painter.drawText(entry.TextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         entry.Text);
    }
    painter.restore();
}

static void paintPie(QPainter &painter, const TChartLayout &layout, const TChartSettings &settings)
{
    if (!layout.HasPie)
        return;
    const TPieSettings &pie = settings.Pie;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The floating-point rectangle has its exact middle as centre; QRect::center() works on whole
    // pixels and is off by half a pixel for even sizes.
    const QRectF ellipse(layout.PieRect);
    for (const TChartSlice &slice : layout.Slices) {
        // A path without sweep would still be a radius line, and the pen would draw it.
        if (slice.Sweep <= 0)
            continue;
        QPainterPath path;
        path.moveTo(ellipse.center());
        // arcTo first joins the centre to the start of the arc, and closing the path adds the
        // second radius. Its angles run counter-clockwise from three o'clock, like those of the
        // slice.
        path.arcTo(ellipse, slice.StartAngle, slice.Sweep);
        path.closeSubpath();
        path.translate(slice.Offset);
        painter.fillPath(path, ToQColor(slice.Color));
        if (pie.PenVisible && pie.PenWidth > 0)
            painter.strokePath(path, QPen(ToQColor(pie.PenColor), pie.PenWidth));
    }
    painter.restore();
}

void PaintChart(QPainter &painter, const TChartLayout &layout, const TChartSettings &settings)
{
    // The background fills the whole chart and must come first; the pie comes last and lies over
    // anything it overlaps.
    paintBackground(painter, layout, settings);
    paintTitle(painter, layout, settings);
    paintLegend(painter, layout, settings);
    paintPie(painter, layout, settings);
}

void DrawChart(QPainter &painter, const TChartSettings &settings, const QVector<TChartPoint> &points,
               QSize size)
{
    PaintChart(painter, LayoutChart(settings, points, size, ChartMetrics(settings)), settings);
}

// --- The widget -------------------------------------------------------------

TChart::TChart(const TChartSettings &settings, QWidget *parent)
    : QWidget(parent), settings_(settings)
{
    setFocusPolicy(Qt::NoFocus);
    // Set explicitly because a child widget without a cursor of its own shows its parent's.
    setCursor(Qt::ArrowCursor);
    // Every pixel is painted: the background never shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    invalidate();
}

void TChart::SetSeries(TPieSeries *series)
{
    // The former series must stop triggering seriesChanged here. On the first call the link is
    // empty and disconnecting it does nothing. A null series is accepted and leaves a chart
    // without points.
    disconnect(seriesLink_);
    series_ = series;
    if (series) {
        ApplyPieSettings(*series, settings_.Pie);
        seriesLink_ = connect(series, &TPieSeries::changed, this, &TChart::seriesChanged);
    }
    invalidate();
}

void TChart::SetSettings(const TChartSettings &settings)
{
    // The series' pie fields take precedence when drawing, so new pie settings must also be
    // written into the series or they would not show. This overwrites changes made on the series
    // since.
    settings_ = settings;
    if (series_)
        ApplyPieSettings(*series_, settings_.Pie);
    invalidate();
}

void TChart::SetTitleText(const QStringList &lines)
{
    settings_.Title.Text = lines;
    invalidate();
}

void TChart::SetTitleLine(int index, const QString &text)
{
    if (index < 0)
        return;
    QStringList &lines = settings_.Title.Text;
    while (lines.size() <= index)
        lines << QString();
    lines[index] = text;
    invalidate();
}

TChartSettings SettingsWithSeriesPie(const TChartSettings &chart, const TPieSeries *series)
{
    TChartSettings s = chart;
    if (series) {
        s.Pie = PieSettingsOf(*series);
        // PieSettingsOf leaves a width of 1, which would otherwise replace the chart's own.
        s.Pie.PenWidth = chart.Pie.PenWidth;
    }
    return s;
}

TChartSettings TChart::EffectiveSettings() const
{
    // series_ becomes null by itself when the series is destroyed, and the chart then falls back
    // on its own pie settings.
    return SettingsWithSeriesPie(settings_, series_);
}

namespace {

bool samePoints(const QVector<TChartPoint> &a, const QVector<TChartPoint> &b)
{
    // Lists of different lengths compare as different. Values are compared exactly, since the
    // drawing must belong to these very points.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const TChartPoint &p, const TChartPoint &q) {
        return p.Value == q.Value && p.Label == q.Label && p.Color == q.Color;
    });
}

bool samePie(const TPieSettings &a, const TPieSettings &b)
{
    // The pen counts here because the outlines are part of the picture; Layout() compares just the
    // turn and the pull, as the pen does not move anything.
    return a.RotationAngle == b.RotationAngle && a.ExplodeBiggest == b.ExplodeBiggest
        && a.PenVisible == b.PenVisible && a.PenColor == b.PenColor && a.PenWidth == b.PenWidth;
}

} // namespace

void TChart::DrawAhead(const QVector<TChartPoint> &points)
{
    // Dropped before the tests below, so that an early return leaves no older drawing behind.
    ahead_.reset();
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio) || size().isEmpty())
        return;
    // Drawn in the pixel format of the window's own buffer, so that copying
    // it there gives the pixels painting there gives; opaque as the chart
    // is, a buffer with alpha gets it without (copied, not blended).
    QImage::Format format = QImage::Format_RGB32;
    // RGB32 remains the choice when there is no backing store yet, when its device is not a
    // QImage, or when its buffer has premultiplied alpha.
    if (QBackingStore *store = window()->backingStore())
        if (const auto *buffer = dynamic_cast<const QImage *>(store->paintDevice());
            buffer && buffer->format() != QImage::Format_ARGB32_Premultiplied)
            format = buffer->format();
    const TChartSettings s = EffectiveSettings();
    Ahead ahead{points, s.Pie, LayoutChart(s, points, size(), ChartMetrics(s)), QImage(size() * int(ratio), format)};
    // The image has device pixels: a widget of 300 by 200 at ratio 2 gets 600 by 400. Setting the
    // ratio before the painter starts lets PaintChart work in widget coordinates.
    ahead.Image.setDevicePixelRatio(ratio);
    QPainter painter(&ahead.Image);
    PaintChart(painter, ahead.Layout, s);
    // The painter has to let go of the image before the structure holding it is moved.
    painter.end();
    ahead_ = std::move(ahead);
}

const QImage *TChart::drawnAhead() const
{
    // These are the things that can change without passing through invalidate(), which drops the
    // drawing for all other settings. While the series is being refilled its points differ and
    // this gives null; once they match again, the same drawing becomes usable. The pointer is
    // valid until ahead_ is reset or replaced.
    if (!ahead_ || ahead_->Layout.Size != size() || ahead_->Image.devicePixelRatio() != devicePixelRatioF()
        || !samePie(ahead_->Pie, EffectiveSettings().Pie)
        || !samePoints(ahead_->Points, series_ ? series_->Points() : QVector<TChartPoint>()))
        return nullptr;
    return &ahead_->Image;
}

TChartLayout TChart::Layout() const
{
    const TChartSettings s = EffectiveSettings();
    // The series' pie settings are plain fields: a layout made with another
    // turn or pull is made again.
    if (!layout_ || layout_->Size != size() || layoutPie_.RotationAngle != s.Pie.RotationAngle
        || layoutPie_.ExplodeBiggest != s.Pie.ExplodeBiggest) {
        const QVector<TChartPoint> points = series_ ? series_->Points() : QVector<TChartPoint>();
        // The drawing made ahead already has a layout for these points and settings, so nothing is
        // measured again.
        layout_ = drawnAhead() ? ahead_->Layout : LayoutChart(s, points, size(), ChartMetrics(s));
        layoutPie_ = s.Pie;
    }
    return *layout_;
}

void TChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (const QImage *ahead = drawnAhead()) {
        // Copied rectangle by rectangle, as TImage copies its picture.
        for (const QRect &rect : event->region()) {
            // Each call replaces the previous clip, so one pass copies one exposed rectangle, and
            // the image stays placed at the widget's origin.
            painter.setClipRect(rect);
            painter.drawImage(0, 0, *ahead);
        }
        return;
    }
    PaintChart(painter, Layout(), EffectiveSettings());
}

void TChart::contextMenuEvent(QContextMenuEvent *event)
{
    // Not ours: the window holding the chart shows its own menu.
    event->ignore();
}

void TChart::describe()
{
    const QVector<TChartPoint> points = series_ ? series_->Points() : QVector<TChartPoint>();
    // Named by its title; its description reads the shares it shows, and a
    // listening reader hears each new result.
    setAccessibleName(settings_.Title.Text.join(QLatin1Char('\n')).trimmed());
    const QString shares = SharesText(points, settings_.Format);
    // The description already set serves as the record of the last shares, so a change that leaves
    // them alone, such as a new colour, raises no event.
    if (shares != accessibleDescription()) {
        setAccessibleDescription(shares);
        NotifyAccessible(this, QAccessible::DescriptionChanged);
    }
}

void TChart::invalidate()
{
    // drawnAhead() does not compare the title, the legend or the colours, so a drawing kept across
    // such a change would be shown with the old ones.
    ahead_.reset();
    describe();
    layout_.reset();
    update();
}

void TChart::seriesChanged()
{
    // ahead_ is deliberately left in place, unlike in invalidate(): the points now arriving may be
    // the ones it was drawn for, and drawnAhead() decides that at paint time.
    describe();
    // A computation clears the series and adds its points one by one: the
    // chart is laid out when it is painted, once they are all in.
    layout_.reset();
    // update() merely schedules a paint, and Qt merges repeated requests, so adding many points in
    // a row does not paint the chart once per point.
    update();
}
