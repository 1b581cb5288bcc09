// SPDX-License-Identifier: GPL-3.0-or-later
// The print spooler, the one place that speaks to CUPS: which printer is the
// user's, one job handed over before a deadline, then followed to its end.
// A plain blocking object over QtCore and libcups that knows no window and
// keeps nothing from one print to the next. Every request it makes has one
// deadline, which libcups's own timeout callback enforces on the calling
// thread. Its failures are facts (what went wrong, the printer, the
// spooler's status and words); the window units put them in sentences.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <stdexcept>

// An error of the printing system.
class EPrinter : public std::runtime_error {
public:
    enum TKind {
        NoAnswer,        // the spooler did not answer within the time limit
        ConnectionLost,  // the connection broke, or the spooler went away
        JobLost,         // the spooler no longer knows the job
        Refused,         // the spooler refused the job: Status says why
        JobStopped,      // the printing system aborted or cancelled the job: JobState
        PageNotProduced, // the page could not be drawn
        NotSaved,        // the PDF file could not be written: Path, Errno
        NoDefault,       // several printers, none of them the default
        DefaultGone,     // the default printer named (Printer) does not exist
        BrokenExchange,  // the spooler's answer made no sense (a job number of 0 or less)
    };
    explicit EPrinter(TKind kind, QString printer = QString());

    TKind Kind;
    QString Printer;         // the queue, when it is known
    int Status = 0;          // the spooler's status code (ipp_status_t)
    int JobState = 0;        // JobStopped: the job's state (ipp_jstate_t)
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

// A job the spooler took, with its document.
struct THandOver {
    bool NoPrinter = true; // nothing to print on: no queue, or no spooler on this machine
    QString Printer;       // the queue that holds the job
    int JobId = 0;
};

// What became of a followed job, or what keeps it from printing.
struct TJobReport {
    enum TKind {
        Completed, // printed
        Waiting,   // processing or pending, but the printer reports trouble
        Held,      // held by the spooler, or waiting on a stopped printer
        Stopped,   // aborted or cancelled: Failure says why
        Lost,      // the spooler no longer knows the job
        Unknown,   // the spooler never said, within the follow limit
        Taken,     // a hand-over told failed: the spooler had the document after all
    };
    TKind Kind = Completed;
    QString Printer;
    int JobState = 0;          // ipp_jstate_t
    QStringList JobReasons;    // job-state-reasons
    int PrinterState = 0;      // ipp_pstate_t
    QString Message;           // the printer's own words (job's, else the queue's)
    QStringList PrinterReasons;
};

class TSpooler {
public:
    // The resolution pages for a printer are laid out at.
    static constexpr int Resolution = 1200;
    // The hand-over, from connecting to the document taken; it is also the
    // limit of each request while the job is followed.
    int TimeLimitMs = 15000;
    // The job is followed this long after it was handed over, at most.
    int FollowLimitMs = 300000;

    // Hands the job to the user's printer (the one libcups names for this
    // user, as lp does) and returns once the spooler holds it with its
    // document, within TimeLimitMs. A lost answer is asked about again on
    // new connections within that time. Throws EPrinter when the sheet did
    // not go; Cleanup then finishes what the failure left (a job begun for
    // it is cancelled, a document taken after all is told).
    THandOver Hand(const TSpoolerJob &job);
    // After Hand threw: cancels a job begun for the sheet that has no
    // document, and when the spooler turns out to have taken the document,
    // reports Taken and follows it. Within FollowLimitMs.
    void Cleanup(const std::function<void(const TJobReport &)> &report);
    // Follows the handed job until it is completed, cancelled, aborted or
    // held, or FollowLimitMs has passed: report gets each state worth
    // telling once, and the end.
    void Follow(const THandOver &handed, const std::function<void(const TJobReport &)> &report);

    // Set from any thread: every wait ends within a moment, and Hand,
    // Cleanup and Follow return.
    std::atomic<bool> Stop{false};

    // Loads libcups in the background, for a print soon to come.
    static void Prepare();

    TSpooler() = default;
    TSpooler(const TSpooler &other) : TimeLimitMs(other.TimeLimitMs), FollowLimitMs(other.FollowLimitMs) {}

private:
    // What a failed hand-over leaves to clean up.
    QByteArray printer_;
    int jobInDoubt_ = 0;        // a job that may still want its document
    bool orphansPossible_ = false; // Create-Job's answer was lost
    qint64 startedAt_ = 0;      // seconds since the epoch, at the hand-over's start
    QString title_;
};

Q_DECLARE_METATYPE(EPrinter)
Q_DECLARE_METATYPE(THandOver)
Q_DECLARE_METATYPE(TJobReport)
