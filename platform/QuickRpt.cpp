// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickRpt.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <algorithm>

namespace {

QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

// The pieces a line may end after: each runs up to and including a blank
// or a hyphen.
QStringList breakableSegments(const QString &text)
{
    QStringList segments;
    QString segment;
    for (const QChar c : text) {
        segment += c;
        if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
            segments << segment;
            segment.clear();
        }
    }
    if (!segment.isEmpty())
        segments << segment;
    return segments;
}

// The longest start of the word that fits the width (the width grows with
// the length, so a binary search finds it).
QString fittingStart(const QString &word, double width, const TQRMeasure &measure)
{
    qsizetype low = 0, high = word.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (measure(word.left(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    if (low > 0 && low < word.size() && word.at(low - 1).isHighSurrogate())
        --low;
    return word.left(low);
}

QString printerFailure(const QString &printer, const QString &reason)
{
    return QStringLiteral("Impossible d'imprimer sur l'imprimante « %1 » : %2").arg(printer, reason);
}

// Why the spooler refused, in French; the spooler's own words only for the
// rare statuses without a reason of ours.
QString lastCupsError()
{
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("l'imprimante n'accepte pas de travaux");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("l'imprimante est introuvable");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("le service d'impression ne répond pas");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return QStringLiteral("le service d'impression refuse l'accès");
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return QStringLiteral("l'imprimante est occupée ou arrêtée");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("l'imprimante refuse le document");
    default:
        break;
    }
    const char *text = cupsLastErrorString();
    return text && *text ? QStringLiteral("erreur du système d'impression (%1)").arg(QString::fromUtf8(text))
                         : QStringLiteral("erreur du système d'impression");
}

// Whether the spooler answered once in this run: an empty list of printers
// then means it has gone away, not that the machine has none.
bool spoolerAnswered = false;

struct TQRJob {
    QString Printer;
    QString Title;
    int Copies = 1;
    bool Duplex = false;
    bool Portrait = true;
    QByteArray Document; // PDF
};

// Hands the document to the spooler as one job, checking every step: the
// queue may refuse the job, or the spooler may go away.
void submitToSpooler(const TQRJob &job)
{
    const QByteArray queue = job.Printer.toUtf8();
    const QByteArray title = job.Title.toUtf8();

    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("copies", QByteArray::number(job.Copies).constData(), count, &options);
    count = cupsAddOption("sides", job.Duplex ? "two-sided-long-edge" : "one-sided", count, &options);
    count = cupsAddOption("media", "iso_a4_210x297mm", count, &options);
    count = cupsAddOption("media-source", "auto", count, &options);
    count = cupsAddOption("orientation-requested", job.Portrait ? "3" : "4", count, &options);
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (id == 0)
        throw EPrinter(printerFailure(job.Printer, lastCupsError()).toStdString());

    auto abandon = [&] {
        const QString reason = lastCupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), id, 0);
        throw EPrinter(printerFailure(job.Printer, reason).toStdString());
    };
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), id, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        abandon();
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, job.Document.constData(), size_t(job.Document.size()))
        != HTTP_STATUS_CONTINUE)
        abandon();
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK)
        abandon();
}

} // namespace

// ------------------------------------------------------------ text layout

QStringList QRBreakLines(const QString &text, double width, const TQRMeasure &measure)
{
    QStringList lines;
    QString current;
    for (const QString &segment : breakableSegments(text)) {
        const QString candidate = current + segment;
        if (measure(withoutTrailingBlanks(candidate)) <= width) {
            current = candidate;
            continue;
        }
        const QString done = withoutTrailingBlanks(current);
        if (!done.isEmpty())
            lines << done;
        current.clear();
        const QString word = withoutTrailingBlanks(segment);
        if (measure(word) <= width)
            current = segment;
        else
            lines << fittingStart(word, width, measure);
    }
    const QString last = withoutTrailingBlanks(current);
    if (!last.isEmpty())
        lines << last;
    return lines;
}

std::vector<TQRTextLine> QRLayoutText(const QString &text, const QSizeF &box, TQRAlignment alignment,
                                      double lineHeight, double tolerance, const TQRMeasure &measure)
{
    std::vector<TQRTextLine> placed;
    const QStringList lines = QRBreakLines(text, box.width(), measure);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double top = double(i) * lineHeight;
        if (top + lineHeight > box.height() + tolerance)
            break;
        const double left = alignment == taCenter ? (box.width() - measure(lines[i])) / 2 : 0.0;
        placed.push_back({lines[i], QPointF(left, top)});
    }
    return placed;
}

// ------------------------------------------------------------ painting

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

QRectF TQRImage::PictureBounds() const
{
    const QSizeF size(Picture.width() * TQRDeviceMap::MillimetresPerInch / ScreenDpi,
                      Picture.height() * TQRDeviceMap::MillimetresPerInch / ScreenDpi);
    QRectF placed(Bounds.topLeft(), size);
    if (Center)
        placed.moveCenter(Bounds.center());
    return placed;
}

void TQRImage::Print(const TQRCanvas &canvas) const
{
    if (Picture.isNull())
        return;
    QPainter &painter = canvas.Painter;
    painter.save();
    painter.setClipRect(canvas.DeviceRect(Bounds), Qt::IntersectClip);
    painter.drawImage(canvas.DeviceRect(PictureBounds()), Picture);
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
    std::vector<TQRPrintable *> elements;
    for (QObject *child : children())
        if (auto *element = qobject_cast<TQRPrintable *>(child))
            elements.push_back(element);
    return elements;
}

void TQRBand::Print(const TQRCanvas &canvas) const
{
    canvas.Painter.fillRect(canvas.DeviceRect(QRectF(QPointF(0, 0), Size)), ToQColor(Color));
    for (const TQRPrintable *element : Elements())
        element->Print(canvas);
}

// ------------------------------------------------------------ the report

std::vector<TQRBand *> TQuickRep::Bands() const
{
    std::vector<TQRBand *> bands;
    for (QObject *child : children())
        if (auto *band = qobject_cast<TQRBand *>(child))
            bands.push_back(band);
    return bands;
}

void TQuickRep::PaintPage(QPainter &painter, const TQRDeviceMap &map) const
{
    // The detail band prints once at the margin corner and whole, even where
    // it reaches into the bottom margin: the report is always one page.
    const TQRCanvas canvas{painter, map, QPointF(Page.LeftMargin, Page.TopMargin)};
    for (const TQRBand *band : Bands())
        band->Print(canvas);
}

QByteArray TQuickRep::RenderPdf(int resolution) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(resolution);
        writer.setTitle(ReportTitle);
        // The whole sheet is the drawing area: positions count from the
        // paper's corner, the printer loses what it cannot reach.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         Page.Orientation == poPortrait ? QPageLayout::Portrait
                                                                        : QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        TQRDeviceMap map;
        map.DpiX = map.DpiY = resolution;
        PaintPage(painter, map);
        painter.end();
    }
    return buffer.data();
}

void TQuickRep::Print()
{
    if (printing_)
        return;
    printing_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{printing_};

    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty()) {
        // No printer at all prints nothing, silently; a spooler that answered
        // before and no longer does is a failure the user must see.
        if (spoolerAnswered) {
            cups_dest_t *dests = nullptr;
            const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
            cupsFreeDests(count, dests);
            if (count == 0 && cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
                throw EPrinter(QStringLiteral("Impossible d'imprimer : le service d'impression ne répond pas")
                                   .toStdString());
        }
        return;
    }
    spoolerAnswered = true;
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        printer = printers.first();

    int resolution = 0;
    {
        const QPrinter device(printer, QPrinter::HighResolution);
        resolution = device.resolution();
    }
    if (resolution <= 0)
        throw EPrinter(printerFailure(printer.printerName(), QStringLiteral("résolution inconnue")).toStdString());

    TQRJob job;
    job.Printer = printer.printerName();
    job.Title = ReportTitle;
    job.Copies = PrinterSettings.Copies;
    job.Duplex = PrinterSettings.Duplex;
    job.Portrait = Page.Orientation == poPortrait;
    job.Document = RenderPdf(resolution);
    if (job.Document.isEmpty())
        throw EPrinter(printerFailure(job.Printer, QStringLiteral("la page n'a pas pu être produite")).toStdString());
    submitToSpooler(job);
}
