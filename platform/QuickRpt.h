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

    // Prints on the default printer (the first one when none is default)
    // and says what became of the job; the windows keep repainting while the
    // spooler takes it, and take no input. Does nothing while a print is
    // under way (the outcome is then Busy). Throws EPrinter when the printing
    // system fails, the job abandoned. A document drawn beforehand by
    // RenderPdf(TSpooler::Resolution) from the page as it is now is sent as
    // it is; without one, the page is drawn here.
    enum TPrintResult { prBusy, prNoPrinter, prPrinted, prHeld, prWaiting };
    struct TPrintOutcome {
        TPrintResult Result = prBusy;
        QString Printer;      // the printer that holds the job
        QString StateMessage; // why a held job waits, in the printer's words
        QStringList Reasons;  // the printer's state reasons (CUPS keywords)
    };
    TPrintOutcome Print(QByteArray drawn = QByteArray());
    bool Printing() const { return printing_; }

    // Writes the page the printer would get into a PDF file, whole or not
    // at all, as WriteWholeFile does: a link stays and the file it names is
    // written; a file it replaces keeps who may read it. Says which file it
    // wrote and whether the group could be kept. Throws EPrinter with the
    // reason when it cannot.
    TWholeFile SavePdf(const QString &path) const;

    // Hands the pages to the printing system, within its time limit.
    TSpooler Spooler;

private:
    bool printing_ = false;
};
