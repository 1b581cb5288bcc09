// SPDX-License-Identifier: GPL-3.0-or-later
// Printing under strain, through the private spooler of cups.sh: a surname
// far wider than its box, fifty prints in a row, and the spooler stopping
// between two prints and coming back. The real window and sheet are
// created as the program creates them; "Imprimer" is clicked.
#include <QtTest>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"
#include "PrintedJob.h"
#include "ProgramFixture.h"

namespace {

const QString JobTitle = QStringLiteral(" Aperçu avant impression");
constexpr double Margin = 10.0; // mm, the band's corner on the paper

// The process id of the cupsd that cups.sh started: the one whose
// configuration lies beside the socket it listens on.
qint64 spoolerPid(const QString &configuration)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (!arguments.isEmpty() && arguments.first().endsWith("cupsd")
            && arguments.contains(configuration.toLocal8Bit()))
            return pid;
    }
    return -1;
}

// Gone, or a zombie its parent has not reaped yet.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

bool spoolerAnswers()
{
    return run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QLatin1String("is running"));
}

} // namespace

class TestPrintFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void longSurnamePrinted_data();
    void longSurnamePrinted();
    void fiftyPrintsInARow();
    void spoolerStoppedBetweenTwoPrints();

private:
    void clickImprimer();
    QStringList waitForJobs(int count, int timeoutMs = 20000);

    QString capture_;
    QString root_; // the spooler's folder
    QProcess restarted_;
    QStringList errors_;
    QStringList questions_;
    int captured_ = 0;
};

void TestPrintFaults::initTestCase()
{
    if (qEnvironmentVariableIsSet("QUOBELIN_CUPS_ABSENT"))
        QSKIP("cupsd is not installed");
    capture_ = qEnvironmentVariable("QUOBELIN_CUPS_CAPTURE");
    root_ = QFileInfo(qEnvironmentVariable("CUPS_SERVER")).absolutePath();
    QVERIFY2(!capture_.isEmpty() && qEnvironmentVariableIsSet("CUPS_SERVER"),
             "run through tests/e2e/cups.sh, which starts the private spooler");

    static const int AlwaysYes = mrYes;
    QVERIFY(StartProgram(errors_, questions_, AlwaysYes));
}

void TestPrintFaults::cleanupTestCase()
{
    if (restarted_.state() != QProcess::NotRunning) {
        restarted_.terminate();
        restarted_.waitForFinished(5000);
    }
    if (Form1)
        Application->DestroyObjects();
}

void TestPrintFaults::init()
{
    errors_.clear();
    questions_.clear();
    Form1->EditNOM->SetText(QStringLiteral("VELMONDE"));
}

void TestPrintFaults::clickImprimer()
{
    QTest::mouseClick(Form1->Image11, Qt::LeftButton, {}, Form1->Image11->rect().center());
}

// The PDFs of the next `count` jobs the backend stores, in job order.
QStringList TestPrintFaults::waitForJobs(int count, int timeoutMs)
{
    QDir dir(capture_);
    QStringList titles;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        titles = dir.entryList({QStringLiteral("*.title")}, QDir::Files);
        if (titles.size() >= captured_ + count || deadline.hasExpired())
            break;
        QTest::qWait(100);
    }
    std::sort(titles.begin(), titles.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('.'), 0, 0).toInt() < b.section(QLatin1Char('.'), 0, 0).toInt();
    });
    QStringList pdfs;
    for (int i = captured_; i < titles.size(); ++i) {
        const QString id = titles[i].section(QLatin1Char('.'), 0, 0);
        QFile title(dir.filePath(id + QStringLiteral(".title")));
        if (title.open(QIODevice::ReadOnly) && QString::fromUtf8(title.readAll()) == JobTitle)
            pdfs << dir.filePath(id + QStringLiteral(".pdf"));
        else
            pdfs << QString(); // a job that is not the sheet
    }
    captured_ = int(titles.size());
    return pdfs;
}

// Two hundred characters in the surname field: the field keeps them all,
// the sheet gets them all, and the page carries what fits in the box.
void TestPrintFaults::longSurnamePrinted_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<bool>("words"); // several words, or one word
    QString words;
    while (words.size() < 200)
        words += QStringLiteral("DUPRÉ LEFÈVRE DE LA ");
    words.truncate(200);
    QTest::newRow("words") << words << true;
    QTest::newRow("one word") << QString(200, QLatin1Char('W')) << false;
}

void TestPrintFaults::longSurnamePrinted()
{
    QFETCH(QString, surname);
    QFETCH(bool, words);
    Form1->EditNOM->SetText(surname.toLower());
    clickImprimer();
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(Form1->EditNOM->Text(), surname);
    QCOMPARE(QuickReportImage->QRLabel2->Caption(), surname);

    const QStringList jobs = waitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    QVERIFY(!jobs.first().isEmpty());
    QCOMPARE(pageCount(jobs.first()), 1);

    // Printed on the surname's row: the caption, then the start of the
    // surname, inside its box.
    const QRectF box = QuickReportImage->QRLabel2->Bounds.translated(Margin, Margin);
    QStringList printed;
    for (const Word &w : wordsOf(jobs.first())) {
        if (w.box.center().y() < box.top() || w.box.center().y() > box.bottom())
            continue;
        if (w.text == QLatin1String("Nom"))
            continue;
        printed << w.text;
        QVERIFY2(w.box.left() >= box.left() - 0.5 && w.box.right() <= box.right() + 0.5,
                 qPrintable(QStringLiteral("%1 from %2 to %3 mm").arg(w.text).arg(w.box.left()).arg(w.box.right())));
    }
    QVERIFY(!printed.isEmpty());
    const QString shown = printed.join(QLatin1Char(' '));
    QVERIFY2(!shown.isEmpty() && surname.startsWith(shown), qPrintable(shown));
    QVERIFY2(shown.size() < surname.size() / 2, qPrintable(shown));
    // Words print whole; a single word too wide is cut inside it.
    QCOMPARE(surname.at(shown.size()) == QLatin1Char(' '), words);
}

// Fifty clicks give fifty one-page jobs, nothing lost and nothing doubled.
void TestPrintFaults::fiftyPrintsInARow()
{
    for (int i = 0; i < 50; ++i) {
        Form1->EditNOM->SetText(QStringLiteral("FICHE%1").arg(i, 2, 10, QLatin1Char('0')));
        clickImprimer();
    }
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QCOMPARE(questions_.size(), 50);
    const QStringList jobs = waitForJobs(50, 90000);
    QCOMPARE(jobs.size(), 50);
    for (int i = 0; i < 50; ++i) {
        QVERIFY2(!jobs[i].isEmpty(), qPrintable(QStringLiteral("job %1 is not the sheet").arg(i)));
        QCOMPARE(pageCount(jobs[i]), 1);
        // Each job carries the surname of its own click.
        const QString expected = QStringLiteral("FICHE%1").arg(i, 2, 10, QLatin1Char('0'));
        bool found = false;
        for (const Word &w : wordsOf(jobs[i]))
            found = found || w.text == expected;
        QVERIFY2(found, qPrintable(expected));
    }
    QTest::qWait(300);
    QCOMPARE(waitForJobs(0, 0).size(), 0);
}

// A print with the spooler gone shows one error and keeps every field; once
// the spooler is back, the next print goes through.
void TestPrintFaults::spoolerStoppedBetweenTwoPrints()
{
    const QString configuration = root_ + QStringLiteral("/etc/cupsd.conf");
    clickImprimer();
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QCOMPARE(waitForJobs(1).size(), 1);

    const qint64 pid = spoolerPid(configuration);
    QVERIFY2(pid > 0, "the private cupsd was not found");
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(processEnded(pid), 10000);
    QVERIFY(!spoolerAnswers());

    Form1->EditNOM->SetText(QStringLiteral("PENDANTARRET"));
    clickImprimer();
    QCOMPARE(questions_.size(), 2);
    QCOMPARE(errors_.size(), 1);
    qInfo("error display: %s", qPrintable(errors_.first()));
    QVERIFY(!errors_.first().isEmpty());
    QVERIFY(!QuickReportImage->Printing());
    QCOMPARE(Form1->EditNOM->Text(), QStringLiteral("PENDANTARRET"));
    QCOMPARE(Form1->Edit12->Text(), QStringLiteral("17,2"));
    QVERIFY(Form1->isVisible());

    // The same spooler again, on the same folder; it stops with this test.
    restarted_.setProgram(QStringLiteral("cupsd"));
    restarted_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), configuration, QStringLiteral("-s"),
                             root_ + QStringLiteral("/etc/cups-files.conf")});
    restarted_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    restarted_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    restarted_.start();
    QVERIFY(restarted_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(spoolerAnswers(), 10000);

    errors_.clear();
    clickImprimer();
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    const QStringList jobs = waitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    QVERIFY(!jobs.first().isEmpty());
    bool found = false;
    for (const Word &w : wordsOf(jobs.first()))
        found = found || w.text == QLatin1String("PENDANTARRET");
    QVERIFY(found);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestPrintFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_print_faults.moc"
