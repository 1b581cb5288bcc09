// SPDX-License-Identifier: GPL-3.0-or-later
// The print spooler, the one place that speaks to CUPS: which printers there
// are, which one is the default and in what state, and one job handed over
// before a deadline, asked back and followed for its first seconds. A plain
// blocking object over QtCore and libcups: it knows no window. Its failures
// are facts (what went wrong, the printer, the spooler's status and words);
// the window units put them in sentences.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// An error of the printing system.
class EPrinter : public std::runtime_error {
public:
    enum TKind {
        NoAnswer,        // the spooler did not answer within the time limit
        ConnectionLost,  // the connection broke, or the spooler went away
        JobLost,         // the spooler no longer knows the job
        Refused,         // the spooler refused the job: Status says why
        JobStopped,      // the printing system aborted or cancelled the job
        PageNotProduced, // the page could not be drawn
        NotSaved,        // the PDF file could not be written: Path, Errno
    };
    explicit EPrinter(TKind kind, QString printer = QString());

    TKind Kind;
    QString Printer;         // the queue, when the spooler named it
    int Status = 0;          // the spooler's status code (ipp_status_t)
    QString Detail;          // the spooler's or the printer's own words
    QStringList Reasons;     // the printer's state reasons (CUPS keywords)
    QString Path;            // NotSaved: the file
    QString Written;         // NotSaved: the file it was to write (where a link there leads)
    int Errno = 0;           // NotSaved: the system's error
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
        Waiting,   // the spooler holds the job; the printer is not ready
    };
    TKind Kind = NoPrinter;
    QString Printer;      // the queue that holds the job
    QString StateMessage; // the printer's own word on why it waits, if any
    QStringList Reasons;  // the printer's state reasons (CUPS keywords)
};

class TSpooler {
public:
    // The resolution pages for a printer are laid out at.
    static constexpr int Resolution = 1200;
    // The whole exchange, from connecting to following the job.
    int TimeLimitMs = 15000;
    // A job whose fate is in doubt once the exchange failed is asked about
    // on a new connection, and cancelled when it did not go; that gets this
    // much more.
    static constexpr int CancelLimitMs = 3000;
    // The job is followed this long after it was handed over, at most.
    static constexpr int FollowMs = 3000;
    // A job processing this long on a printer that reports nothing wrong is
    // on its way.
    static constexpr int SettleMs = 1000;

    // Hands the job to the default printer (the first one when none is the
    // default), asks the spooler for it back and follows it. Blocks until
    // then, at most TimeLimitMs plus CancelLimitMs. Throws EPrinter when the
    // sheet did not go; a job begun for it is cancelled.
    TSpoolerOutcome Submit(const TSpoolerJob &job);
    // Loads libcups in the background, for a Submit soon to come.
    static void Prepare();

private:
    // The spooler answered in this run, on this printer: a spooler that can
    // no longer be reached has gone away, it is not a machine without one.
    bool answered_ = false;
    QString lastPrinter_;
};
