// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintMessages.h"

#include <QFileInfo>

#include <cups/ipp.h>

#include <QRegularExpression>

#include <cerrno>
#include <utility>

namespace {

// These texts are reasons, not sentences: Failure sets them after " : " through onPrinter, so they
// begin in lower case and carry no full stop.
const QString NoAnswer = QStringLiteral("le service d'impression ne répond pas");
const QString ConnectionLost = QStringLiteral("la liaison avec le service d'impression a été perdue");

// Why a file could not be written, from the system's error; a link's
// target folder is named when the file went there.
QString writeFailure(int error, const QString &linkFolder)
{
    // The folder phrase is the subject of the sentences below, so both forms must stay masculine
    // singular to agree with "protégé" and to fit "n'existe pas". An empty linkFolder means the
    // file stayed in the folder of the chosen name, which the user already knows.
    const QString folder = linkFolder.isEmpty()
                               ? QStringLiteral("le dossier")
                               : QStringLiteral("le dossier « %1 », où mène le lien,").arg(linkFolder);
    // Only the errors that concern the folder begin with its phrase; the others speak of the disk,
    // the name or the links, and drop linkFolder even when it is given.
    switch (error) {
    case EACCES:
    case EPERM:
        return folder + QStringLiteral(" est protégé en écriture");
    case EROFS:
        return QStringLiteral("le disque est en lecture seule");
    case ENOSPC:
    // An exhausted quota is told as a full disk: in both cases the remedy is to free some space.
    case EDQUOT:
        return QStringLiteral("le disque est plein");
    case ENOENT:
    case ENOTDIR:
        // ENOTDIR means that a part of the path is not a folder, which for the user is the same as
        // a folder that does not exist.
        return folder + QStringLiteral(" n'existe pas");
    case EISDIR:
        return QStringLiteral("un dossier porte déjà ce nom");
    case ENAMETOOLONG:
        return QStringLiteral("le nom est trop long");
    case EFBIG:
        return QStringLiteral("le fichier est trop volumineux pour le disque");
    case ELOOP:
        return QStringLiteral("les liens de ce nom mènent en rond");
    default:
        // The number is kept so that an error without words here can still be looked up.
        return QStringLiteral("l'écriture a échoué (erreur %1)").arg(error);
    }
}

// CUPS's standard printer-state reasons, without their -error, -warning or
// -report ending.
const std::pair<const char *, const char *> StateReasons[] = {
    {"paused", "mise en pause"},
    {"moving-to-paused", "mise en pause"},
    {"shutdown", "éteinte"},
    {"offline", "hors ligne"},
    {"connecting-to-device", "connexion à l'imprimante en cours"},
    {"timed-out", "l'imprimante ne répond pas"},
    {"stopping", "en cours d'arrêt"},
    {"stopped-partly", "en partie arrêtée"},
    {"spool-area-full", "le dossier d'attente du service d'impression est plein"},
    {"media-empty", "plus de papier"},
    {"media-needed", "papier à charger"},
    {"media-low", "bientôt plus de papier"},
    {"media-jam", "bourrage papier"},
    {"input-tray-missing", "bac d'alimentation absent"},
    {"output-tray-missing", "bac de sortie absent"},
    {"output-area-almost-full", "bac de sortie presque plein"},
    {"output-area-full", "bac de sortie plein"},
    {"door-open", "porte ouverte"},
    {"cover-open", "capot ouvert"},
    {"interlock-open", "capot ouvert"},
    {"toner-empty", "plus de toner"},
    {"toner-low", "bientôt plus de toner"},
    {"marker-supply-empty", "plus d'encre ou de toner"},
    {"marker-supply-low", "bientôt plus d'encre ou de toner"},
    {"marker-waste-full", "réservoir d'encre usagée plein"},
    {"marker-waste-almost-full", "réservoir d'encre usagée presque plein"},
    {"developer-empty", "plus de révélateur"},
    {"developer-low", "bientôt plus de révélateur"},
    {"opc-life-over", "tambour usé"},
    {"opc-near-eol", "tambour bientôt usé"},
    {"fuser-over-temp", "unité de fixation trop chaude"},
    {"fuser-under-temp", "unité de fixation pas encore chaude"},
    {"cups-missing-filter", "il manque un filtre d'impression"},
    {"cups-insecure-filter", "un filtre d'impression n'est pas sûr"},
    {"cups-waiting-for-job-completed", "attente de la fin du travail précédent"},
};

// Turns one reason keyword into French, or into an empty string when the table does not know it;
// PrinterState then leaves it out. The parameter is a copy because the ending is cut from it in
// place: "media-empty-error" becomes "media-empty", which gives "plus de papier".
QString reasonText(QString reason)
{
    for (const char *ending : {"-error", "-warning", "-report"})
        if (reason.endsWith(QLatin1String(ending))) {
            // The ending is a plain ASCII literal, so its length in bytes is also the number of
            // characters to remove.
            reason.chop(int(qstrlen(ending)));
            // One ending at most is removed; the loop must not go on to test the shortened
            // keyword.
            break;
        }
    // The whole keyword must match, not its beginning, so the order of StateReasons does not
    // matter and "output-area-almost-full" cannot be taken for "output-area-full".
    for (const auto &[keyword, words] : StateReasons)
        if (reason == QLatin1String(keyword))
            return QString::fromUtf8(words);
    return QString();
}

// These two must stay defined above DeviceWords: the table copies them when it is built at
// start-up, and objects of one source file are initialized in the order of their definition.
const QString NotAnswering = QStringLiteral("l'imprimante ne répond pas (éteinte ou débranchée ?)");
const QString DataCut = QStringLiteral("la liaison avec l'imprimante a été coupée");

// The words of the stock backends (socket, ipp, lpd, usb, serial, parallel)
// and of the spooler, which they write in English whatever the user's
// language, by their beginning; empty words are a mere report of progress.
const std::pair<const char *, const QString> DeviceWords[] = {
    {"The printer may not exist or is unavailable at this time", NotAnswering},
    {"The printer is not responding", NotAnswering},
    {"The printer did not respond", NotAnswering},
    {"The printer is unreachable at this time", NotAnswering},
    {"Unable to connect to host", NotAnswering},
    {"Unable to contact printer", NotAnswering},
    {"Waiting for printer to become available", NotAnswering},
    {"Network host", NotAnswering},
    {"Unable to locate printer", QStringLiteral("l'imprimante est introuvable sur le réseau")},
    {"The printer is not connected", QStringLiteral("l'imprimante n'est pas branchée")},
    {"The printer is offline", QStringLiteral("l'imprimante est hors ligne")},
    {"The printer is in use", QStringLiteral("l'imprimante est occupée")},
    {"Printer is busy", QStringLiteral("l'imprimante est occupée")},
    {"Unable to send data to printer", DataCut},
    {"Unable to write print data", DataCut},
    {"Unable to open device file", QStringLiteral("l'imprimante est introuvable (débranchée ?)")},
    {"Unable to open serial port", QStringLiteral("le port série de l'imprimante est introuvable (débranchée ?)")},
    {"Unable to open parallel port", QStringLiteral("le port parallèle de l'imprimante est introuvable (débranchée ?)")},
    {"There was an unrecoverable USB error", QStringLiteral("la liaison USB avec l'imprimante est en panne")},
    {"Unable to use legacy USB class driver", QStringLiteral("la liaison USB avec l'imprimante est en panne")},
    {"Print job canceled at printer", QStringLiteral("le travail a été annulé sur l'imprimante")},
    {"Print job too large", QStringLiteral("la fiche est trop volumineuse pour l'imprimante")},
    {"Print job was not accepted", QStringLiteral("l'imprimante a refusé la fiche")},
    {"Remote host did not accept", QStringLiteral("l'imprimante a refusé la fiche")},
    {"Printer cannot print supplied content", QStringLiteral("l'imprimante ne sait pas imprimer la fiche")},
    {"Printer cannot print with supplied options", QStringLiteral("l'imprimante ne peut pas imprimer avec ces réglages")},
    {"The printer configuration is incorrect or the printer no longer exists",
     QStringLiteral("l'imprimante est mal configurée ou n'existe plus")},
    {"Unable to start backend process", QStringLiteral("le pilote de l'imprimante n'a pas pu démarrer")},
    {"Connecting to printer", QStringLiteral("connexion à l'imprimante en cours")},
    {"Looking for printer", QStringLiteral("recherche de l'imprimante")},
    {"Waiting for job to complete", QStringLiteral("l'imprimante termine un travail")},
    {"Waiting for printer to finish", QStringLiteral("l'imprimante termine un travail")},
    {"Connected to printer", QString()},
    {"Sending data to printer", QString()},
    {"Copying print data", QString()},
    {"Ready to print", QString()},
};

// Has three outcomes: null for a message the table does not know, a pointer to an empty string for
// a mere report of progress, and a pointer to the French words otherwise. The caller must test for
// null before looking at the text. The pointer leads into the static table, so it stays valid and
// must not be deleted.
const QString *deviceWords(const QString &message)
{
    // The comparison is by beginning and case-sensitive, and the first match wins. An entry that
    // starts with the whole of another one must therefore stand above it, or it would never be
    // reached.
    for (const auto &[english, french] : DeviceWords)
        if (message.startsWith(QLatin1String(english)))
            return &french;
    // Null, not an empty string, which would pass an unknown message off as progress and lose it.
    return nullptr;
}

// A message of the printer's that reads as English: it is shown as its
// words, after the reason in French, not as the reason.
bool looksEnglish(const QString &message)
{
    static const char *const words[] = {"the", "unable", "printer", "not", "error", "failed", "cannot", "can't",
                                        "is", "to", "of", "job", "no", "data", "please", "check", "out", "paper"};
    // Cutting at everything but a to z and the apostrophe keeps "can't" whole and drops digits and
    // punctuation. Whole words are compared, so "notre" does not count as "not". A single hit is
    // enough: "Paper out" is English, while "Plus de papier" has none of the words and is not.
    for (const QString &word : message.toLower().split(QRegularExpression(QStringLiteral("[^a-z']+")),
                                                       Qt::SkipEmptyParts))
        for (const char *english : words)
            if (word == QLatin1String(english))
                return true;
    // A message without any listed word, such as a bare code or a text in another language, counts
    // as not English, and PrinterState shows it as it is.
    return false;
}

// The spooler's own default words for a printer's state, in English: they
// give way to the reasons in French.
bool spoolersOwnWords(const QString &message)
{
    // The first two must match exactly, so that a longer text which merely begins with "Paused" is
    // kept. The backend message has a variable middle part and is recognised by both its ends.
    return message == QLatin1String("Paused") || message == QLatin1String("Rejecting Jobs")
           || message.startsWith(QLatin1String("Printer stopped due to backend errors"))
           || (message.startsWith(QLatin1String("Backend ")) && message.endsWith(QLatin1String(" does not exist!")));
}

// A reason, then the printer's state after a colon, or the printer's own
// words in brackets.
QString withState(const QString &reason, const QString &state)
{
    // Without this, a reason with nothing to add would end in a dangling colon.
    if (state.isEmpty())
        return reason;
    // An opening bracket at the start comes from PrinterState when it has only the printer's own
    // message to give. "l'imprimante a refusé la fiche" then reads on as "... la fiche (message de
    // l'imprimante : ...)", but with a known state as "... la fiche : plus de papier".
    return reason + (state.startsWith(QLatin1Char('(')) ? QStringLiteral(" ") : QStringLiteral(" : ")) + state;
}

// Frames a lower-case reason as a full sentence, still without its full stop, which the error
// display adds.
QString onPrinter(const QString &printer, const QString &reason)
{
    // Some failures may come without a printer name; the sentence then leaves the printer out
    // instead of showing empty quotation marks.
    if (printer.isEmpty())
        return QStringLiteral("Impossible d'imprimer : %1").arg(reason);
    // Both values go in with one call to arg: with two chained calls, a printer name containing
    // "%2" would be taken for the place of the reason.
    return QStringLiteral("Impossible d'imprimer sur l'imprimante « %1 » : %2").arg(printer, reason);
}

} // namespace

// The French text is made here, once, and kept as UTF-8 by the base class, so what() no longer
// depends on the EPrinter it came from.
EPrintFailure::EPrintFailure(const EPrinter &error) : std::runtime_error(PrintMessages::Failure(error).toStdString())
{
}

namespace PrintMessages {

// Gives a reason only, for Failure to frame with onPrinter. Several statuses share one text where
// the user could do nothing different about them.
QString Refusal(int status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("l'imprimante n'accepte pas de travaux");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("l'imprimante est introuvable");
    case IPP_STATUS_ERROR_GONE:
        return QStringLiteral("l'imprimante n'existe plus");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("le service d'impression n'est pas disponible");
    // These concern the right to use the service, including encryption and certificates; the group
    // after them concerns the user's printing account, such as a closed account or a limit
    // reached.
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_PKI:
    case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
        return QStringLiteral("le service d'impression refuse l'accès");
    case IPP_STATUS_ERROR_ACCOUNT_INFO_NEEDED:
    case IPP_STATUS_ERROR_ACCOUNT_CLOSED:
    case IPP_STATUS_ERROR_ACCOUNT_LIMIT_REACHED:
    case IPP_STATUS_ERROR_ACCOUNT_AUTHORIZATION_FAILED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_INFO_NEEDED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_CLOSED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_LIMIT_REACHED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_AUTHORIZATION_FAILED:
        return QStringLiteral("le compte d'impression ne permet pas d'imprimer");
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return QStringLiteral("l'imprimante est occupée ou arrêtée");
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
        return QStringLiteral("le service d'impression a trop de travaux en attente");
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
    case IPP_STATUS_ERROR_REQUEST_VALUE:
        return QStringLiteral("le service d'impression n'a pas la place de recevoir la fiche");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR:
    case IPP_STATUS_ERROR_DOCUMENT_UNPRINTABLE:
    case IPP_STATUS_ERROR_COMPRESSION_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_COMPRESSION_ERROR:
        return QStringLiteral("l'imprimante refuse le document");
    case IPP_STATUS_ERROR_DEVICE:
        return QStringLiteral("l'imprimante signale une panne");
    case IPP_STATUS_ERROR_TEMPORARY:
        return QStringLiteral("le service d'impression a une difficulté passagère, réessayez");
    case IPP_STATUS_ERROR_TIMEOUT:
        return QStringLiteral("le service d'impression a attendu la fiche trop longtemps");
    case IPP_STATUS_ERROR_JOB_CANCELED:
        return QStringLiteral("le travail a été annulé");
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
        return QStringLiteral("le service d'impression ne peut pas prendre la fiche");
    case IPP_STATUS_ERROR_INTERNAL:
        return QStringLiteral("le service d'impression a une erreur interne");
    // Leaves the switch for the general text below, which writes the status as at least four
    // hexadecimal digits: 1281 reads 0x0501.
    default:
        break;
    }
    // A status without words of ours: its number, which the spooler's logs
    // and documentation give.
    return QStringLiteral("le service d'impression a refusé la fiche (code 0x%1)")
        .arg(status, 4, 16, QLatin1Char('0'));
}

// The reasons are translated first; the message then decides whether they stand alone, follow the
// device's words, come before a quotation, or are dropped.
QString PrinterState(const QString &message, const QStringList &reasons)
{
    QStringList words;
    for (const QString &reason : reasons) {
        // Different keywords can share the same words: "paused" and "moving-to-paused" both give
        // "mise en pause", which must appear once. Unknown keywords give an empty text and would
        // otherwise leave stray commas.
        const QString text = reasonText(reason);
        if (!text.isEmpty() && !words.contains(text))
            words << text;
    }
    const QString typed = message.trimmed();
    // With no message worth showing, the reasons stand alone; if there are none either, the join
    // is empty, which withState takes as nothing to add.
    if (typed.isEmpty() || spoolersOwnWords(typed))
        return words.join(QStringLiteral(", "));
    // The known words are looked up before the test for English, because the table's entries are
    // English themselves and would otherwise be quoted instead of translated.
    if (const QString *known = deviceWords(typed)) {
        // A report of progress says nothing of a fault, so only the reasons are shown.
        if (known->isEmpty())
            return words.join(QStringLiteral(", "));
        // A reason the device's words already say is not said twice.
        words.removeIf([known](const QString &word) { return known->contains(word); });
        // The device's words come first. For "The printer is offline" with the reasons
        // "offline-report" and "media-low-warning", "hors ligne" has just been removed as already
        // said, and the result is "l'imprimante est hors ligne, bientôt plus de papier".
        words.prepend(*known);
        return words.join(QStringLiteral(", "));
    }
    // A message that does not read as English is taken as written for the users, and replaces the
    // reasons altogether.
    if (!looksEnglish(typed))
        return typed;
    // The text must begin with the bracket: withState looks for it to choose between a space and a
    // colon.
    const QString quoted = QStringLiteral("(message de l'imprimante : %1)").arg(typed);
    return words.isEmpty() ? quoted : words.join(QStringLiteral(", ")) + QLatin1Char(' ') + quoted;
}

// Shared by thrown errors, through EPrintFailure, by errors signalled to the window, and by Report
// for a job that stopped later, so that the same failure reads the same everywhere.
QString Failure(const EPrinter &error)
{
    // A Kind without a case here leaves the switch and gets the general words at the end.
    switch (error.Kind) {
    case EPrinter::NoAnswer:
        return onPrinter(error.Printer, NoAnswer);
    case EPrinter::ConnectionLost:
        return onPrinter(error.Printer, ConnectionLost);
    case EPrinter::JobLost:
        return onPrinter(error.Printer, QStringLiteral("le service d'impression a perdu le travail"));
    case EPrinter::Refused:
        return onPrinter(error.Printer, Refusal(error.Status));
    // The job state separates a cancelled job from any other stop, which is told as a refusal; the
    // printer's state follows when there is one.
    case EPrinter::JobStopped:
        return onPrinter(error.Printer,
                         withState(error.JobState == IPP_JSTATE_CANCELED ? QStringLiteral("le travail a été annulé")
                                                                         : QStringLiteral("l'imprimante a refusé la fiche"),
                                   PrinterState(error.Detail, error.Reasons)));
    case EPrinter::NoDefault:
        return QStringLiteral("Impossible d'imprimer : aucune imprimante n'est choisie par défaut");
    case EPrinter::DefaultGone:
        return QStringLiteral("Impossible d'imprimer : l'imprimante par défaut « %1 » n'existe pas").arg(error.Printer);
    case EPrinter::BrokenExchange:
        return onPrinter(error.Printer, QStringLiteral("le service d'impression a donné une réponse incohérente"));
    // A path means that the page was meant for a file, no path that it was meant for a printer;
    // the sentence follows that.
    case EPrinter::PageNotProduced:
        if (!error.Path.isEmpty())
            return QStringLiteral("Impossible d'enregistrer le fichier « %1 » : la page n'a pas pu être produite")
                .arg(error.Path);
        return QStringLiteral("Impossible d'imprimer : la page n'a pas pu être produite");
    case EPrinter::NotSaved: {
        // Through a link the file goes to another folder, which is the one
        // that failed.
        const QString folder = QFileInfo(error.Written).absolutePath();
        // The folder is named only when it differs from that of the chosen name: a link
        // /a/fiche.pdf leading to /b/fiche.pdf gives "/b". The test for an empty Written comes
        // first because an empty path tells nothing of where the file went.
        const bool elsewhere = !error.Written.isEmpty() && folder != QFileInfo(error.Path).absolutePath();
        return QStringLiteral("Impossible d'enregistrer le fichier « %1 » : %2")
            .arg(error.Path, writeFailure(error.Errno, elsewhere ? folder : QString()));
    }
    }
    return onPrinter(error.Printer, QStringLiteral("erreur du système d'impression"));
}

// An empty Text means that there is nothing to say, and the window then opens no box. Failure
// chooses between the error display, which adds the full stop itself, and an information box,
// whose text must already have it.
TTold Report(const TJobReport &report)
{
    const QString state = PrinterState(report.Message, report.PrinterReasons);
    // The state may end with a message someone typed, which can have its own full stop; the test
    // avoids a second one.
    const auto notice = [](QString text) {
        if (!text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        return TTold{text, false};
    };
    switch (report.Kind) {
    case TJobReport::Completed:
        return {};
    // The report is turned into the error a failed print would raise, so Failure words both alike.
    // It works out the printer's state again from the message and reasons copied here, and does
    // not use the text prepared above.
    case TJobReport::Stopped: {
        EPrinter error(EPrinter::JobStopped, report.Printer);
        error.JobState = report.JobState;
        error.Detail = report.Message;
        error.Reasons = report.PrinterReasons;
        return {Failure(error), true};
    }
    case TJobReport::Lost:
        return {Failure(EPrinter(EPrinter::JobLost, report.Printer)), true};
    // This kind covers two situations: the job itself is held, or the job is ready but its printer
    // is stopped. The job state tells them apart.
    case TJobReport::Held:
        if (report.JobState == IPP_JSTATE_HELD)
            return notice(withState(QStringLiteral("La fiche est retenue sur l'imprimante « %1 »").arg(report.Printer),
                                    state));
        return notice(withState(QStringLiteral("La fiche attend sur l'imprimante « %1 », arrêtée").arg(report.Printer),
                                state));
    case TJobReport::Waiting:
        return notice(withState(QStringLiteral("La fiche attend sur l'imprimante « %1 »").arg(report.Printer), state));
    // The printer's state is left out here, since it would not explain what became of the job.
    case TJobReport::Unknown:
        return notice(QStringLiteral("Le service d'impression ne dit pas ce que devient la fiche envoyée à l'imprimante « %1 »")
                          .arg(report.Printer));
    // A notice, not a failure: the sheet did reach the service, and the last words keep the user
    // from sending a second copy.
    case TJobReport::Taken:
        return notice(QStringLiteral("Le service d'impression a finalement reçu la fiche pour l'imprimante « %1 » : "
                                     "ne l'imprimez pas de nouveau")
                          .arg(report.Printer));
    }
    // Reached only by a Kind without a case above, for which the user is told nothing.
    return {};
}

QString SavedNotice(const TWholeFile &saved)
{
    // A new file replaces nobody's group, and a kept group changes nothing; only a replacement
    // that lost its group is worth a message.
    if (!saved.Replaced || saved.GroupKept)
        return QString();
    // The file is named by where it was really written, which through a link is not the name
    // chosen.
    return QStringLiteral("La fiche est enregistrée dans « %1 », mais le fichier n'a pas pu garder le groupe « %2 » "
                          "du fichier remplacé : il est maintenant du groupe « %3 », qui n'y a pas plus de droits "
                          "que les autres utilisateurs.")
        .arg(saved.Written, GroupName(saved.OldGroup), GroupName(saved.NewGroup));
}

// Given to the save dialog by savePdf, which has it called when the chosen name is taken.
QString ReplaceQuestion(const TTakenName &taken)
{
    // The name is shown without its folder, but a link's target is shown as it was given, since it
    // may lie elsewhere.
    const QString name = QFileInfo(taken.Path).fileName();
    // The sentence is left open, without a full stop, so that the read-only warning can be joined
    // to it with "et".
    QString what = taken.Target.isEmpty()
                       ? QStringLiteral("« %1 » existe déjà").arg(name)
                       : QStringLiteral("« %1 » est un lien vers « %2 », qui existe déjà").arg(name, taken.Target);
    if (taken.ReadOnly)
        return what + QStringLiteral(" et est protégé en écriture. Voulez-vous le remplacer quand même ?");
    return what + QStringLiteral(". Voulez-vous le remplacer ?");
}

} // namespace PrintMessages
