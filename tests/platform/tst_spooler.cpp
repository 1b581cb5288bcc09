// SPDX-License-Identifier: GPL-3.0-or-later
// The spooler as a plain blocking object, with no application object at
// all: a job handed to the private spooler of cups.sh comes back printed,
// held on a stopped queue, or refused by a queue that takes no jobs, each
// told by facts (the printer, the status, the printer's words).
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

} // namespace

class TestSpooler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outcomes_data();
    void outcomes();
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
    QTest::addColumn<int>("kind");      // TSpoolerOutcome::TKind, or -1 for EPrinter
    QTest::addColumn<int>("status");    // the refusal's status
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("captured");
    QTest::newRow("printed") << QString() << int(TSpoolerOutcome::Printed) << 0 << QString() << 1;
    QTest::newRow("held on a stopped queue") << QStringLiteral("cupsdisable") << int(TSpoolerOutcome::Held) << 0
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
    TSpoolerJob job;
    job.Title = QStringLiteral("spooler");
    job.Media = "iso_a4_210x297mm";
    job.MediaSource = "auto";
    job.Document = "%PDF-1.4\n%%EOF\n";
    int got = -1;
    TSpoolerOutcome outcome;
    try {
        outcome = spooler.Submit(job);
        got = int(outcome.Kind);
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
        QCOMPARE(outcome.Printer, queue);
        QCOMPARE(outcome.StateMessage, message);
    }
    // The backend stores the job a moment after the spooler took it.
    for (int i = 0; i < 100 && capturedJobs() - before < captured; ++i)
        QThread::msleep(100);
    QCOMPARE(capturedJobs() - before, captured);
}

// No QCoreApplication: the spooler needs none.
int main(int argc, char **argv)
{
    TestSpooler test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_spooler.moc"
