// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickRpt.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>


#include "Forms.h"
#include "WholeFile.h"

namespace {

// The papers, in the order of TQRPaperSize: the size of the document's page,
// the name the printer is asked for.
struct Paper {
    QPageSize::PageSizeId Size;
    const char *Media;
};
constexpr Paper Papers[] = {{QPageSize::A4, "iso_a4_210x297mm"}};

// The paper sources, in the order of TQRBin, by their printer names.
constexpr const char *PaperSources[] = {"auto"};


} // namespace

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
        writer.setPageLayout(QPageLayout(QPageSize(Papers[Page.PaperSize].Size),
                                         Page.Orientation == poPortrait ? QPageLayout::Portrait
                                                                        : QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        TQRDeviceMap map;
        map.DpiX = map.DpiY = resolution;
        map.ScreenDpi = DisplayPixelsPerInch();
        PaintPage(painter, map);
        painter.end();
    }
    return buffer.data();
}

TQuickRep::TPrintOutcome TQuickRep::Print(QByteArray drawn)
{
    if (printing_)
        return {};
    printing_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{printing_};

    TSpoolerJob job;
    job.Title = ReportTitle;
    job.Copies = PrinterSettings.Copies;
    job.Duplex = PrinterSettings.Duplex;
    job.Portrait = Page.Orientation == poPortrait;
    job.Media = Papers[Page.PaperSize].Media;
    job.MediaSource = PaperSources[PrinterSettings.OutputBin];
    job.Document = drawn.isEmpty() ? RenderPdf(TSpooler::Resolution) : std::move(drawn);
    if (job.Document.isEmpty())
        throw EPrinter(EPrinter::PageNotProduced);

    TSpoolerOutcome handed;
    const auto submit = [&] { handed = Spooler.Submit(job); };
    if (Application)
        Application->WaitFor(submit);
    else
        submit();
    TPrintOutcome outcome;
    outcome.Printer = handed.Printer;
    outcome.StateMessage = handed.StateMessage;
    outcome.Reasons = handed.Reasons;
    switch (handed.Kind) {
    case TSpoolerOutcome::NoPrinter: outcome.Result = prNoPrinter; break;
    case TSpoolerOutcome::Printed: outcome.Result = prPrinted; break;
    case TSpoolerOutcome::Held: outcome.Result = prHeld; break;
    case TSpoolerOutcome::Waiting: outcome.Result = prWaiting; break;
    }
    return outcome;
}

TWholeFile TQuickRep::SavePdf(const QString &path) const
{
    EPrinter failure(EPrinter::NotSaved);
    failure.Path = path;
    const QByteArray document = RenderPdf(TSpooler::Resolution);
    if (document.isEmpty()) {
        failure.Kind = EPrinter::PageNotProduced;
        throw failure;
    }
    TWholeFile saved;
    if (const int error = WriteWholeFile(path, document, saved)) {
        failure.Errno = error;
        failure.Written = saved.Written;
        throw failure;
    }
    return saved;
}
