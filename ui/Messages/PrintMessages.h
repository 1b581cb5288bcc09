// SPDX-License-Identifier: GPL-3.0-or-later
// What the program says of printing, in French: the error of a print that
// did not go, the notice for a sheet that waits on its printer, the
// printer's state in words. The spooler gives the facts; the words are here.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

#include "Dialogs.h"
#include "QuickRpt.h"

// A print that failed, in the user's words, for the error display.
class EPrintFailure : public std::runtime_error {
public:
    explicit EPrintFailure(const EPrinter &error);
};

namespace PrintMessages {

// The error display's text for a failed print or save (without the full
// stop the display adds).
QString Failure(const EPrinter &error);
// Why the spooler refused a job, from its status code.
QString Refusal(int status);
// The printer's state in words: a device's or the spooler's known words in
// French, else its message when someone typed one, else its standard
// reasons in French; an unknown English message follows them as
// "(message de l'imprimante : ...)". Empty when nothing says anything.
QString PrinterState(const QString &message, const QStringList &reasons);
// The notice for a saved sheet whose file could not keep the group of the
// one it replaced; empty when there is nothing to tell.
QString SavedNotice(const TWholeFile &saved);
// The question whether to replace a file that holds the name chosen in the
// save dialog: it says when the file is read-only, and where a link leads.
QString ReplaceQuestion(const TTakenName &taken);

// What the user is told of a followed job: a failure for the error display
// (without its full stop), or a notice; nothing for a sheet that printed.
struct TTold {
    QString Text;
    bool Failure = false;
};
TTold Report(const TJobReport &report);

} // namespace PrintMessages
