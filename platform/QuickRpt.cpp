// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickRpt.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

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
    const QList<TQRBand *> bands = findChildren<TQRBand *>(Qt::FindDirectChildrenOnly);
    return {bands.begin(), bands.end()};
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

bool TQuickRep::Print(QByteArray drawn)
{
    if (handingOver_)
        return false;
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

    // The worker on a thread of its own, its results queued back here.
    auto *thread = new QThread(this);
    auto *worker = new TPrintWorker(Spooler, std::move(job));
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &TPrintWorker::Run);
    // What the hand-over ended with is told before the input held
    // meanwhile is delivered.
    connect(worker, &TPrintWorker::HandedOver, this, [this](const THandOver &handed) {
        handingOver_ = false;
        emit HandedOver(handed);
        if (Application)
            Application->ReleaseInput();
    });
    connect(worker, &TPrintWorker::Failed, this, [this](const EPrinter &error) {
        handingOver_ = false;
        emit PrintFailed(error);
        if (Application)
            Application->ReleaseInput();
    });
    connect(worker, &TPrintWorker::Reported, this, &TQuickRep::JobReported);
    connect(worker, &TPrintWorker::Finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, this, [this, thread, worker] {
        prints_.erase(std::remove(prints_.begin(), prints_.end(), worker), prints_.end());
        delete worker;
        thread->deleteLater();
    });
    worker->Serial = ++lastPrint_;
    prints_.push_back(worker);
    handingOver_ = true;
    if (Application)
        Application->HoldInput();
    thread->start();
    return true;
}

bool TQuickRep::Following(int print) const
{
    return std::any_of(prints_.begin(), prints_.end(), [print](const TPrintWorker *w) { return w->Serial == print; });
}

TQuickRep::~TQuickRep()
{
    // Quitting does not wait for the prints that are followed: their waits
    // end within a moment, and their threads with them.
    const std::vector<TPrintWorker *> running = prints_;
    for (TPrintWorker *worker : running) {
        worker->Stop();
        QThread *thread = worker->thread();
        thread->quit();
        thread->wait();
        delete worker;
    }
    prints_.clear();
    if (handingOver_ && Application)
        Application->ReleaseInput();
}

void TPrintWorker::Run()
{
    const auto report = [this](const TJobReport &said) { emit Reported(said); };
    try {
        const THandOver handed = spooler_.Hand(job_);
        emit HandedOver(handed);
        spooler_.Follow(handed, report);
    } catch (const EPrinter &error) {
        emit Failed(error);
        spooler_.Cleanup(report);
    }
    emit Finished();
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
