// SPDX-License-Identifier: GPL-3.0-or-later
// What the program says of printing, from the spooler's facts: every text
// French, a reason an administrator typed shown as typed, the spooler's own
// English defaults replaced by the printer's state in French.
#include <QtTest>

#include <cups/ipp.h>

#include <cerrno>

#include "PrintMessages.h"

// Checks, word for word, the French sentences built by PrintMessages from printer states, print
// errors, job reports and saved-file records. Each test slot runs once per row of its table, reads
// the row by column name, fills a record by hand and compares the result with the expected text.
// No row depends on another, so rows can be added or reordered freely. The expected strings are
// the contract: a changed accent, space or final full stop in the messages fails the matching row.
class TestPrintMessages : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by name, the table's being the same with "_data" added.
    // Rename both together, or the test runs without rows and its QFETCH calls stop the program.
    void printerState_data();
    void printerState();
    void failure_data();
    void failure();
    void saveFailure_data();
    void saveFailure();
    void savedNotice_data();
    void savedNotice();
    void report_data();
    void report();
};

void TestPrintMessages::printerState_data()
{
    // Column names and types must match the QFETCH lines of printerState() exactly; a mismatch
    // shows up at run time, not when compiling.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QString>("expected");
    // Typed text wins over the reasons: the outer spaces are trimmed, and "paused" adds no "mise
    // en pause" after it.
    QTest::newRow("typed by the administrator") << QStringLiteral(" Hors service ") << QStringList{"paused"}
                                                << QStringLiteral("Hors service");
    // "Paused" is the spooler's own default, not typed text, so it is dropped and the reason
    // "paused" supplies the words.
    QTest::newRow("paused without a reason")
        << QStringLiteral("Paused") << QStringList{"paused"} << QStringLiteral("mise en pause");
    // A whole English sentence from the spooler is treated like the short default: it must not
    // come out as if an administrator had typed it.
    QTest::newRow("stopped by the spooler after a failed device")
        << QStringLiteral("Printer stopped due to backend errors; please consult the error_log file for details.")
        << QStringList{"paused"} << QStringLiteral("mise en pause");
    // Here the default is dropped and "none" stands for no reason, so the result is empty rather
    // than English.
    QTest::newRow("rejecting jobs") << QStringLiteral("Rejecting Jobs") << QStringList{"none"} << QString();
    // The severity endings -error, -warning and -report do not change the words, and the phrases
    // are joined by commas in the order of the list.
    QTest::newRow("reasons with their endings")
        << QString() << QStringList{"media-empty-error", "door-open-warning", "toner-low-report"}
        << QStringLiteral("plus de papier, porte ouverte, bientôt plus de toner");
    // Both keywords translate to the same words, which must appear once and not as "capot ouvert,
    // capot ouvert".
    QTest::newRow("one word for two reasons")
        << QString() << QStringList{"cover-open-error", "interlock-open-error"} << QStringLiteral("capot ouvert");
    // A keyword without a severity ending has to be recognised too.
    QTest::newRow("spool area full") << QString() << QStringList{"spool-area-full"}
                                     << QStringLiteral("le dossier d'attente du service d'impression est plein");
    // An unknown keyword is left out instead of being shown raw to the user.
    QTest::newRow("a vendor's reason has no words") << QString() << QStringList{"com.example-special-error"}
                                                    << QString();
    QTest::newRow("nothing") << QString() << QStringList{"none"} << QString();
    // The reasons say nothing here, so the French must come from recognising the English message
    // itself.
    QTest::newRow("a network printer switched off")
        << QStringLiteral("The printer may not exist or is unavailable at this time.") << QStringList{"none"}
        << QStringLiteral("l'imprimante ne répond pas (éteinte ou débranchée ?)");
    // A different English sentence from the row above, with the same French result.
    QTest::newRow("a USB printer unplugged") << QStringLiteral("Waiting for printer to become available.")
                                             << QStringList{"none"}
                                             << QStringLiteral("l'imprimante ne répond pas (éteinte ou débranchée ?)");
    QTest::newRow("data cut off") << QStringLiteral("Unable to send data to printer.") << QStringList{"none"}
                                  << QStringLiteral("la liaison avec l'imprimante a été coupée");
    QTest::newRow("a serial port gone")
        << QStringLiteral("Unable to open serial port: No such file or directory.") << QStringList{"none"}
        << QStringLiteral("le port série de l'imprimante est introuvable (débranchée ?)");
    // The translated message comes first and the reasons follow. "offline-report" adds nothing,
    // since the message already says the printer is offline.
    QTest::newRow("a device's words and a reason") << QStringLiteral("The printer is offline.")
                                                   << QStringList{"offline-report", "media-empty-error"}
                                                   << QStringLiteral("l'imprimante est hors ligne, plus de papier");
    // A message that reports normal progress is no trouble to tell, so it gives an empty text and
    // not the "message de l'imprimante" form.
    QTest::newRow("progress says nothing") << QStringLiteral("Sending data to printer.") << QStringList{"none"}
                                           << QString();
    // English that is not recognised is quoted rather than lost, in brackets after the translated
    // reasons.
    QTest::newRow("unknown English after the reason")
        << QStringLiteral("Fuser unit is not ready") << QStringList{"media-jam-error"}
        << QStringLiteral("bourrage papier (message de l'imprimante : Fuser unit is not ready)");
    // With no reason before it, the bracketed quote stands alone, without a leading space.
    QTest::newRow("unknown English alone") << QStringLiteral("Printer error 42") << QStringList{"none"}
                                           << QStringLiteral("(message de l'imprimante : Printer error 42)");
}

void TestPrintMessages::printerState()
{
    QFETCH(QString, message);
    QFETCH(QStringList, reasons);
    QFETCH(QString, expected);
    QCOMPARE(PrintMessages::PrinterState(message, reasons), expected);
}

void TestPrintMessages::failure_data()
{
    // The kind travels as a plain int and is cast back to EPrinter::TKind in failure(), as the
    // status code is stored in an int too.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QString>("expected");
    // Opening shared by the rows whose sentence names the printer; "sheet" here must stay the same
    // as in their printer column.
    const QString on = QStringLiteral("Impossible d'imprimer sur l'imprimante « sheet » : ");
    // With an empty printer name the opening shrinks to "Impossible d'imprimer : ", without empty
    // quotation marks.
    QTest::newRow("no answer before the spooler named a printer")
        << int(EPrinter::NoAnswer) << QString() << 0 << QString() << QStringList()
        << QStringLiteral("Impossible d'imprimer : le service d'impression ne répond pas");
    QTest::newRow("connection lost") << int(EPrinter::ConnectionLost) << QStringLiteral("sheet") << 0 << QString()
                                     << QStringList()
                                     << on + QStringLiteral("la liaison avec le service d'impression a été perdue");
    // The spooler's own English ("Request Entity Too Large") stays out.
    QTest::newRow("spool folder full")
        << int(EPrinter::Refused) << QStringLiteral("sheet") << int(IPP_STATUS_ERROR_REQUEST_ENTITY)
        << QStringLiteral("Request Entity Too Large") << QStringList()
        << on + QStringLiteral("le service d'impression n'a pas la place de recevoir la fiche");
    // A status with no sentence of its own is shown as four hexadecimal digits, here 0x040d, so
    // that it can still be looked up. The English detail stays out.
    QTest::newRow("a status without words of ours")
        << int(EPrinter::Refused) << QStringLiteral("sheet") << int(IPP_STATUS_ERROR_CHARSET)
        << QStringLiteral("Bad charset") << QStringList()
        << on + QStringLiteral("le service d'impression a refusé la fiche (code 0x040d)");
    // The printer is set, yet it is named within the reason and not in the opening, unlike the
    // other rows that carry a name.
    QTest::newRow("the user's default deleted") << int(EPrinter::DefaultGone) << QStringLiteral("autre") << 0
                                                << QString() << QStringList()
                                                << QStringLiteral("Impossible d'imprimer : l'imprimante par défaut "
                                                                  "« autre » n'existe pas");
    QTest::newRow("several printers, no default")
        << int(EPrinter::NoDefault) << QString() << 0 << QString() << QStringList()
        << QStringLiteral("Impossible d'imprimer : aucune imprimante n'est choisie par défaut");
    QTest::newRow("a job number of no job") << int(EPrinter::BrokenExchange) << QStringLiteral("sheet") << 0
                                            << QString() << QStringList()
                                            << on + QStringLiteral("le service d'impression a donné une réponse "
                                                                   "incohérente");
    // A detail is added after a second colon; the "none" reason adds nothing to it.
    QTest::newRow("job aborted, the device's words")
        << int(EPrinter::JobStopped) << QStringLiteral("sheet") << 0 << QStringLiteral("Imprimante injoignable")
        << QStringList{"none"} << on + QStringLiteral("l'imprimante a refusé la fiche : Imprimante injoignable");
    // With an empty detail the reasons take its place, translated in the same words as in the
    // printer state table.
    QTest::newRow("job aborted, the printer's state")
        << int(EPrinter::JobStopped) << QStringLiteral("sheet") << 0 << QString() << QStringList{"media-jam-error"}
        << on + QStringLiteral("l'imprimante a refusé la fiche : bourrage papier");
    // With neither detail nor reason the sentence must end cleanly, without a dangling colon.
    QTest::newRow("job aborted, nothing said")
        << int(EPrinter::JobStopped) << QStringLiteral("sheet") << 0 << QString() << QStringList{"none"}
        << on + QStringLiteral("l'imprimante a refusé la fiche");
}

void TestPrintMessages::failure()
{
    QFETCH(int, kind);
    QFETCH(QString, printer);
    QFETCH(int, status);
    QFETCH(QString, detail);
    QFETCH(QStringList, reasons);
    QFETCH(QString, expected);
    // The constructor takes the kind and the printer; the other facts are plain fields set before
    // the text is asked for.
    EPrinter error(EPrinter::TKind(kind), printer);
    error.Status = status;
    error.Detail = detail;
    error.Reasons = reasons;
    QCOMPARE(PrintMessages::Failure(error), expected);
    // The exception must carry the same sentence as Failure(). what() gives bytes, read back as
    // UTF-8 so that the accents compare equal.
    QCOMPARE(QString::fromUtf8(EPrintFailure(error).what()), expected);
}

// What the user is told of a followed job: nothing for a sheet that
// printed, a failure for one stopped, a notice for one that waits.
void TestPrintMessages::report_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("jobState");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("failure");
    QTest::newRow("printed") << int(TJobReport::Completed) << int(IPP_JSTATE_COMPLETED) << QString() << QStringList()
                             << QString() << false;
    // A Held report has two wordings, chosen by the job state: a pending job waits on a stopped
    // printer, while a held job is itself retained.
    QTest::newRow("stopped, a reason typed")
        << int(TJobReport::Held) << int(IPP_JSTATE_PENDING) << QStringLiteral("Hors service") << QStringList{"paused"}
        << QStringLiteral("La fiche attend sur l'imprimante « sheet », arrêtée : Hors service.") << false;
    // "Paused" would only repeat "arrêtée", so the sentence ends there, with no colon.
    QTest::newRow("stopped, no reason") << int(TJobReport::Held) << int(IPP_JSTATE_PENDING) << QStringLiteral("Paused")
                                        << QStringList{"none"}
                                        << QStringLiteral("La fiche attend sur l'imprimante « sheet », arrêtée.") << false;
    QTest::newRow("held by the spooler") << int(TJobReport::Held) << int(IPP_JSTATE_HELD) << QString()
                                         << QStringList{"none"}
                                         << QStringLiteral("La fiche est retenue sur l'imprimante « sheet ».") << false;
    QTest::newRow("waiting on a printer out of paper")
        << int(TJobReport::Waiting) << int(IPP_JSTATE_PROCESSING) << QString() << QStringList{"media-empty-error"}
        << QStringLiteral("La fiche attend sur l'imprimante « sheet » : plus de papier.") << false;
    QTest::newRow("waiting on a printer switched off")
        << int(TJobReport::Waiting) << int(IPP_JSTATE_PROCESSING)
        << QStringLiteral("The printer may not exist or is unavailable at this time.") << QStringList{"none"}
        << QStringLiteral("La fiche attend sur l'imprimante « sheet » : l'imprimante ne répond pas (éteinte ou "
                          "débranchée ?).")
        << false;
    // Unrecognised English follows in brackets with no colon before it. Failures end without a
    // full stop, whereas the notices in this table have one.
    QTest::newRow("aborted, an English message")
        << int(TJobReport::Stopped) << int(IPP_JSTATE_ABORTED) << QStringLiteral("Printer on fire")
        << QStringList{"none"}
        << QStringLiteral("Impossible d'imprimer sur l'imprimante « sheet » : l'imprimante a refusé la fiche "
                          "(message de l'imprimante : Printer on fire)")
        << true;
    // Same kind as the aborted job; the cancelled state alone changes the words, and it still
    // counts as a failure.
    QTest::newRow("cancelled by someone else") << int(TJobReport::Stopped) << int(IPP_JSTATE_CANCELED) << QString()
                                               << QStringList{"none"}
                                               << QStringLiteral("Impossible d'imprimer sur l'imprimante « sheet » : "
                                                                 "le travail a été annulé")
                                               << true;
    // The job state is 0, which is no IPP job state: the kind must be enough to choose the
    // sentence.
    QTest::newRow("lost by the spooler") << int(TJobReport::Lost) << 0 << QString() << QStringList()
                                         << QStringLiteral("Impossible d'imprimer sur l'imprimante « sheet » : le "
                                                           "service d'impression a perdu le travail")
                                         << true;
    // A late success is a notice, not a failure: it warns the user against printing the sheet a
    // second time.
    QTest::newRow("taken after a failure was told")
        << int(TJobReport::Taken) << int(IPP_JSTATE_PROCESSING) << QString() << QStringList()
        << QStringLiteral("Le service d'impression a finalement reçu la fiche pour l'imprimante « sheet » : ne "
                          "l'imprimez pas de nouveau.")
        << false;
}

void TestPrintMessages::report()
{
    QFETCH(int, kind);
    QFETCH(int, jobState);
    QFETCH(QString, message);
    QFETCH(QStringList, reasons);
    QFETCH(QString, expected);
    QFETCH(bool, failure);
    TJobReport report;
    report.Kind = TJobReport::TKind(kind);
    report.JobState = jobState;
    report.Printer = QStringLiteral("sheet");
    report.Message = message;
    report.PrinterReasons = reasons;
    // The text and the failure flag come from one call and are both checked, since a right
    // sentence could still be flagged wrongly.
    const PrintMessages::TTold told = PrintMessages::Report(report);
    QCOMPARE(told.Text, expected);
    QCOMPARE(told.Failure, failure);
}

// A file that could not be saved: the folder that failed is named when a
// link led the file out of the folder it was typed in.
void TestPrintMessages::saveFailure_data()
{
    QTest::addColumn<QString>("written"); // where the file was to go
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected"); // after "Impossible d'enregistrer le fichier « ... » : "
    // Must equal the Path set in saveFailure(): a row that writes to this folder stands for a file
    // no link led elsewhere.
    const QString typed = QStringLiteral("/home/u/Documents/m7.pdf");
    QTest::newRow("read-only folder") << typed << EACCES << QStringLiteral("le dossier est protégé en écriture");
    // The folders are compared, not the file names: m6.pdf differs from m7.pdf but lies in the
    // same folder, so no link is mentioned.
    QTest::newRow("link to a file in the same folder")
        << QStringLiteral("/home/u/Documents/m6.pdf") << EACCES << QStringLiteral("le dossier est protégé en écriture");
    // /srv/archives is not the typed folder, so the message names it; otherwise the user would
    // look at the rights of the wrong one.
    QTest::newRow("link into a read-only folder")
        << QStringLiteral("/srv/archives/m7.pdf") << EACCES
        << QStringLiteral("le dossier « /srv/archives », où mène le lien, est protégé en écriture");
    QTest::newRow("dangling link into a missing folder")
        << QStringLiteral("/srv/absent/m7.pdf") << ENOENT
        << QStringLiteral("le dossier « /srv/absent », où mène le lien, n'existe pas");
    QTest::newRow("links round") << typed << ELOOP << QStringLiteral("les liens de ce nom mènent en rond");
    // The file went to another folder here too, but a full disk is told without naming it.
    QTest::newRow("disk full") << QStringLiteral("/srv/archives/m7.pdf") << ENOSPC
                               << QStringLiteral("le disque est plein");
}

void TestPrintMessages::saveFailure()
{
    QFETCH(QString, written);
    QFETCH(int, error);
    QFETCH(QString, expected);
    EPrinter failure(EPrinter::NotSaved);
    failure.Path = QStringLiteral("/home/u/Documents/m7.pdf");
    failure.Written = written;
    failure.Errno = error;
    // The opening names the path the user typed, even in the rows where the file was to be written
    // elsewhere.
    QCOMPARE(PrintMessages::Failure(failure),
             QStringLiteral("Impossible d'enregistrer le fichier « /home/u/Documents/m7.pdf » : ") + expected);
}

void TestPrintMessages::savedNotice_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("expected");
    // Nothing was replaced, so there was no group to lose and nothing to tell.
    QTest::newRow("new file") << false << true << QString();
    QTest::newRow("group kept") << true << true << QString();
    // Text appears when a file was replaced and its group was not kept; the other two rows each
    // lack one of these conditions.
    QTest::newRow("group lost")
        << true << false
        << QStringLiteral("La fiche est enregistrée dans « /srv/archives/m7.pdf », mais le fichier n'a pas pu garder "
                          "le groupe « 64120 » du fichier remplacé : il est maintenant du groupe « 64101 », qui n'y a "
                          "pas plus de droits que les autres utilisateurs.");
}

void TestPrintMessages::savedNotice()
{
    QFETCH(bool, replaced);
    QFETCH(bool, kept);
    QFETCH(QString, expected);
    TWholeFile saved;
    saved.Written = QStringLiteral("/srv/archives/m7.pdf");
    saved.Replaced = replaced;
    saved.GroupKept = kept;
    // Groups without a name on this machine go by their numbers.
    saved.OldGroup = 64120;
    // The two numbers differ so that a notice that swapped the old and new groups would fail.
    saved.NewGroup = 64101;
    QCOMPARE(PrintMessages::SavedNotice(saved), expected);
}

// Runs the tests without a graphical application, so no display is needed. The .moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPrintMessages)
#include "tst_printmessages.moc"
