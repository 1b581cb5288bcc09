// SPDX-License-Identifier: GPL-3.0-or-later
// The report kit: a page of printable elements placed in millimetres on one
// band, painted at any device's resolution and sent straight to the default
// printer, without preview, dialog or progress window; or, when there is no
// printer, written to a PDF file. A report is one page of one column, and it
// prints whether or not it has data: it has no settings for columns, page
// ranges, empty reports or a progress window.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <QString>
#include <QStringList>

#include <vector>

#include "QRPrintable.h"
#include "QRTextLayout.h"
#include "Spooler.h"
#include "WholeFile.h"

class QPainter;

enum TPrinterOrientation { poPortrait, poLandscape };
enum TQRPaperSize { A4 };
enum TQRBin { Auto };

// ------------------------------------------------------------ the report

class TQuickRep : public QObject {
    Q_OBJECT
public:
    explicit TQuickRep(QObject *owner = nullptr) : QObject(owner) {}

    // The paper and its orientation make the page, in the PDF document and
    // in what the printer is asked for.
    struct TQRPage {
        TQRPaperSize PaperSize = A4;
        TPrinterOrientation Orientation = poPortrait;
        double TopMargin = 10.0, BottomMargin = 10.0, LeftMargin = 10.0, RightMargin = 10.0; // mm
    } Page;

    struct TQRPrinterSettings {
        int Copies = 1;
        bool Duplex = false;
        TQRBin OutputBin = Auto; // the paper source
    } PrinterSettings;

    QString ReportTitle; // the print job's name

    std::vector<TQRBand *> Bands() const;

    // Paints the one page: every band at the margin corner, whatever its
    // height, on a painter whose device the map describes.
    void PaintPage(QPainter &painter, const TQRDeviceMap &map) const;
    // The page as a one-page PDF document at the given resolution; empty
    // when it cannot be produced.
    QByteArray RenderPdf(int resolution) const;

    // Prints on the user's printer: the hand-over runs on a thread of its
    // own while the windows keep repainting and their input is held; it
    // ends with HandedOver (NoPrinter when there is nothing to print on) or
    // PrintFailed, and the input is given back. The job is then followed on
    // the same thread, and JobReported tells what became of it. Returns
    // false, doing nothing, while an earlier print is being handed over.
    // Throws EPrinter when the page cannot be drawn. A document drawn
    // beforehand by RenderPdf(TSpooler::Resolution) from the page as it is
    // now is sent as it is; without one, the page is drawn here.
    bool Print(QByteArray drawn = QByteArray());
    // A print is being handed over.
    bool Printing() const { return handingOver_; }
    // The prints begun, numbered from 1: the last one, and whether one is
    // still handed over or followed.
    int LastPrint() const { return lastPrint_; }
    bool Following(int print) const;

    // Writes the page the printer would get into a PDF file, whole or not
    // at all, as WriteWholeFile does: a link stays and the file it names is
    // written; a file it replaces keeps who may read it. Says which file it
    // wrote and whether the group could be kept. Throws EPrinter with the
    // reason when it cannot.
    TWholeFile SavePdf(const QString &path) const;

    // The printing system's limits; each print gets a spooler of its own
    // with them.
    TSpooler Spooler;

    ~TQuickRep() override;

signals:
    void HandedOver(const THandOver &handed);
    void PrintFailed(const EPrinter &error);
    void JobReported(const TJobReport &report);

private:
    bool handingOver_ = false;
    int lastPrint_ = 0;
    std::vector<class TPrintWorker *> prints_;
};

// One print, on the thread it is moved to: the hand-over, what a failed one
// left to clean up, then the job followed. Its results come back as
// signals.
class TPrintWorker : public QObject {
    Q_OBJECT
public:
    TPrintWorker(const TSpooler &limits, TSpoolerJob job) : spooler_(limits), job_(std::move(job)) {}
    void Run();
    // Ends the print's waits within a moment (the program quits).
    void Stop() { spooler_.Stop = true; }
    int Serial = 0;

signals:
    void HandedOver(const THandOver &handed);
    void Failed(const EPrinter &error);
    void Reported(const TJobReport &report);
    void Finished();

private:
    TSpooler spooler_;
    TSpoolerJob job_;
};
