// SPDX-License-Identifier: GPL-3.0-or-later
// The spooler as a plain blocking object, with no application object at
// all, on the private spooler of cups.sh: a job handed over and followed
// comes back printed, held on a stopped queue, or refused by a queue that
// takes no jobs, each told by facts (the printer, the status, the printer's
// words); and the printer is the user's, as lp finds it.
#include <QtTest>

#include <cstdlib>

#include "Spooler.h"

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAll());
}

int capturedJobs()
{
    return int(QDir(qEnvironmentVariable("QUOBELIN_CUPS_CAPTURE")).entryList({QStringLiteral("*.title")}).size());
}

TSpoolerJob smallJob()
{
    TSpoolerJob job;
    job.Title = QStringLiteral("spooler");
    job.Media = "iso_a4_210x297mm";
    job.MediaSource = "auto";
    job.Document = "%PDF-1.4\n%%EOF\n";
    return job;
}

QString lpoptionsPath()
{
    return QDir::homePath() + QStringLiteral("/.cups/lpoptions");
}

} // namespace

class TestSpooler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outcomes_data();
    void outcomes();
    void usersPrinter_data();
    void usersPrinter();
};

void TestSpooler::initTestCase()
{
    if (qEnvironmentVariableIsSet("QUOBELIN_CUPS_ABSENT"))
        QSKIP("cupsd is not installed");
    QVERIFY2(qEnvironmentVariableIsSet("QUOBELIN_CUPS_CAPTURE"), "run through tests/e2e/cups.sh");
    QVERIFY(!QCoreApplication::instance());
}

void TestSpooler::outcomes_data()
{
    QTest::addColumn<QString>("admin"); // what is done to the queue first
    QTest::addColumn<int>("kind");      // TJobReport::TKind at the end, or -1 for EPrinter
    QTest::addColumn<int>("status");    // the refusal's status
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("captured");
    QTest::newRow("printed") << QString() << int(TJobReport::Completed) << 0 << QString() << 1;
    QTest::newRow("held on a stopped queue") << QStringLiteral("cupsdisable") << int(TJobReport::Held) << 0
                                             << QStringLiteral("Hors service") << 0;
    QTest::newRow("refused by a queue that takes no jobs")
        << QStringLiteral("cupsreject") << -1 << 0x0506 << QString() << 0;
}

void TestSpooler::outcomes()
{
    QFETCH(QString, admin);
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, captured);
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    if (!admin.isEmpty())
        run(admin, {QStringLiteral("-r"), QStringLiteral("Hors service"), queue});
    const int before = capturedJobs();
    TSpooler spooler;
    int got = -1;
    QList<TJobReport> reports;
    try {
        const THandOver handed = spooler.Hand(smallJob());
        QVERIFY(!handed.NoPrinter);
        QCOMPARE(handed.Printer, queue);
        QVERIFY(handed.JobId > 0);
        spooler.Follow(handed, [&](const TJobReport &report) { reports << report; });
        QVERIFY(!reports.isEmpty());
        got = int(reports.last().Kind);
    } catch (const EPrinter &error) {
        QCOMPARE(int(error.Kind), int(EPrinter::Refused));
        QCOMPARE(error.Status, status);
        QCOMPARE(error.Printer, queue);
    }
    if (admin == QLatin1String("cupsdisable"))
        run(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
    if (!admin.isEmpty())
        run(admin == QLatin1String("cupsdisable") ? QStringLiteral("cupsenable") : QStringLiteral("cupsaccept"),
            {queue});
    QCOMPARE(got, kind);
    if (got >= 0) {
        QCOMPARE(reports.last().Printer, queue);
        QCOMPARE(reports.last().Message, message);
    }
    // A completed job has been stored by the backend.
    QCOMPARE(capturedJobs() - before, captured);
}

// The user's printer, by lp's rules: LPDEST, then PRINTER, then the user's
// lpoptions, then the spooler's default; a default that names no queue is
// told, and so is a choice left to the program among several queues.
void TestSpooler::usersPrinter_data()
{
    QTest::addColumn<QByteArray>("lpdest");
    QTest::addColumn<QByteArray>("printer");
    QTest::addColumn<QByteArray>("lpoptions"); // the user's file
    QTest::addColumn<bool>("serverDefault");   // the spooler has "sheet" as its default
    QTest::addColumn<QString>("queue");        // where the sheet goes, empty for an error
    QTest::addColumn<int>("error");            // EPrinter::TKind, or -1
    QTest::addColumn<QString>("named");        // the printer the error names

    const QString sheet = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    const QString other = QStringLiteral("autre");
    QTest::newRow("the spooler's default") << QByteArray() << QByteArray() << QByteArray() << true << sheet << -1
                                           << QString();
    QTest::newRow("the user's lpoptions default")
        << QByteArray() << QByteArray() << QByteArray("Default autre\n") << true << other << -1 << QString();
    QTest::newRow("an instance of the user's")
        << QByteArray() << QByteArray() << QByteArray("Dest autre/brouillon print-quality=3\nDefault autre/brouillon\n")
        << true << other << -1 << QString();
    QTest::newRow("PRINTER over lpoptions") << QByteArray() << QByteArray("autre") << QByteArray("Default sheet\n")
                                            << true << other << -1 << QString();
    QTest::newRow("PRINTER=lp is no choice") << QByteArray() << QByteArray("lp") << QByteArray() << true << sheet
                                             << -1 << QString();
    QTest::newRow("LPDEST over PRINTER") << QByteArray("autre") << QByteArray("sheet") << QByteArray() << true
                                         << other << -1 << QString();
    QTest::newRow("a default deleted since")
        << QByteArray() << QByteArray() << QByteArray("Default partie\n") << true << QString()
        << int(EPrinter::DefaultGone) << QStringLiteral("partie");
    QTest::newRow("PRINTER names no queue") << QByteArray() << QByteArray("partie") << QByteArray() << true
                                            << QString() << int(EPrinter::DefaultGone) << QStringLiteral("partie");
    QTest::newRow("two queues, no default") << QByteArray() << QByteArray() << QByteArray() << false << QString()
                                            << int(EPrinter::NoDefault) << QString();
}

void TestSpooler::usersPrinter()
{
    QFETCH(QByteArray, lpdest);
    QFETCH(QByteArray, printer);
    QFETCH(QByteArray, lpoptions);
    QFETCH(bool, serverDefault);
    QFETCH(QString, queue);
    QFETCH(int, error);
    QFETCH(QString, named);
    const QString sheet = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("autre"), QStringLiteral("-E"),
                                    QStringLiteral("-v"), qEnvironmentVariable("QUOBELIN_CUPS_URI")});
    if (serverDefault) {
        run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), sheet});
    } else {
        // Deleted and added again: the spooler has no default any more.
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), sheet});
        run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), sheet, QStringLiteral("-E"), QStringLiteral("-v"),
                                        qEnvironmentVariable("QUOBELIN_CUPS_URI")});
    }
    QDir().mkpath(QFileInfo(lpoptionsPath()).absolutePath());
    QFile options(lpoptionsPath());
    QVERIFY(options.open(QIODevice::WriteOnly | QIODevice::Truncate));
    options.write(lpoptions);
    options.close();
    const auto setOrUnset = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    setOrUnset("LPDEST", lpdest);
    setOrUnset("PRINTER", printer);
    struct Restore {
        QString sheet;
        ~Restore()
        {
            qunsetenv("LPDEST");
            qunsetenv("PRINTER");
            QFile::remove(lpoptionsPath());
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("autre")});
            run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), sheet});
        }
    } restore{sheet};

    TSpooler spooler;
    QString went;
    int failed = -1;
    QString failedOn;
    try {
        const THandOver handed = spooler.Hand(smallJob());
        went = handed.Printer;
        spooler.Follow(handed, [](const TJobReport &) {});
    } catch (const EPrinter &e) {
        failed = int(e.Kind);
        failedOn = e.Printer;
    }
    QCOMPARE(went, queue);
    QCOMPARE(failed, error);
    QCOMPARE(failedOn, named);
    // What lp itself does with the same settings: the same queue, or an
    // error of its own.
    QProcess lp;
    lp.setProcessChannelMode(QProcess::MergedChannels);
    QTemporaryFile page;
    QVERIFY(page.open());
    page.write("page\n");
    page.close();
    lp.start(QStringLiteral("lp"), {QStringLiteral("-H"), QStringLiteral("hold"), page.fileName()});
    QVERIFY(lp.waitForFinished(30000));
    const QString said = QString::fromUtf8(lp.readAll());
    if (queue.isEmpty())
        QVERIFY2(lp.exitCode() != 0, qPrintable(said));
    else
        QVERIFY2(said.startsWith(QStringLiteral("request id is %1-").arg(queue)), qPrintable(said));
    run(QStringLiteral("cancel"), {QStringLiteral("-a")});
}

// No QCoreApplication: the spooler needs none.
int main(int argc, char **argv)
{
    TestSpooler test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_spooler.moc"
