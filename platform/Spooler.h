// SPDX-License-Identifier: GPL-3.0-or-later
// The print spooler, the one place that speaks to CUPS: which printers there
// are, which one is the default and in what state, and one job handed over
// within a time limit then asked back, every failure turned into a French
// message. The exchange runs on a thread of its own while the caller's event
// loop goes on, so the windows keep repainting; the mouse and the keyboard
// are held back meanwhile, under the busy pointer, as a modal box would.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// An error of the printing system; its message is for the error display.
class EPrinter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One document for the printer.
struct TSpoolerJob {
    QString Title; // the job's name
    int Copies = 1;
    bool Duplex = false;
    bool Portrait = true;
    QByteArray Media;       // the paper, by its IPP name (iso_a4_210x297mm)
    QByteArray MediaSource; // the paper source, by its IPP name (auto)
    QByteArray Document;    // PDF, one page of that paper
};

// What became of a job the spooler did not refuse.
struct TSpoolerOutcome {
    enum TKind {
        NoPrinter, // nothing to print on: no queue, or no spooler on this machine
        Printed,   // the spooler holds the job and the printer takes it
        Held,      // the spooler holds the job, but the printer is stopped
    };
    TKind Kind = NoPrinter;
    QString Printer;      // the queue that holds the job
    QString StateMessage; // the printer's own word on why it stopped, if any
};

class TSpooler {
public:
    // The resolution pages for a printer are laid out at.
    static constexpr int Resolution = 1200;
    // The whole exchange, from connecting to asking the job back.
    int TimeLimitMs = 15000;
    // Cancelling a job that ran out of time gets this much more.
    static constexpr int CancelLimitMs = 2000;

    // Hands the job to the default printer (the first one when none is the
    // default) and asks the spooler for it back. Throws EPrinter when the
    // spooler refuses it, loses it, goes away or does not answer in time;
    // a job it had created by then is cancelled.
    TSpoolerOutcome Submit(const TSpoolerJob &job);

private:
    // The spooler answered in this run, on this printer: a spooler that can
    // no longer be reached has gone away, it is not a machine without one.
    bool answered_ = false;
    QString lastPrinter_;
};
