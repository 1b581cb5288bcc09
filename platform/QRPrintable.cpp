// SPDX-License-Identifier: GPL-3.0-or-later
#include "QRPrintable.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QScreen>

#include "ExtCtrls.h"

#include <algorithm>

double DisplayPixelsPerInch()
{
    // Qt counts the screen's logical dots per inch in its own scaled pixels.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() * screen->devicePixelRatio() : 96;
}

QPointF TQRDeviceMap::ToDevice(const QPointF &mm) const
{
    return PaperOrigin + QPointF(mm.x() * DpiX / MillimetresPerInch, mm.y() * DpiY / MillimetresPerInch);
}

QRectF TQRDeviceMap::ToDevice(const QRectF &mm) const
{
    return QRectF(ToDevice(mm.topLeft()), ToDevice(mm.bottomRight()));
}

TQRPrintable::TQRPrintable(TQRBand *band) : QObject(band) {}

QRectF TQRPrintable::PrintedBounds(const TQRCanvas &) const
{
    return Bounds;
}

TQRLabel::TQRLabel(TQRBand *band) : TQRPrintable(band) {}

QRectF TQRLabel::PrintedBounds(const TQRCanvas &canvas) const
{
    if (!AutoSize)
        return Bounds;
    const QFontMetricsF metrics(Font, canvas.Painter.device());
    const QSizeF size(canvas.Map.MillimetresX(metrics.horizontalAdvance(caption_)),
                      metrics.height() * TQRDeviceMap::MillimetresPerInch / canvas.Map.DpiY);
    QRectF printed(QPointF(), size);
    printed.moveCenter(Bounds.center());
    return printed;
}

void TQRLabel::Print(const TQRCanvas &canvas) const
{
    QPainter &painter = canvas.Painter;
    const QRectF box = canvas.DeviceRect(PrintedBounds(canvas));
    painter.fillRect(box, ToQColor(BackColor));

    // The font keeps its size in points: the painter turns it into the
    // device's pixels, and the metrics measure at the same resolution.
    painter.setFont(Font);
    const QFontMetricsF metrics(Font, painter.device());
    const double tolerance = LineToleranceMm * canvas.Map.DpiY / TQRDeviceMap::MillimetresPerInch;
    const auto measure = [&metrics](const QString &s) { return metrics.horizontalAdvance(s); };
    // A box sized to its text holds it on one line, whatever the rounding
    // of its width on the way through millimetres.
    const QSizeF room(AutoSize ? std::max(box.width(), measure(caption_)) : box.width(), box.height());
    const auto lines = QRLayoutText(caption_, room, Alignment, metrics.height(), tolerance, measure);
    painter.setPen(ToQColor(Color));
    for (const TQRTextLine &line : lines)
        painter.drawText(box.topLeft() + line.TopLeft + QPointF(0, metrics.ascent()), line.Text);
}

void TQRShape::Print(const TQRCanvas &canvas) const
{
    QPainter &painter = canvas.Painter;
    const QRectF box = canvas.DeviceRect(Bounds);
    painter.save();
    painter.setPen(QPen(ToQColor(PenColor), 0));
    painter.setBrush(ToQColor(BrushColor));
    painter.drawRect(box);
    painter.restore();
}

void TQRImage::SetPicture(const QString &path)
{
    path_ = path;
    picture_ = QImage();
}

const QImage &TQRImage::Picture() const
{
    if (picture_.isNull() && !path_.isEmpty())
        picture_ = ReadPicture(path_);
    return picture_;
}

QRectF TQRImage::PictureBounds(double screenDpi) const
{
    const QSizeF size(Picture().width() * TQRDeviceMap::MillimetresPerInch / screenDpi,
                      Picture().height() * TQRDeviceMap::MillimetresPerInch / screenDpi);
    QRectF placed(Bounds.topLeft(), size);
    if (Center)
        placed.moveCenter(Bounds.center());
    return placed;
}

void TQRImage::Print(const TQRCanvas &canvas) const
{
    if (Picture().isNull())
        return;
    QPainter &painter = canvas.Painter;
    painter.save();
    painter.setClipRect(canvas.DeviceRect(Bounds), Qt::IntersectClip);
    painter.drawImage(canvas.DeviceRect(PictureBounds(canvas.Map.ScreenDpi)), Picture());
    painter.restore();
}

void TQRDBChart::SetSeries(TPieSeries *series)
{
    series_ = series;
    if (series)
        ApplyPieSettings(*series, Settings.Pie);
}

void TQRDBChart::Draw(QPainter &painter, const QSize &size) const
{
    const QVector<TChartPoint> points = series_ ? series_->Points() : QVector<TChartPoint>();
    DrawChart(painter, SettingsWithSeriesPie(Settings, series_), points, size);
}

void TQRChart::Print(const TQRCanvas &canvas) const
{
    if (!Chart || TemplateSize.isEmpty())
        return;
    // Laid out at the template size as a vector drawing, then scaled to the
    // box: text, pen widths and the pie grow together.
    QPicture drawing;
    {
        QPainter recorder(&drawing);
        Chart->Draw(recorder, TemplateSize);
    }
    QPainter &painter = canvas.Painter;
    const QRectF box = canvas.DeviceRect(Bounds);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    // A picture played on a device of another resolution is scaled by the
    // ratio of the two; the scale asked for here already includes it.
    const QPaintDevice *device = painter.device();
    const double dpiRatioX = double(drawing.logicalDpiX()) / device->logicalDpiX();
    const double dpiRatioY = double(drawing.logicalDpiY()) / device->logicalDpiY();
    painter.translate(box.topLeft());
    painter.scale(box.width() / TemplateSize.width() * dpiRatioX, box.height() / TemplateSize.height() * dpiRatioY);
    painter.drawPicture(QPointF(0, 0), drawing);
    painter.restore();
}

TQRBand::TQRBand(QObject *report) : QObject(report) {}

std::vector<TQRPrintable *> TQRBand::Elements() const
{
    const QList<TQRPrintable *> elements = findChildren<TQRPrintable *>(Qt::FindDirectChildrenOnly);
    return {elements.begin(), elements.end()};
}

void TQRBand::Print(const TQRCanvas &canvas) const
{
    canvas.Painter.fillRect(canvas.DeviceRect(QRectF(QPointF(0, 0), Size)), ToQColor(Color));
    for (const TQRPrintable *element : Elements())
        element->Print(canvas);
}
