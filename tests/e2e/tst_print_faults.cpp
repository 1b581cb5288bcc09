// SPDX-License-Identifier: GPL-3.0-or-later
// Printing under strain, through the private spooler of cups.sh: a surname
// far wider than its box, fifty prints in a row, the spooler stopping
// between two prints and coming back, a table of the faults a real
// spooler and printer have (frozen, dying while it takes the document, a
// stopped or paused queue, a device that fails, a full spool folder) and of
// sheets whose results no longer match their skinfolds, and a table of
// answers whose body the spooler sends late after their header. The real
// window and sheet are created as the program creates them; "Imprimer" is
// clicked.
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>

#include <deque>

#include <cups/cups.h>

#include <csignal>
#include <sys/prctl.h>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"
#include "PrintedJob.h"
#include "ProgramFixture.h"
#include "TryWait.h"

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

// Stands between the program and the spooler on a socket of its own and
// passes everything through, but on cue breaks the connection that carries
// a document (the one whose request is sent in chunks), or holds back the
// body of an answer for a while after its header: of every answer, or of
// the answers to one operation.
class SpoolerProxy : public QObject {
public:
    enum Fault {
        DropWhileSending, // the connection ends after the document's first bytes
        KillAtFinish,     // the spooler is killed as the document's end arrives
        HoldBody,         // an answer's body comes HoldMs after its header
    };
    int HoldMs = 0;
    int HeldOperation = 0; // 0: every answer

    SpoolerProxy(const QString &upstream, const QString &path, Fault fault, std::function<void()> kill)
        : upstream_(upstream), fault_(fault), kill_(std::move(kill))
    {
        QLocalServer::removeServer(path);
        listening_ = server_.listen(path);
        connect(&server_, &QLocalServer::newConnection, this, &SpoolerProxy::accept);
    }

    bool Listening() const { return listening_; }
    bool Triggered() const { return triggered_; }

private:
    struct Pipe {
        QLocalSocket *client = nullptr;
        QLocalSocket *spooler = nullptr;
        bool document = false; // the chunked request has begun
        QByteArray seen;       // the client's bytes until then, the tail after
        qsizetype body = 0;    // document bytes passed on
        // HoldBody: the operations of the requests not yet answered, the
        // client's bytes not yet read for them, and the spooler's answers.
        std::deque<int> operations;
        QByteArray requests;
        QByteArray answers;
        qsizetype answerLeft = -1; // body bytes of the current answer; -1: in a header
        bool chunked = false;
        QElapsedTimer held;        // since the current answer's header went
        bool holding = false;
    };

    void accept()
    {
        while (QLocalSocket *client = server_.nextPendingConnection()) {
            auto *spooler = new QLocalSocket(client);
            spooler->connectToServer(upstream_);
            if (dead_ || !spooler->waitForConnected(2000)) {
                client->abort();
                client->deleteLater();
                continue;
            }
            auto pipe = std::make_shared<Pipe>();
            pipe->client = client;
            pipe->spooler = spooler;
            connect(client, &QLocalSocket::readyRead, this, [this, pipe] { fromClient(*pipe); });
            if (fault_ == HoldBody)
                connect(spooler, &QLocalSocket::readyRead, client, [this, pipe] {
                    pipe->answers += pipe->spooler->readAll();
                    answer(pipe);
                });
            else
                connect(spooler, &QLocalSocket::readyRead, client,
                        [pipe] { pipe->client->write(pipe->spooler->readAll()); });
            connect(client, &QLocalSocket::disconnected, spooler, [pipe] { pipe->spooler->disconnectFromServer(); });
            connect(spooler, &QLocalSocket::disconnected, client, [pipe] {
                if (pipe->answers.isEmpty())
                    pipe->client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    }

    // The operation of each request, read from its first IPP bytes.
    void request(Pipe &pipe, const QByteArray &data)
    {
        pipe.requests += data;
        for (;;) {
            const qsizetype post = pipe.requests.indexOf("POST ");
            const qsizetype end = post < 0 ? -1 : pipe.requests.indexOf("\r\n\r\n", post);
            if (end < 0)
                break;
            qsizetype body = end + 4;
            if (pipe.requests.mid(post, end - post).contains("Transfer-Encoding: chunked")) {
                const qsizetype line = pipe.requests.indexOf("\r\n", body);
                if (line < 0)
                    break;
                body = line + 2;
            }
            if (pipe.requests.size() < body + 4)
                break;
            const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(pipe.requests.at(i))); };
            pipe.operations.push_back(byte(body + 2) << 8 | byte(body + 3));
            pipe.requests = pipe.requests.mid(body + 4);
        }
        if (pipe.requests.size() > 4096 && !pipe.requests.contains("POST "))
            pipe.requests = pipe.requests.right(8);
    }

    // Passes the spooler's answers on, each body held back when its
    // operation is the one held.
    void answer(const std::shared_ptr<Pipe> &pipe)
    {
        Pipe &p = *pipe;
        while (!p.answers.isEmpty()) {
            if (p.answerLeft < 0) {
                const qsizetype end = p.answers.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray header = p.answers.left(end + 4);
                p.answers.remove(0, end + 4);
                p.client->write(header);
                if (header.startsWith("HTTP/1.1 1"))
                    continue; // "100 Continue": the final answer comes after
                const int operation = p.operations.empty() ? 0 : p.operations.front();
                if (!p.operations.empty())
                    p.operations.pop_front();
                static const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"),
                                                       QRegularExpression::CaseInsensitiveOption);
                const auto m = length.match(QString::fromLatin1(header));
                p.chunked = header.contains("chunked");
                p.answerLeft = m.hasMatch() ? m.captured(1).toLongLong() : (p.chunked ? 1 : 0);
                p.holding = HeldOperation == 0 || HeldOperation == operation;
                if (p.holding && p.answerLeft > 0) {
                    triggered_ = true;
                    p.held.start();
                }
                if (p.answerLeft == 0)
                    p.answerLeft = -1;
                continue;
            }
            if (p.holding && p.held.isValid() && p.held.elapsed() < HoldMs) {
                QTimer::singleShot(int(HoldMs - p.held.elapsed()) + 1, p.client, [this, pipe] { answer(pipe); });
                return;
            }
            if (p.chunked) {
                const qsizetype end = p.answers.indexOf("0\r\n\r\n");
                const qsizetype take = end < 0 ? p.answers.size() : end + 5;
                p.client->write(p.answers.left(take));
                p.answers.remove(0, take);
                if (end >= 0)
                    p.answerLeft = -1;
            } else {
                const qsizetype take = std::min(p.answerLeft, p.answers.size());
                p.client->write(p.answers.left(take));
                p.answers.remove(0, take);
                p.answerLeft -= take;
                if (p.answerLeft == 0)
                    p.answerLeft = -1;
            }
            if (p.answerLeft < 0)
                p.held.invalidate();
        }
        if (p.spooler->state() != QLocalSocket::ConnectedState)
            p.client->disconnectFromServer();
    }

    void fromClient(Pipe &pipe)
    {
        QByteArray data = pipe.client->readAll();
        if (!pipe.spooler->isOpen())
            return;
        if (fault_ == HoldBody) {
            request(pipe, data);
            pipe.spooler->write(data);
            return;
        }
        if (triggered_) {
            pipe.spooler->write(data); // the connections after the fault
            return;
        }
        if (!pipe.document) {
            pipe.seen += data;
            const qsizetype chunked = pipe.seen.indexOf("Transfer-Encoding: chunked");
            const qsizetype headersEnd = chunked < 0 ? -1 : pipe.seen.indexOf("\r\n\r\n", chunked);
            if (headersEnd < 0) {
                if (chunked < 0)
                    pipe.seen = pipe.seen.right(64); // a request of another kind goes through
                pipe.spooler->write(data);
                return;
            }
            pipe.document = true;
            pipe.body = pipe.seen.size() - (headersEnd + 4) ;
            pipe.seen.clear();
        } else {
            pipe.body += data.size();
        }
        if (fault_ == DropWhileSending && pipe.body > 1024) {
            pipe.spooler->write(data.left(data.size() - (pipe.body - 1024)));
            pipe.spooler->flush();
            breakPipe(pipe);
            return;
        }
        if (fault_ == KillAtFinish) {
            pipe.seen = (pipe.seen + data).right(7);
            if (pipe.seen.endsWith("\r\n0\r\n\r\n")) {
                // All but the closing chunk reaches the spooler, which dies.
                pipe.spooler->write(data.left(data.size() - 5));
                pipe.spooler->flush();
                dead_ = true;
                kill_();
                breakPipe(pipe);
                return;
            }
        }
        pipe.spooler->write(data);
    }

    void breakPipe(Pipe &pipe)
    {
        triggered_ = true;
        pipe.spooler->abort();
        pipe.client->abort();
    }

    QLocalServer server_;
    QString upstream_;
    Fault fault_;
    std::function<void()> kill_;
    bool listening_ = false;
    bool triggered_ = false;
    bool dead_ = false; // the spooler was killed: no connection goes through
};

// What a print turned into, seen from the user's side.
enum class Fault {
    FrozenSpooler,
    DroppedWhileSending,
    KilledAtFinish,
    StoppedQueue,
    PausedWithoutReason,
    DeviceFailsAbortJob,   // the backend fails; the error policy aborts the job
    DeviceFailsStopPrinter, // the backend fails; the error policy stops the printer
    SpoolFull,
    SkinfoldEdited,
    SexChanged,
    FailedComputation,
};

} // namespace

Q_DECLARE_METATYPE(Fault)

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
    void faults_data();
    void faults();
    void slowAnswers_data();
    void slowAnswers();

private:
    void clickImprimer();
    QStringList waitForJobs(int count, int timeoutMs = 20000);
    void startSpoolerAgain();
    void runAdmin(const QString &program, const QStringList &arguments);
    void failingQueue(const QString &name, const QString &policy);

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
    // The queue is always there: an offer of a PDF file would be a fault.
    PromptForFileNameHook = [this](const QString &, const QString &) {
        errors_ << QStringLiteral("the program asked where to save a PDF file");
        return QString();
    };
}

void TestPrintFaults::cleanupTestCase()
{
    PromptForFileNameHook = nullptr;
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
    TRY_VERIFY_WITH_TIMEOUT(processEnded(pid), 10000);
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

    startSpoolerAgain();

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

// The same spooler again, on the same folder; it stops with this test.
void TestPrintFaults::startSpoolerAgain()
{
    if (restarted_.state() != QProcess::NotRunning)
        QVERIFY(restarted_.waitForFinished(10000));
    const QString configuration = root_ + QStringLiteral("/etc/cupsd.conf");
    restarted_.setProgram(QStringLiteral("cupsd"));
    restarted_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), configuration, QStringLiteral("-s"),
                             root_ + QStringLiteral("/etc/cups-files.conf")});
    restarted_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    restarted_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    restarted_.start();
    QVERIFY(restarted_.waitForStarted());
    TRY_VERIFY_WITH_TIMEOUT(spoolerAnswers(), 10000);
    // A spooler killed outright may not have written its queues down yet.
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    if (!run(QStringLiteral("lpstat"), {QStringLiteral("-v")}).contains(queue)) {
        runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                             qEnvironmentVariable("QUOBELIN_CUPS_URI")});
        runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
    }
}

void TestPrintFaults::runAdmin(const QString &program, const QStringList &arguments)
{
    int code = 0;
    const QString output = run(program, arguments, &code);
    QVERIFY2(code == 0, qPrintable(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + ": " + output));
}

// A default queue whose device fails as an unplugged printer does: its
// backend takes the document, says why it failed and exits with an error.
void TestPrintFaults::failingQueue(const QString &name, const QString &policy)
{
    const QString backend = root_ + QStringLiteral("/bin/backend/failing");
    QFile script(backend);
    if (!script.exists()) {
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "if [ $# -eq 0 ]; then echo 'direct failing \"Unknown\" \"failing device\"'; exit 0; fi\n"
                     "cat >/dev/null\n"
                     "echo 'ERROR: Imprimante injoignable' >&2\n"
                     "exit 1\n");
        script.close();
        // Owned by root and private, as cupsd wants its backends.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                         QStringLiteral("failing:/"), QStringLiteral("-o"),
                                         QStringLiteral("printer-error-policy=") + policy});
    runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

// Each fault ends in what the user can see: an error, a notice, or a sheet
// whose results are those of its skinfolds; and in what reached the
// spooler: the jobs the backend stores.
void TestPrintFaults::faults_data()
{
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    const QString printerFailure = QStringLiteral("Impossible d'imprimer sur l'imprimante « %1 » : %2.");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("error");  // the error display, empty for none
    QTest::addColumn<QString>("notice"); // the box after the print question
    QTest::addColumn<int>("jobs");       // sheets that reach the printer

    QTest::newRow("frozen spooler")
        << Fault::FrozenSpooler << printerFailure.arg(queue, QStringLiteral("le service d'impression ne répond pas"))
        << QString() << 0;
    QTest::newRow("connection lost while the document is sent")
        << Fault::DroppedWhileSending
        << printerFailure.arg(queue, QStringLiteral("la liaison avec le service d'impression a été perdue"))
        << QString() << 0;
    QTest::newRow("spooler killed as the document ends")
        << Fault::KilledAtFinish
        << printerFailure.arg(queue, QStringLiteral("la liaison avec le service d'impression a été perdue"))
        << QString() << 0;
    QTest::newRow("stopped queue")
        << Fault::StoppedQueue << QString()
        << QStringLiteral("La fiche attend sur l'imprimante « %1 », arrêtée : Hors service.").arg(queue) << 1;
    QTest::newRow("queue paused without a reason")
        << Fault::PausedWithoutReason << QString()
        << QStringLiteral("La fiche attend sur l'imprimante « %1 », arrêtée : mise en pause.").arg(queue) << 1;
    QTest::newRow("device fails, abort-job")
        << Fault::DeviceFailsAbortJob
        << printerFailure.arg(QStringLiteral("abandon"),
                              QStringLiteral("l'imprimante a refusé la fiche : Imprimante injoignable"))
        << QString() << 0;
    QTest::newRow("device fails, stop-printer")
        << Fault::DeviceFailsStopPrinter << QString()
        << QStringLiteral("La fiche attend sur l'imprimante « arret », arrêtée : Imprimante injoignable.") << 0;
    QTest::newRow("spool folder full")
        << Fault::SpoolFull
        << printerFailure.arg(queue, QStringLiteral("le service d'impression n'a pas la place de recevoir la fiche"))
        << QString() << 0;
    QTest::newRow("skinfold edited without Calculer") << Fault::SkinfoldEdited << QString() << QString() << 1;
    QTest::newRow("sex changed without Calculer") << Fault::SexChanged << QString() << QString() << 1;
    QTest::newRow("after a failed computation")
        << Fault::FailedComputation << QStringLiteral("'' n'est pas une valeur entière correcte.") << QString() << 0;
}

void TestPrintFaults::faults()
{
    QFETCH(Fault, fault);
    QFETCH(QString, error);
    QFETCH(QString, notice);
    QFETCH(int, jobs);
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    const QString configuration = root_ + QStringLiteral("/etc/cupsd.conf");
    const QByteArray server = cupsServer();
    const qint64 pid = spoolerPid(configuration);
    QVERIFY2(pid > 0, "the private cupsd was not found");
    // The spooler has answered in this run before the fault: it knows the
    // printer to name.
    clickImprimer();
    QCOMPARE(waitForJobs(1).size(), 1);
    questions_.clear();
    Form1->EditNOM->SetText(QStringLiteral("PANNE"));
    // Whatever the row leaves, the spooler runs again and is asked directly.
    struct Restore {
        qint64 pid;
        QByteArray server;
        QString spool, queue;
        ~Restore()
        {
            ::kill(pid_t(pid), SIGCONT);
            UseSpooler(server);
            // A row that failed half-way leaves the spooler as it found it.
            QFile mounts(QStringLiteral("/proc/mounts"));
            if (mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(" " + spool.toLocal8Bit() + " "))
                run(QStringLiteral("umount"), {spool});
            run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
        }
    } restore{pid, server, root_ + QStringLiteral("/spool"), queue};

    std::unique_ptr<SpoolerProxy> proxy;
    const auto throughProxy = [&](SpoolerProxy::Fault kind) {
        const QString path = QFileInfo(QString::fromLocal8Bit(server)).absolutePath() + QStringLiteral("/proxy.sock");
        proxy = std::make_unique<SpoolerProxy>(QString::fromLocal8Bit(server), path, kind, [pid] {
            // Gone before the proxy says anything more to the program; no
            // event is handled meanwhile, the proxy is in the middle of one.
            ::kill(pid_t(pid), SIGKILL);
            for (int i = 0; i < 1000 && !processEnded(pid); ++i)
                QThread::msleep(10);
        });
        QVERIFY(proxy->Listening());
        UseSpooler(QFile::encodeName(path));
    };

    // While the spooler takes its time: how long the event loop went
    // without a turn, whether the window repainted and the pointer was busy,
    // and a second click on "Imprimer".
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    int paints = 0;
    bool busyPointer = false;
    bool clickedAgain = false;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, this, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
        busyPointer = busyPointer || (QApplication::overrideCursor()
                                      && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
        if (!clickedAgain && clock.elapsed() > 500) {
            clickedAgain = true;
            clickImprimer();
        }
        Form1->update();
    });
    struct PaintCounter : QObject {
        int &count;
        explicit PaintCounter(int &c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
    } counter(paints);

    switch (fault) {
    case Fault::FrozenSpooler:
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        Form1->installEventFilter(&counter);
        ticker.start();
        break;
    case Fault::DroppedWhileSending:
        throughProxy(SpoolerProxy::DropWhileSending);
        break;
    case Fault::KilledAtFinish:
        throughProxy(SpoolerProxy::KillAtFinish);
        break;
    case Fault::StoppedQueue:
        runAdmin(QStringLiteral("cupsdisable"), {QStringLiteral("-r"), QStringLiteral("Hors service"), queue});
        break;
    case Fault::PausedWithoutReason:
        runAdmin(QStringLiteral("cupsdisable"), {queue});
        break;
    case Fault::DeviceFailsAbortJob:
        failingQueue(QStringLiteral("abandon"), QStringLiteral("abort-job"));
        break;
    case Fault::DeviceFailsStopPrinter:
        failingQueue(QStringLiteral("arret"), QStringLiteral("stop-printer"));
        break;
    case Fault::SpoolFull:
        // A file system of 8 kB over the spooler's request folder: the
        // document no longer fits.
        runAdmin(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                           QStringLiteral("size=8k"), QStringLiteral("tmpfs"),
                                           root_ + QStringLiteral("/spool")});
        break;
    case Fault::SkinfoldEdited:
        Form1->Edit2->SetText(QStringLiteral("30"));
        break;
    case Fault::SexChanged:
        Form1->ComboBox1->SetItemIndex(0);
        break;
    case Fault::FailedComputation:
        Form1->Edit2->SetText(QString());
        QTest::mouseClick(Form1->Image9, Qt::LeftButton, {}, Form1->Image9->rect().center());
        QCOMPARE(errors_, QStringList{error});
        errors_.clear();
        break;
    }

    clock.start();
    clickImprimer();
    const qint64 took = clock.elapsed();
    qInfo("the print took %lld ms", took);
    ticker.stop();
    Form1->removeEventFilter(&counter);
    UseSpooler(server);

    QCOMPARE(questions_.first(), QStringLiteral("Imprimer le contenu de la fiche en cours ?         "));
    QCOMPARE(questions_.mid(1), notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(errors_, error.isEmpty() ? QStringList() : QStringList{error});
    QVERIFY(!QuickReportImage->Printing());
    QVERIFY(!QApplication::overrideCursor());
    if (proxy)
        QVERIFY2(proxy->Triggered(), "the fault did not happen");

    switch (fault) {
    case Fault::FrozenSpooler: {
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        TRY_VERIFY_WITH_TIMEOUT(spoolerAnswers(), 10000);
        const int limit = QuickReportImage->Spooler.TimeLimitMs;
        qInfo("frozen spooler: error after %lld ms (limit %d ms); the event loop went at most %lld ms without "
              "a turn; %d paints",
              took, limit, longestGap, paints);
        QVERIFY2(took >= limit && took < limit + TSpooler::CancelLimitMs + 5000, qPrintable(QString::number(took)));
        QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
        QVERIFY(paints > 10);
        QVERIFY(busyPointer);
        QVERIFY(clickedAgain);
        break;
    }
    case Fault::KilledAtFinish: {
        startSpoolerAgain();
        // A spooler killed outright had not written down its last job
        // numbers: the next jobs may take them again, so what the backend
        // stored so far goes aside.
        QDir dir(capture_);
        const QString aside = QStringLiteral("before-restart-%1").arg(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(dir.mkdir(aside));
        for (const QString &file : dir.entryList(QDir::Files))
            QVERIFY(dir.rename(file, aside + QLatin1Char('/') + file));
        captured_ = 0;
        break;
    }
    case Fault::StoppedQueue:
    case Fault::PausedWithoutReason:
        // Held, not lost: it prints once the queue is started again.
        QCOMPARE(waitForJobs(0, 0).size(), 0);
        QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}).count(QLatin1Char('\n')), 1);
        runAdmin(QStringLiteral("cupsenable"), {queue});
        break;
    case Fault::DeviceFailsAbortJob:
    case Fault::DeviceFailsStopPrinter: {
        const QString failing = fault == Fault::DeviceFailsAbortJob ? QStringLiteral("abandon") : QStringLiteral("arret");
        // Aborted, or held on the stopped printer: the spooler says so too.
        const QString held = run(QStringLiteral("lpstat"), {QStringLiteral("-o"), failing});
        QCOMPARE(held.count(QLatin1Char('\n')), fault == Fault::DeviceFailsStopPrinter ? 1 : 0);
        runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
        runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), failing});
        break;
    }
    case Fault::SpoolFull:
        runAdmin(QStringLiteral("umount"), {root_ + QStringLiteral("/spool")});
        QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}), QString());
        break;
    case Fault::SkinfoldEdited:
    case Fault::SexChanged:
        break;
    case Fault::FailedComputation:
        QCOMPARE(Form1->Edit2->Text(), QString());
        break;
    case Fault::DroppedWhileSending:
        break;
    }

    const QStringList printed = waitForJobs(jobs);
    QCOMPARE(printed.size(), jobs);
    if (jobs == 1) {
        // The sheet carries what the window shows, and that is what
        // "Calculer" gives for these skinfolds.
        const QString total = Form1->Edit13->Text(), fat = Form1->Edit12->Text();
        QCOMPARE(QuickReportImage->QRLabel12->Caption(), total);
        QCOMPARE(QuickReportImage->QRLabel18->Caption(), fat);
        QCOMPARE(QuickReportImage->QRLabel7->Caption(), Form1->Edit2->Text());
        QCOMPARE(QuickReportImage->QRLabel6->Caption(), Form1->ComboBox1->Text());
        const QVector<Word> words = wordsOf(printed.first());
        const auto inBox = [&](const TQRPrintable *box) {
            QStringList inside;
            for (const Word &w : words)
                if (box->Bounds.translated(Margin, Margin).contains(w.box.center()))
                    inside << w.text;
            return inside.join(QLatin1Char(' '));
        };
        QCOMPARE(inBox(QuickReportImage->QRLabel12), total);
        QCOMPARE(inBox(QuickReportImage->QRLabel18), fat);
        QVERIFY2(inBox(QuickReportImage->QRChart1).startsWith(fat + QStringLiteral(" % MASSE GRASSE ")),
                 qPrintable(inBox(QuickReportImage->QRChart1)));
        QTest::mouseClick(Form1->Image9, Qt::LeftButton, {}, Form1->Image9->rect().center());
        QCOMPARE(Form1->Edit13->Text(), total);
        QCOMPARE(Form1->Edit12->Text(), fat);
        if (fault != Fault::StoppedQueue && fault != Fault::PausedWithoutReason)
            QVERIFY(fat != QStringLiteral("17,2"));
    }

    // The fields as at start-up; one more print reaches the printer alone:
    // nothing of the failed one turns up late.
    Form1->Edit2->SetText(QStringLiteral("6"));
    Form1->ComboBox1->SetItemIndex(1);
    QTest::mouseClick(Form1->Image9, Qt::LeftButton, {}, Form1->Image9->rect().center());
    Form1->EditNOM->SetText(QStringLiteral("CONTROLE"));
    errors_.clear();
    clickImprimer();
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    const QStringList control = waitForJobs(1);
    QCOMPARE(control.size(), 1);
    QVERIFY(!control.first().isEmpty());
    QStringList surnames;
    for (const Word &w : wordsOf(control.first()))
        if (QuickReportImage->QRLabel2->Bounds.translated(Margin, Margin).contains(w.box.center()))
            surnames << w.text;
    QCOMPARE(surnames, QStringList{QStringLiteral("CONTROLE")});
}

// The spooler's answers come slowly: each answer's body, or only that of
// one operation, held back after its header. A print that went is never
// called a failure and one that did not never silence; no job is left at
// the spooler for a print reported failed; the limit holds.
void TestPrintFaults::slowAnswers_data()
{
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    const QString noAnswer = QStringLiteral("Impossible d'imprimer sur l'imprimante « %1 » : "
                                            "le service d'impression ne répond pas.")
                                 .arg(queue);
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("operation"); // 0: every answer
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("jobs");
    const struct {
        const char *name;
        int operation;
    } operations[] = {{"every answer", 0},
                      {"Create-Job", IPP_OP_CREATE_JOB},
                      {"Send-Document", IPP_OP_SEND_DOCUMENT},
                      {"the job query", IPP_OP_GET_JOB_ATTRIBUTES}};
    for (const int hold : {150, 2000, 20000})
        for (const auto &operation : operations) {
            // Held past the limit, the answers that tell the job went are
            // lost; the spooler is asked again, or the job cancelled.
            const bool lost = hold > 15000 && (operation.operation == 0 || operation.operation == IPP_OP_CREATE_JOB);
            QTest::addRow("%d ms, %s", hold, operation.name)
                << hold << operation.operation << (lost ? noAnswer : QString()) << (lost ? 0 : 1);
        }
}

void TestPrintFaults::slowAnswers()
{
    QFETCH(int, holdMs);
    QFETCH(int, operation);
    QFETCH(QString, error);
    QFETCH(int, jobs);
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    const QByteArray server = cupsServer();
    // The spooler has answered in this run before: it knows the printer.
    clickImprimer();
    QCOMPARE(waitForJobs(1).size(), 1);
    questions_.clear();
    Form1->EditNOM->SetText(QStringLiteral("LENTEUR"));

    const QString path = QFileInfo(QString::fromLocal8Bit(server)).absolutePath() + QStringLiteral("/slow.sock");
    SpoolerProxy proxy(QString::fromLocal8Bit(server), path, SpoolerProxy::HoldBody, nullptr);
    proxy.HoldMs = holdMs;
    proxy.HeldOperation = operation;
    QVERIFY(proxy.Listening());
    struct Restore {
        QByteArray server;
        ~Restore() { UseSpooler(server); }
    } restore{server};
    UseSpooler(QFile::encodeName(path));

    QElapsedTimer clock;
    clock.start();
    clickImprimer();
    const qint64 took = clock.elapsed();
    UseSpooler(server);
    const int limit = QuickReportImage->Spooler.TimeLimitMs;
    qInfo("answers held %d ms: the print took %lld ms (limit %d ms)", holdMs, took, limit);

    QVERIFY2(proxy.Triggered(), "no answer was held");
    QCOMPARE(questions_, QStringList{QStringLiteral("Imprimer le contenu de la fiche en cours ?         ")});
    QCOMPARE(errors_, error.isEmpty() ? QStringList() : QStringList{error});
    QVERIFY2(took < limit + TSpooler::CancelLimitMs + 2000, qPrintable(QString::number(took)));
    if (!error.isEmpty())
        QVERIFY2(took >= limit, qPrintable(QString::number(took)));
    // Printed once, or not at all and nothing left at the spooler.
    const QStringList printed = waitForJobs(jobs);
    QCOMPARE(printed.size(), jobs);
    if (jobs == 1) {
        bool found = false;
        for (const Word &w : wordsOf(printed.first()))
            found = found || w.text == QLatin1String("LENTEUR");
        QVERIFY(found);
    }
    TRY_COMPARE_WITH_TIMEOUT(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}), QString(), 5000);
    QTest::qWait(300);
    QCOMPARE(waitForJobs(0, 0).size(), 0);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestPrintFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_print_faults.moc"
