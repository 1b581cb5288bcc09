// SPDX-License-Identifier: GPL-3.0-or-later
// A pie chart: white background, a title, a legend below the pie, and the
// pie of one series.
//
// Drawing is two steps that the screen, the printed sheet and the tests
// share: LayoutChart() turns the settings, the points, a size in pixels and
// the font metrics into rectangles, texts and angles; PaintChart() draws that
// layout on any QPainter. TChart is the widget that shows a series this way.
#pragma once

#include <QFont>
#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

#include "Graphics.h"
#include "Series.h"
#include "SysUtils.h"

class QPainter;

// Only the legend placement and text style this program uses are drawn.
enum TLegendAlignment { laBottom };
enum TLegendTextStyle { ltsLeftPercent }; // "share %" + blank + label

struct TChartTitle {
    bool Visible = true;
    QStringList Text;
    QFont Font;
    TColor FontColor = clBlack;
    int Gap = 0; // pixels between the title's last line and the pie's area
};

struct TChartLegend {
    bool Visible = true;
    TLegendAlignment Alignment = laBottom;
    TLegendTextStyle TextStyle = ltsLeftPercent;
    QFont Font;
    TColor FontColor = clBlack;
    TColor Color = clWhite; // box background
    int ColorWidth = 0;     // colour box, percent of the widest entry text (plus a fixed part)
    TColor ShadowColor = clBlack;
    int ShadowSize = 0; // pixels right and down
    int VertMargin = 0; // pixels between the pie's area and the top of the box
    int TopPos = 0;     // horizontal offset of the box from the centre, percent of the working width
    bool FrameVisible = true;
    TColor FrameColor = clBlack;
    int FrameWidth = 1;
    int MaxRows = 10;
};

struct TPieSettings {
    double RotationAngle = 0; // degrees, counter-clockwise from three o'clock
    int ExplodeBiggest = 0;   // percent of each radius
    bool PenVisible = true;   // slice outlines
    TColor PenColor = clBlack;
    int PenWidth = 1;
};

struct TChartSettings {
    TColor Color = clWhite;
    // Percent of the width (left, right) and of the height (top, bottom).
    int MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
    TChartTitle Title;
    TChartLegend Legend;
    TPieSettings Pie;
    TFormatSettings Format = FrenchFormatSettings();
};

// What a chart shows when nothing is set: a title and a legend in Arial,
// small margins, outlined slices.
TChartSettings DefaultChartSettings();

// The pie settings a series carries, and writing them into a series.
TPieSettings PieSettingsOf(const TPieSeries &series);
void ApplyPieSettings(TPieSeries &series, const TPieSettings &pie);
// The settings a chart draws its series with: the chart's own, with the
// series' pie settings in place of the chart's but the chart's pen width.
// Without a series, the chart's own.
TChartSettings SettingsWithSeriesPie(const TChartSettings &chart, const TPieSeries *series);

// The font measures the layout needs, in pixels.
struct TChartMetrics {
    int TitleLineHeight = 0;
    int LegendLineHeight = 0;
    std::function<int(const QString &)> LegendTextWidth;
};
// Measures of the settings' fonts. The presets use pixel-sized fonts, so the
// layout is the same whatever device it is painted on.
TChartMetrics ChartMetrics(const TChartSettings &settings);

// A share written "##0.## %": at most two decimals, rounded half away from
// zero on the number's 15 significant digits, trailing zeros and a bare
// separator dropped.
QString FormatPercent(double share, char decimalSeparator);
// A point's share of the sum of the absolute values, in percent; 100 when
// that sum is 0.
double PointShare(const QVector<TChartPoint> &points, int index);
// "share %" + blank + label, one per point.
QStringList LegendTexts(const QVector<TChartPoint> &points, const TFormatSettings &format);
// "label share %, label share %": the chart's content in words.
QString SharesText(const QVector<TChartPoint> &points, const TFormatSettings &format);

struct TChartTitleLine {
    QRect Rect; // the line's full width; the text is centred in it
    QString Text;
};

struct TChartLegendEntry {
    int PointIndex = 0;
    QRect ColorBox;
    QRect TextRect; // left-aligned, vertically centred
    QString Text;
    TColor Color = clBlack;
};

struct TChartSlice {
    int PointIndex = 0;
    double StartAngle = 0; // degrees, counter-clockwise from three o'clock
    double Sweep = 0;      // degrees, counter-clockwise
    TColor Color = clBlack;
    QPoint Offset; // non-zero for the pulled-out slice
};

struct TChartLayout {
    QSize Size;
    QVector<TChartTitleLine> Title;
    bool HasLegend = false;
    QRect LegendBox;    // frame included
    QRect LegendShadow; // empty without shadow
    QVector<TChartLegendEntry> LegendEntries;
    QRect PieArea; // the working area left for the pie, sizes even
    bool HasPie = false;
    QRect PieRect; // the ellipse's bounding box
    int ExplodedIndex = -1;
    QPoint ExplodeOffset;
    QVector<TChartSlice> Slices;
};

TChartLayout LayoutChart(const TChartSettings &settings, const QVector<TChartPoint> &points,
                         QSize size, const TChartMetrics &metrics);
void PaintChart(QPainter &painter, const TChartLayout &layout, const TChartSettings &settings);
// Lays out with the settings' own font metrics and paints at the origin.
void DrawChart(QPainter &painter, const TChartSettings &settings,
               const QVector<TChartPoint> &points, QSize size);

// The chart widget: a window of its own that shows one series and redraws
// whenever the series changes. It takes no focus and handles no input; a
// right click goes on to the window that holds it.
class TChart : public QWidget {
    Q_OBJECT
public:
    explicit TChart(const TChartSettings &settings, QWidget *parent = nullptr);

    // The series shown, not owned. It takes the chart's pie settings, as a
    // series placed on this chart; later the chart draws with the series'
    // own settings.
    void SetSeries(TPieSeries *series);
    TPieSeries *Series() const { return series_; }

    const TChartSettings &Settings() const { return settings_; }
    void SetSettings(const TChartSettings &settings);

    // The title lines; writing a line beyond the last adds blank lines.
    QStringList TitleText() const { return settings_.Title.Text; }
    void SetTitleText(const QStringList &lines);
    void SetTitleLine(int index, const QString &text);

    // Draws off screen, ahead of time, what the chart shows once its series
    // holds these points (the main window does it while "Calculer" is held
    // down, so that the click only copies it to the screen). The drawing is
    // shown in place of painting while the series holds those points and
    // the size, the settings and the title stay as they were; otherwise the
    // chart paints as always. Screens of a whole device pixel ratio only.
    void DrawAhead(const QVector<TChartPoint> &points);

    // The settings as drawn: the chart's, with the series' pie settings.
    TChartSettings EffectiveSettings() const;
    // The layout at the widget's current size.
    TChartLayout Layout() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The points changed: laid out and repainted once they are all in.
    void seriesChanged();
    // The series, the settings or the title changed: all is repainted.
    void invalidate();
    // The accessible name and description, from the title and the points.
    void describe();
    // The drawing made ahead, when it shows what the chart holds now.
    const QImage *drawnAhead() const;

    TChartSettings settings_;
    QPointer<TPieSeries> series_;
    QMetaObject::Connection seriesLink_;
    // The last layout made and the pie settings it was made with, kept for
    // painting while the size, the settings and the points stay as they were.
    mutable std::optional<TChartLayout> layout_;
    mutable TPieSettings layoutPie_;
    // DrawAhead's drawing, with the points, pie settings and layout it
    // was made for.
    struct Ahead {
        QVector<TChartPoint> Points;
        TPieSettings Pie;
        TChartLayout Layout;
        QImage Image;
    };
    std::optional<Ahead> ahead_;
};
