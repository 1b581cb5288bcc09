// SPDX-License-Identifier: GPL-3.0-or-later
// What the program says of printing, from the spooler's facts: every text
// French, a reason an administrator typed shown as typed, the spooler's own
// English defaults replaced by the printer's state in French.
#include <QtTest>

#include <cups/ipp.h>

#include "PrintMessages.h"

// Feeds tables of spooler facts to the PrintMessages functions and compares the French texts
// exactly. Each table function fills the rows that its test of the same name fetches one at a
// time. The printer-state table pins down the wording of state messages and reasons; the failure
// and notice tables expect some of the same words inside whole sentences, so a change to one
// phrase can break rows in several tables. Nothing is shared between rows, and no spooler or
// printer is contacted.
class TestPrintMessages : public QObject {
    Q_OBJECT
private slots:
    void printerState_data();
    void printerState();
    void failure_data();
    void failure();
    void notice_data();
    void notice();
};

void TestPrintMessages::printerState_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QString>("expected");
    // A typed message wins over the reasons: "paused" adds nothing here. Only the blanks around
    // the text are trimmed.
    QTest::newRow("typed by the administrator") << QStringLiteral(" Hors service ") << QStringList{"paused"}
                                                << QStringLiteral("Hors service");
    // "Paused" is a default text, not something typed, so it is dropped and the reason "paused"
    // supplies the words.
    QTest::newRow("paused without a reason")
        << QStringLiteral("Paused") << QStringList{"paused"} << QStringLiteral("mise en pause");
    QTest::newRow("stopped by the spooler after a failed device")
        << QStringLiteral("Printer stopped due to backend errors; please consult the error_log file for details.")
        << QStringList{"paused"} << QStringLiteral("mise en pause");
    // The default text is dropped here too, but "none" gives no state to put in its place, so the
    // result is empty.
    QTest::newRow("rejecting jobs") << QStringLiteral("Rejecting Jobs") << QStringList{"none"} << QString();
    // The endings -error, -warning and -report do not change the words. The phrases are joined
    // with a comma in the order the reasons came.
    QTest::newRow("reasons with their endings")
        << QString() << QStringList{"media-empty-error", "door-open-warning", "toner-low-report"}
        << QStringLiteral("plus de papier, porte ouverte, bientôt plus de toner");
    // Both reasons translate to "capot ouvert", and a phrase already given is not repeated.
    QTest::newRow("one word for two reasons")
        << QString() << QStringList{"cover-open-error", "interlock-open-error"} << QStringLiteral("capot ouvert");
    QTest::newRow("spool area full") << QString() << QStringList{"spool-area-full"}
                                     << QStringLiteral("le dossier d'attente du service d'impression est plein");
    // An unknown reason is left out rather than shown raw, since its keyword is not French.
    QTest::newRow("a vendor's reason has no words") << QString() << QStringList{"com.example-special-error"}
                                                    << QString();
    QTest::newRow("nothing") << QString() << QStringList{"none"} << QString();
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
    // The kind travels as an int and is cast back in failure(), so the enum needs no meta-type of
    // its own.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QString>("expected");
    // Common start of the sentences that name a printer. It ends with the colon and space, so each
    // row adds only its cause.
    const QString on = QStringLiteral("Impossible d'imprimer sur l'imprimante « sheet » : ");
    // With an empty printer name the sentence drops "sur l'imprimante" altogether instead of
    // quoting an empty name, which is why this row does not use the common start.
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
    // Without a phrase for the status, the text falls back to the code in four hexadecimal digits.
    // The detail "Bad charset" stays out, as for any refusal in this table.
    QTest::newRow("a status without words of ours")
        << int(EPrinter::Refused) << QStringLiteral("sheet") << int(IPP_STATUS_ERROR_CHARSET)
        << QStringLiteral("Bad charset") << QStringList()
        << on + QStringLiteral("le service d'impression a refusé la fiche (code 0x040d)");
    // For a stopped job, unlike a refusal, the detail is shown as it came, after a colon.
    QTest::newRow("job aborted, the device's words")
        << int(EPrinter::JobStopped) << QStringLiteral("sheet") << 0 << QStringLiteral("Imprimante injoignable")
        << QStringList{"none"} << on + QStringLiteral("l'imprimante a refusé la fiche : Imprimante injoignable");
    // With no detail, the reasons are translated as in printerState_data: media-jam-error becomes
    // "bourrage papier".
    QTest::newRow("job aborted, the printer's state")
        << int(EPrinter::JobStopped) << QStringLiteral("sheet") << 0 << QString() << QStringList{"media-jam-error"}
        << on + QStringLiteral("l'imprimante a refusé la fiche : bourrage papier");
    // With neither detail nor usable reason, the sentence must end without a dangling colon.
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
    EPrinter error(EPrinter::TKind(kind), printer);
    error.Status = status;
    error.Detail = detail;
    error.Reasons = reasons;
    QCOMPARE(PrintMessages::Failure(error), expected);
    // The exception must carry the same sentence as Failure(). what() returns bytes, read here as
    // UTF-8 because the text holds accents and French quotation marks.
    QCOMPARE(QString::fromUtf8(EPrintFailure(error).what()), expected);
}

void TestPrintMessages::notice_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QString>("expected");
    // A printed sheet calls for no notice, so the text is empty.
    QTest::newRow("printed") << int(TQuickRep::prPrinted) << QString() << QStringList() << QString();
    QTest::newRow("stopped, a reason typed")
        << int(TQuickRep::prHeld) << QStringLiteral("Hors service") << QStringList{"paused"}
        << QStringLiteral("La fiche attend sur l'imprimante « sheet », arrêtée : Hors service.");
    // The default "Paused" is dropped and "none" adds nothing, so "arrêtée" is followed directly
    // by the full stop.
    QTest::newRow("stopped, no reason") << int(TQuickRep::prHeld) << QStringLiteral("Paused") << QStringList{"none"}
                                        << QStringLiteral("La fiche attend sur l'imprimante « sheet », arrêtée.");
    // A waiting job is not called "arrêtée"; the cause follows the printer's name directly.
    QTest::newRow("waiting on a printer out of paper")
        << int(TQuickRep::prWaiting) << QString() << QStringList{"media-empty-error"}
        << QStringLiteral("La fiche attend sur l'imprimante « sheet » : plus de papier.");
}

void TestPrintMessages::notice()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QStringList, reasons);
    QFETCH(QString, expected);
    TQuickRep::TPrintOutcome outcome;
    outcome.Result = TQuickRep::TPrintResult(result);
    // The name is fixed because the expected sentences in the table all quote "sheet".
    outcome.Printer = QStringLiteral("sheet");
    outcome.StateMessage = message;
    outcome.Reasons = reasons;
    QCOMPARE(PrintMessages::Notice(outcome), expected);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestPrintMessages)
#include "tst_printmessages.moc"
