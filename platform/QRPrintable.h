// SPDX-License-Identifier: GPL-3.0-or-later
// The report kit's printable elements: boxes placed in millimetres on a
// band, each painting itself at any device's resolution through one map.
#pragma once

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

#include "Chart.h"
#include "Classes.h"
#include "Graphics.h"
#include "QRTextLayout.h"
#include "Series.h"

class QPainter;
class TQRBand;

enum TQRBandType { rbDetail };
enum TQRShapeType { qrsRectangle };

// Carries millimetres on the paper to a device's pixels.
struct TQRDeviceMap {
    double DpiX = 96;
    double DpiY = 96;
    QPointF PaperOrigin; // device position of the paper's top-left corner
    // The display's pixels per inch, at which a picture's pixels are taken
    // (DisplayPixelsPerInch for a page that is printed).
    double ScreenDpi = 96;

    QPointF ToDevice(const QPointF &mm) const;
    QRectF ToDevice(const QRectF &mm) const;
    double MillimetresX(double devicePixels) const { return devicePixels * MillimetresPerInch / DpiX; }

    static constexpr double MillimetresPerInch = 25.4;
};

// The display's pixels per inch, in its device pixels: 120 on a screen at
// 125 %, whether the window system or Qt scales; 96 without a screen.
double DisplayPixelsPerInch();

// What a printable element paints on: the painter, the map, and the
// position of the band's corner on the paper in millimetres.
struct TQRCanvas {
    QPainter &Painter;
    TQRDeviceMap Map;
    QPointF BandOrigin;

    QRectF DeviceRect(const QRectF &bandMillimetres) const
    {
        return Map.ToDevice(bandMillimetres.translated(BandOrigin));
    }
};

// ------------------------------------------------------------ elements

// An element of a band: a box in millimetres from the band's top-left
// corner, with no frame.
class TQRPrintable : public QObject {
    Q_OBJECT
public:
    explicit TQRPrintable(TQRBand *band);

    // Where the element stands; for a box that sizes itself, where it prints.
    virtual QRectF PrintedBounds(const TQRCanvas &canvas) const;
    QRectF Bounds; // millimetres

    virtual void Print(const TQRCanvas &canvas) const = 0;
};

// A text box. The box never grows; with AutoSize it takes the size of its
// text and stays centred on its design box.
class TQRLabel : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRLabel(TQRBand *band);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption) { caption_ = caption; }

    // Arial, at a size in points: the paint routine sizes it for the device.
    QFont Font = PointFont(QStringLiteral("Arial"), 10);
    TColor Color = clWindowText;     // text colour
    TColor BackColor = clWhite;      // filled over the whole box
    TQRAlignment Alignment = taLeftJustify;
    bool AutoSize = false;

    QRectF PrintedBounds(const TQRCanvas &canvas) const override;
    void Print(const TQRCanvas &canvas) const override;

    // A line may reach this far below the box and still print.
    static constexpr double LineToleranceMm = 0.1;

private:
    QString caption_;
};

// A rule: a rectangle filled with the brush and outlined with the pen.
class TQRShape : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRShape(TQRBand *band) : TQRPrintable(band) {}

    TQRShapeType Shape = qrsRectangle;
    TColor BrushColor = clWhite;
    TColor PenColor = clBlack;

    void Print(const TQRCanvas &canvas) const override;
};

// A picture at its own size, its pixels taken at the screen's resolution,
// centred in the box and clipped to it; never scaled to the box.
class TQRImage : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRImage(TQRBand *band) : TQRPrintable(band) {}

    // The picture at path (ReadPicture), read when it is first printed or
    // asked for; one that cannot be read is an error then.
    void SetPicture(const QString &path);
    const QImage &Picture() const;
    bool Center = true;

    // The picture's place in band millimetres: its own size with its pixels
    // taken at the screen's resolution, centred in the box when Center is
    // set. Printed clipped to the box.
    QRectF PictureBounds(double screenDpi) const;
    void Print(const TQRCanvas &canvas) const override;

private:
    QString path_;
    mutable QImage picture_;
};

// The chart a chart box prints: one pie series drawn by the chart routine.
class TQRDBChart : public QObject {
    Q_OBJECT
public:
    explicit TQRDBChart(QObject *owner = nullptr) : QObject(owner) {}

    TChartSettings Settings;
    // The series shown, not owned. Like a series placed on a chart, it takes
    // the chart's pie settings; later the series' own settings are drawn.
    void SetSeries(TPieSeries *series);
    TPieSeries *Series() const { return series_; }

    // Lays the chart out at the size in template pixels and paints it.
    void Draw(QPainter &painter, const QSize &size) const;

private:
    QPointer<TPieSeries> series_;
};

// A chart box: the chart is laid out at the box's size in template pixels,
// recorded as a vector drawing, and played scaled to fill the box.
class TQRChart : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRChart(TQRBand *band) : TQRPrintable(band) {}

    TQRDBChart *Chart = nullptr;
    QSize TemplateSize; // pixels at 96 per inch

    void Print(const TQRCanvas &canvas) const override;
};

// A text area that holds no text: it keeps its space blank.
class TQRRichText : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRRichText(TQRBand *band) : TQRPrintable(band) {}

    QFont Font = PointFont(QStringLiteral("Arial"), 10);
    TQRAlignment Alignment = taLeftJustify;

    void Print(const TQRCanvas &) const override {}
};

// A band: a white rectangle at the margin corner holding the elements,
// drawn in the order they were made.
class TQRBand : public QObject {
    Q_OBJECT
public:
    explicit TQRBand(QObject *report);

    TQRBandType BandType = rbDetail;
    QSizeF Size; // millimetres
    TColor Color = clWhite;

    std::vector<TQRPrintable *> Elements() const;
    void Print(const TQRCanvas &canvas) const;
};
