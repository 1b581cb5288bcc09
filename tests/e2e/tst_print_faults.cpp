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

#include <QAccessible>
#include <QAccessibleInterface>

#include <algorithm>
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
    // HoldBody: the answers to this operation rewritten: the job number
    // made BadJobId, or the body's bytes spoiled (for CorruptFor ms from
    // the first one).
    int RewrittenOperation = 0;
    int BadJobId = 0;
    int CorruptFor = 0;
    // HoldBody: the spooler is stopped (kill_) as it answers this operation.
    int StopAtAnswerOf = 0;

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
        bool document = false; // the document's request has begun
        qsizetype length = 0;  // its body's length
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
        bool rewriting = false;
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
                if (!header.startsWith("HTTP/1.1 1") && StopAtAnswerOf != 0 && !triggered_
                    && !p.operations.empty() && p.operations.front() == StopAtAnswerOf) {
                    // The spooler stops as it answers: the answer never comes.
                    triggered_ = true;
                    kill_();
                    p.spooler->abort();
                    p.client->abort();
                    return;
                }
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
                p.rewriting = RewrittenOperation != 0 && RewrittenOperation == operation;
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
                QByteArray slice = p.answers.left(take);
                if (p.rewriting)
                    rewrite(slice);
                p.client->write(slice);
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

    // The job number of a Create-Job answer, or the whole body spoiled
    // while the spoiling lasts.
    void rewrite(QByteArray &body)
    {
        if (BadJobId != 0) {
            const QByteArray attribute("\x21\x00\x06job-id\x00\x04", 11);
            const qsizetype at = body.indexOf(attribute);
            if (at >= 0 && body.size() >= at + attribute.size() + 4) {
                const quint32 value = quint32(BadJobId);
                for (int i = 0; i < 4; ++i)
                    body[at + attribute.size() + i] = char((value >> (24 - 8 * i)) & 0xff);
                rewritten_ = true;
            }
        }
        if (CorruptFor > 0) {
            if (!corrupting_.isValid())
                corrupting_.start();
            if (corrupting_.elapsed() < CorruptFor) {
                for (qsizetype i = 0; i < body.size(); ++i)
                    body[i] = char(0xff);
                rewritten_ = true;
            }
        }
    }

public:
    bool Rewritten() const { return rewritten_; }

private:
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
            // The document goes in the one request whose body is large.
            pipe.seen += data;
            static const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
            const qsizetype headersEnd = pipe.seen.indexOf("\r\n\r\n");
            const auto m = headersEnd < 0 ? QRegularExpressionMatch()
                                          : length.match(QString::fromLatin1(pipe.seen.left(headersEnd)));
            if (headersEnd < 0 || !m.hasMatch() || m.captured(1).toLongLong() < 4096) {
                if (headersEnd >= 0)
                    pipe.seen = pipe.seen.mid(headersEnd + 4).right(64); // a request of another kind goes through
                pipe.spooler->write(data);
                return;
            }
            pipe.document = true;
            pipe.length = m.captured(1).toLongLong();
            pipe.body = pipe.seen.size() - (headersEnd + 4);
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
        if (fault_ == KillAtFinish && pipe.body >= pipe.length) {
            // All but the document's last byte reaches the spooler, which dies.
            pipe.spooler->write(data.left(data.size() - (pipe.body - pipe.length) - 1));
            pipe.spooler->flush();
            dead_ = true;
            kill_();
            breakPipe(pipe);
            return;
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
    bool rewritten_ = false;
    QElapsedTimer corrupting_;
};

// A proxy that holds answers back, on a socket of the given name beside the
// spooler's: the program asks through it from Use() on, and the spooler
// itself again once this goes, whatever the row left.
struct HeldAnswers {
    explicit HeldAnswers(const QString &socket, std::function<void()> kill = nullptr)
        : Server(cupsServer()),
          Path(QFileInfo(QString::fromLocal8Bit(Server)).absolutePath() + QLatin1Char('/') + socket),
          Proxy(QString::fromLocal8Bit(Server), Path, SpoolerProxy::HoldBody, std::move(kill))
    {
    }
    ~HeldAnswers() { UseSpooler(Server); }
    void Use() const { UseSpooler(QFile::encodeName(Path)); }

    const QByteArray Server; // the spooler's own socket
    const QString Path;
    SpoolerProxy Proxy;
};

// Whether the sheet printed carries that word.
bool shows(const QString &pdf, const QString &word)
{
    const QVector<Word> words = wordsOf(pdf);
    return std::any_of(words.begin(), words.end(), [&](const Word &w) { return w.text == word; });
}

// What a print turned into, seen from the user's side.
enum class Fault {
    FrozenSpooler,
    DroppedWhileSending,
    KilledAtFinish,
    StoppedQueue,
    PausedWithoutReason,
    DeviceFailsAbortJob,   // the backend fails; the error policy aborts the job
    DeviceFailsStopPrinter, // the backend fails; the error policy stops the printer
    SocketToClosedPort,    // the stock socket backend, its printer switched off
    SpoolFull,
    DeletedDefault,        // the user's lpoptions name a queue deleted since
    JobIdMinusFive,        // Create-Job answered with a job number no job has
    JobQueriesCorrupted,   // the answers to the job queries spoiled for a while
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
    void inputDuringHandOver_data();
    void inputDuringHandOver();
    void spoolerRestarted_data();
    void spoolerRestarted();
    void quitWhileFollowed();

private:
    void clickImprimer();
    void printOnceThen(const QString &surname);
    QStringList waitForJobs(int count, int timeoutMs = 20000);
    void startSpoolerAgain();
    void runAdmin(const QString &program, const QStringList &arguments);
    void failingQueue(const QString &name, const QString &policy, int failAfterMs);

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

// One print straight to the spooler, which has then answered in this run
// and named its printer before the row's fault; then the surname the next
// sheet is known by.
void TestPrintFaults::printOnceThen(const QString &surname)
{
    clickImprimer();
    QVERIFY(PrintsEnded());
    QCOMPARE(waitForJobs(1).size(), 1);
    questions_.clear();
    Form1->EditNOM->SetText(surname);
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
    QVERIFY(PrintsEnded());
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
// Each print is followed in the background while the next one goes.
void TestPrintFaults::fiftyPrintsInARow()
{
    for (int i = 0; i < 50; ++i) {
        Form1->EditNOM->SetText(QStringLiteral("FICHE%1").arg(i, 2, 10, QLatin1Char('0')));
        clickImprimer();
        QVERIFY(HandOverEnded());
    }
    QVERIFY(PrintsEnded(90000));
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QCOMPARE(questions_.size(), 50);
    const QStringList jobs = waitForJobs(50, 90000);
    QCOMPARE(jobs.size(), 50);
    for (int i = 0; i < 50; ++i) {
        QVERIFY2(!jobs[i].isEmpty(), qPrintable(QStringLiteral("job %1 is not the sheet").arg(i)));
        QCOMPARE(pageCount(jobs[i]), 1);
        // Each job carries the surname of its own click.
        const QString expected = QStringLiteral("FICHE%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY2(shows(jobs[i], expected), qPrintable(expected));
    }
    // Every job was followed until it completed: none is left to turn up.
    QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o")}), QString());
    QCOMPARE(waitForJobs(0, 0).size(), 0);
}

// A print with the spooler gone shows one error and keeps every field; once
// the spooler is back, the next print goes through.
void TestPrintFaults::spoolerStoppedBetweenTwoPrints()
{
    const QString configuration = root_ + QStringLiteral("/etc/cupsd.conf");
    clickImprimer();
    QVERIFY(PrintsEnded());
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QCOMPARE(waitForJobs(1).size(), 1);

    const qint64 pid = spoolerPid(configuration);
    QVERIFY2(pid > 0, "the private cupsd was not found");
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    TRY_VERIFY_WITH_TIMEOUT(processEnded(pid), 10000);
    QVERIFY(!spoolerAnswers());

    Form1->EditNOM->SetText(QStringLiteral("PENDANTARRET"));
    clickImprimer();
    QVERIFY(HandOverEnded(QuickReportImage->Spooler.TimeLimitMs + 10000));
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
    QVERIFY(PrintsEnded());
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    const QStringList jobs = waitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    QVERIFY(!jobs.first().isEmpty());
    QVERIFY(shows(jobs.first(), QStringLiteral("PENDANTARRET")));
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
void TestPrintFaults::failingQueue(const QString &name, const QString &policy, int failAfterMs)
{
    const QString backend = root_ + QStringLiteral("/bin/backend/failing");
    QFile script(backend);
    if (!script.exists()) {
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "if [ $# -eq 0 ]; then echo 'direct failing \"Unknown\" \"failing device\"'; exit 0; fi\n"
                     "cat >/dev/null\n"
                     "sleep \"${DEVICE_URI#failing:/}\"\n"
                     "echo 'ERROR: Imprimante injoignable' >&2\n"
                     "exit 1\n");
        script.close();
        // Owned by root and private, as cupsd wants its backends.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                         QStringLiteral("failing:/%1").arg(failAfterMs / 1000.0), QStringLiteral("-o"),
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
    QTest::addColumn<int>("failAfterMs"); // how long a failing device works before it fails

    // Stopped before the print: the program keeps nothing of earlier prints,
    // so it cannot name a printer; the click made meanwhile is delivered
    // after the error, and prints once the spooler answers again.
    QTest::newRow("frozen spooler")
        << Fault::FrozenSpooler << QStringLiteral("Impossible d'imprimer : le service d'impression ne répond pas.")
        << QString() << 1 << 0;
    QTest::newRow("connection lost while the document is sent")
        << Fault::DroppedWhileSending
        << printerFailure.arg(queue, QStringLiteral("la liaison avec le service d'impression a été perdue"))
        << QString() << 0 << 0;
    QTest::newRow("spooler killed as the document ends")
        << Fault::KilledAtFinish
        << printerFailure.arg(queue, QStringLiteral("la liaison avec le service d'impression a été perdue"))
        << QString() << 0 << 0;
    QTest::newRow("stopped queue")
        << Fault::StoppedQueue << QString()
        << QStringLiteral("La fiche attend sur l'imprimante « %1 », arrêtée : Hors service.").arg(queue) << 1 << 0;
    QTest::newRow("queue paused without a reason")
        << Fault::PausedWithoutReason << QString()
        << QStringLiteral("La fiche attend sur l'imprimante « %1 », arrêtée : mise en pause.").arg(queue) << 1 << 0;
    const QString aborted = printerFailure.arg(QStringLiteral("abandon"),
                                               QStringLiteral("l'imprimante a refusé la fiche : Imprimante injoignable"));
    const QString stopped = QStringLiteral("La fiche attend sur l'imprimante « arret », arrêtée : Imprimante injoignable.");
    for (const int after : {0, 1500, 30000}) {
        const QByteArray when = after == 0 ? QByteArray("at once") : QByteArray::number(after / 1000.0) + " s in";
        QTest::newRow(QByteArray("device fails " + when + ", abort-job").constData())
            << Fault::DeviceFailsAbortJob << aborted << QString() << 0 << after;
        QTest::newRow(QByteArray("device fails " + when + ", stop-printer").constData())
            << Fault::DeviceFailsStopPrinter << QString() << stopped << 0 << after;
    }
    // The job stays "processing" with the backend's words only; once it is
    // cancelled at the spooler, that is told too.
    QTest::newRow("stock socket backend, printer switched off")
        << Fault::SocketToClosedPort
        // (the error display adds no full stop after a bracket)
        << QStringLiteral("Impossible d'imprimer sur l'imprimante « eteinte » : le travail a été annulé : "
                          "l'imprimante ne répond pas (éteinte ou débranchée ?)")
        << QStringLiteral("La fiche attend sur l'imprimante « eteinte » : l'imprimante ne répond pas (éteinte ou "
                          "débranchée ?).")
        << 0 << 0;
    QTest::newRow("spool folder full")
        << Fault::SpoolFull
        << printerFailure.arg(queue, QStringLiteral("le service d'impression n'a pas la place de recevoir la fiche"))
        << QString() << 0 << 0;
    QTest::newRow("the user's default deleted")
        << Fault::DeletedDefault
        << QStringLiteral("Impossible d'imprimer : l'imprimante par défaut « partie » n'existe pas.") << QString() << 0
        << 0;
    QTest::newRow("a job number of -5")
        << Fault::JobIdMinusFive
        << printerFailure.arg(queue, QStringLiteral("le service d'impression a donné une réponse incohérente"))
        << QString() << 0 << 0;
    QTest::newRow("job queries corrupted for 3 s") << Fault::JobQueriesCorrupted << QString() << QString() << 1 << 0;
    QTest::newRow("skinfold edited without Calculer") << Fault::SkinfoldEdited << QString() << QString() << 1 << 0;
    QTest::newRow("sex changed without Calculer") << Fault::SexChanged << QString() << QString() << 1 << 0;
    QTest::newRow("after a failed computation")
        << Fault::FailedComputation << QStringLiteral("'' n'est pas une valeur entière correcte.") << QString() << 0
        << 0;
}

void TestPrintFaults::faults()
{
    QFETCH(Fault, fault);
    QFETCH(QString, error);
    QFETCH(QString, notice);
    QFETCH(int, jobs);
    QFETCH(int, failAfterMs);
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    const QString configuration = root_ + QStringLiteral("/etc/cupsd.conf");
    const QByteArray server = cupsServer();
    const qint64 pid = spoolerPid(configuration);
    QVERIFY2(pid > 0, "the private cupsd was not found");
    printOnceThen(QStringLiteral("PANNE"));
    if (QTest::currentTestFailed())
        return;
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
            QFile::remove(QDir::homePath() + QStringLiteral("/.cups/lpoptions"));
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
        failingQueue(QStringLiteral("abandon"), QStringLiteral("abort-job"), failAfterMs);
        break;
    case Fault::DeviceFailsStopPrinter:
        failingQueue(QStringLiteral("arret"), QStringLiteral("stop-printer"), failAfterMs);
        break;
    case Fault::SocketToClosedPort:
        // Nothing listens on port 1 of this machine.
        runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("eteinte"), QStringLiteral("-E"),
                                             QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:1")});
        runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("eteinte")});
        break;
    case Fault::DeletedDefault: {
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.cups"));
        QFile options(QDir::homePath() + QStringLiteral("/.cups/lpoptions"));
        QVERIFY(options.open(QIODevice::WriteOnly | QIODevice::Truncate));
        options.write("Default partie\n");
        break;
    }
    case Fault::JobIdMinusFive:
        throughProxy(SpoolerProxy::HoldBody);
        proxy->HeldOperation = -1;
        proxy->RewrittenOperation = IPP_OP_CREATE_JOB;
        proxy->BadJobId = -5;
        break;
    case Fault::JobQueriesCorrupted:
        throughProxy(SpoolerProxy::HoldBody);
        proxy->HeldOperation = -1;
        proxy->RewrittenOperation = IPP_OP_GET_JOB_ATTRIBUTES;
        proxy->CorruptFor = 3000;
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

    const int limit = QuickReportImage->Spooler.TimeLimitMs;
    const QString question = QStringLiteral("Imprimer le contenu de la fiche en cours ?         ");
    clock.start();
    clickImprimer();
    qint64 took = 0;
    if (fault == Fault::FrozenSpooler) {
        // The error, then the spooler back for the click made meanwhile.
        TRY_VERIFY_WITH_TIMEOUT(!errors_.isEmpty(), limit + 10000);
        took = clock.elapsed();
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    }
    QVERIFY(HandOverEnded(limit + 10000));
    if (!took)
        took = clock.elapsed();
    qInfo("the hand-over took %lld ms", took);
    ticker.stop();
    Form1->removeEventFilter(&counter);
    UseSpooler(server);
    QVERIFY(!QuickReportImage->Printing());
    QVERIFY(!QApplication::overrideCursor());

    // What the printer then does is told when it happens: a job that goes
    // on unseen is cancelled at the spooler, which is told too. A job in
    // doubt with the spooler killed is looked for in the background until
    // it is found: the test does not wait for that.
    if (fault == Fault::SocketToClosedPort) {
        TRY_COMPARE_WITH_TIMEOUT(questions_.size(), 2, 30000);
        runAdmin(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("eteinte")});
    }
    if (fault != Fault::KilledAtFinish)
        QVERIFY(PrintsEnded(90000));
    if (proxy)
        QVERIFY2(proxy->Triggered() || proxy->Rewritten(), "the fault did not happen");

    QCOMPARE(questions_.first(), question);
    QStringList told = questions_.mid(1);
    if (fault == Fault::FrozenSpooler) {
        // The second click, delivered after the error.
        QCOMPARE(told.value(0), question);
        told.removeFirst();
    }
    QCOMPARE(told, notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(errors_, error.isEmpty() ? QStringList() : QStringList{error});

    switch (fault) {
    case Fault::FrozenSpooler: {
        TRY_VERIFY_WITH_TIMEOUT(spoolerAnswers(), 10000);
        qInfo("frozen spooler: error after %lld ms (limit %d ms); the event loop went at most %lld ms without "
              "a turn; %d paints",
              took, limit, longestGap, paints);
        QVERIFY2(took >= limit && took < limit + 5000, qPrintable(QString::number(took)));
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
    case Fault::SocketToClosedPort:
        QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), QStringLiteral("eteinte")}), QString());
        runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
        runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("eteinte")});
        break;
    case Fault::DeletedDefault:
        QVERIFY(QFile::remove(QDir::homePath() + QStringLiteral("/.cups/lpoptions")));
        break;
    case Fault::JobQueriesCorrupted:
        break;
    case Fault::JobIdMinusFive:
        // The job the spooler did make is cancelled, not left held.
        QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}), QString());
        break;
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
        if (fault == Fault::SkinfoldEdited || fault == Fault::SexChanged)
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
    QVERIFY(PrintsEnded());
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
    const QString unnamed = QStringLiteral("Impossible d'imprimer : le service d'impression ne répond pas.");
    const QString named = QStringLiteral("Impossible d'imprimer sur l'imprimante « %1 » : "
                                         "le service d'impression ne répond pas.")
                              .arg(queue);
    const QString taken = QStringLiteral("Le service d'impression a finalement reçu la fiche pour l'imprimante « %1 » : "
                                         "ne l'imprimez pas de nouveau.")
                              .arg(queue);
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("operation"); // 0: every answer
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("jobs");
    const int limit = QuickReportImage->Spooler.TimeLimitMs;
    const struct {
        const char *name;
        int operation;
    } operations[] = {{"every answer", 0},
                      {"Create-Job", IPP_OP_CREATE_JOB},
                      {"Send-Document", IPP_OP_SEND_DOCUMENT},
                      {"the job query", IPP_OP_GET_JOB_ATTRIBUTES}};
    for (const int hold : {150, 2000, 4000, 8000, 12000, limit + 5000})
        for (const auto &operation : operations) {
            if (operation.operation != 0 && hold >= 4000 && hold <= 12000)
                continue;
            // The hand-over asks three times: the default printer, the job,
            // its document. An answer that does not come by the limit is
            // told; a job made for it is cancelled, and a document the
            // spooler took after all is said to be there. The Send-Document
            // answer lost at the limit is asked about once more.
            QString error, notice;
            int jobs = 1;
            if (operation.operation == 0 && hold >= limit) {
                error = unnamed, jobs = 0;
            } else if ((operation.operation == 0 && 2 * hold >= limit)
                       || (operation.operation == IPP_OP_CREATE_JOB && hold >= limit)) {
                error = named, jobs = 0;
            } else if (operation.operation == 0 && 3 * hold >= limit) {
                error = named, notice = taken;
            }
            QTest::addRow("%d ms, %s", hold, operation.name)
                << hold << operation.operation << error << notice << jobs;
        }
}

void TestPrintFaults::slowAnswers()
{
    QFETCH(int, holdMs);
    QFETCH(int, operation);
    QFETCH(QString, error);
    QFETCH(QString, notice);
    QFETCH(int, jobs);
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    printOnceThen(QStringLiteral("LENTEUR"));
    if (QTest::currentTestFailed())
        return;

    HeldAnswers held(QStringLiteral("slow.sock"));
    held.Proxy.HoldMs = holdMs;
    held.Proxy.HeldOperation = operation;
    QVERIFY(held.Proxy.Listening());
    held.Use();

    const int limit = QuickReportImage->Spooler.TimeLimitMs;
    QElapsedTimer clock;
    clock.start();
    clickImprimer();
    QVERIFY(HandOverEnded(limit + 10000));
    const qint64 took = clock.elapsed();
    UseSpooler(held.Server);
    qInfo("answers held %d ms: the hand-over took %lld ms (limit %d ms)", holdMs, took, limit);
    // The job followed to its end, or what a failure left cleaned up.
    QVERIFY(PrintsEnded(limit + holdMs + 30000));

    QVERIFY2(held.Proxy.Triggered(), "no answer was held");
    const QString question = QStringLiteral("Imprimer le contenu de la fiche en cours ?         ");
    const QStringList asked = notice.isEmpty() ? QStringList{question} : QStringList{question, notice};
    QCOMPARE(questions_, asked);
    QCOMPARE(errors_, error.isEmpty() ? QStringList() : QStringList{error});
    QVERIFY2(took < limit + 5000, qPrintable(QString::number(took)));
    if (!error.isEmpty())
        QVERIFY2(took >= limit, qPrintable(QString::number(took)));
    // Printed once, or not at all and nothing left at the spooler.
    const QStringList printed = waitForJobs(jobs);
    QCOMPARE(printed.size(), jobs);
    if (jobs == 1)
        QVERIFY(shows(printed.first(), QStringLiteral("LENTEUR")));
    // Nothing is left at the spooler, so nothing can turn up later.
    QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}), QString());
    QCOMPARE(waitForJobs(0, 0).size(), 0);
}

// What the user does while the sheet is handed over to a spooler that
// answers slowly reaches the window once the spooler has it, in order:
// letters typed, a click, a shortcut, or the same through a screen
// reader's calls. Nothing of it acts during the hand-over, nothing is lost.
void TestPrintFaults::inputDuringHandOver_data()
{
    QTest::addColumn<bool>("assistive"); // through the accessible interfaces
    QTest::addColumn<bool>("frozen");    // the spooler stopped until the checks are done, not slow
    QTest::newRow("keyboard and mouse") << false << false;
    QTest::newRow("screen reader") << true << false;
    QTest::newRow("keyboard and mouse, spooler frozen") << false << true;
    QTest::newRow("screen reader, spooler frozen") << true << true;
}

void TestPrintFaults::inputDuringHandOver()
{
    QFETCH(bool, assistive);
    QFETCH(bool, frozen);
    const qint64 pid = spoolerPid(root_ + QStringLiteral("/etc/cupsd.conf"));
    QVERIFY2(pid > 0, "the private cupsd was not found");
    HeldAnswers held(QStringLiteral("held.sock"));
    held.Proxy.HoldMs = 1000;
    QVERIFY(held.Proxy.Listening());
    struct Restore {
        qint64 pid;
        ~Restore()
        {
            ::kill(pid_t(pid), SIGCONT);
            Form1->EditNOM->SetText(QStringLiteral("VELMONDE"));
            Form1->EditPRENOM->SetText(QStringLiteral("Rizararu"));
        }
    } restore{pid};
    if (frozen)
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    else
        held.Use();
    QStringList firstNames;
    const QMetaObject::Connection watching =
        connect(Form1->EditPRENOM, &QLineEdit::textChanged, this, [&](const QString &text) { firstNames << text; });

    clickImprimer();
    QVERIFY(QuickReportImage->Printing());
    const auto accessible = [](QWidget *widget) { return QAccessible::queryAccessibleInterface(widget); };
    const QString press = QAccessibleActionInterface::pressAction();
    if (!assistive) {
        QTest::keyClicks(Form1->EditPRENOM, QStringLiteral("abcdefghij"));
        QTest::mouseClick(Form1->Image3, Qt::LeftButton, {}, Form1->Image3->rect().center());
        QTest::keyClicks(Form1->EditNOM, QStringLiteral("xy"));
        QTest::keyClick(Form1, Qt::Key_P, Qt::ControlModifier);
    } else {
        accessible(Form1->EditPRENOM)->editableTextInterface()->insertText(8, QStringLiteral("abcdefghij"));
        accessible(Form1->Image3)->actionInterface()->doAction(press);
        accessible(Form1->EditNOM)->editableTextInterface()->insertText(0, QStringLiteral("xy"));
        accessible(Form1->Image11)->actionInterface()->doAction(press);
    }
    // Nothing has reached the window yet.
    QCoreApplication::processEvents();
    QVERIFY(QuickReportImage->Printing());
    QCOMPARE(Form1->EditPRENOM->Text(), QStringLiteral("Rizararu"));
    QCOMPARE(Form1->EditNOM->Text(), QStringLiteral("VELMONDE"));
    QCOMPARE(questions_.size(), 1);
    if (frozen)
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);

    // Then all of it, in order: the letters, "Nouveau" clearing them, the
    // surname typed after it, and a second print asked once the first went.
    QVERIFY(HandOverEnded());
    QVERIFY(PrintsEnded());
    disconnect(watching);
    if (!assistive)
        QCOMPARE(firstNames.value(0), QStringLiteral("Rizararua"));
    QVERIFY2(firstNames.contains(QStringLiteral("Rizararuabcdefghij")), qPrintable(firstNames.join(QLatin1Char('|'))));
    QCOMPARE(firstNames.last(), QString());
    QCOMPARE(Form1->EditPRENOM->Text(), QString());
    QCOMPARE(Form1->EditNOM->Text(), QStringLiteral("XY"));
    const QString question = QStringLiteral("Imprimer le contenu de la fiche en cours ?         ");
    QCOMPARE(questions_, (QStringList{question, question}));
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QCOMPARE(waitForJobs(2).size(), 2);
}

// The spooler stopped at one step of a print and started again two seconds
// later: asked again until the limit, the print goes once, no error is told
// and nothing is left at the spooler.
void TestPrintFaults::spoolerRestarted_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("as it answers which printer is the default") << int(IPP_OP_CUPS_GET_DEFAULT);
    QTest::newRow("as it answers Create-Job") << int(IPP_OP_CREATE_JOB);
    QTest::newRow("as it answers Send-Document") << int(IPP_OP_SEND_DOCUMENT);
    QTest::newRow("as it answers the first job query") << int(IPP_OP_GET_JOB_ATTRIBUTES);
}

void TestPrintFaults::spoolerRestarted()
{
    QFETCH(int, operation);
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    const QString configuration = root_ + QStringLiteral("/etc/cupsd.conf");
    printOnceThen(QStringLiteral("REPRISE"));
    if (QTest::currentTestFailed())
        return;

    const qint64 pid = spoolerPid(configuration);
    QVERIFY2(pid > 0, "the private cupsd was not found");
    bool stopped = false;
    HeldAnswers held(QStringLiteral("restart.sock"), [pid, &stopped] {
        // Stopped as a service manager stops it: it writes its jobs down.
        ::kill(pid_t(pid), SIGTERM);
        for (int i = 0; i < 1000 && !processEnded(pid); ++i)
            QThread::msleep(10);
        stopped = true;
    });
    held.Proxy.HeldOperation = -1;
    held.Proxy.StopAtAnswerOf = operation;
    QVERIFY(held.Proxy.Listening());
    held.Use();

    clickImprimer();
    // Back two seconds after it stopped: part of the fault, not a wait.
    TRY_VERIFY_WITH_TIMEOUT(stopped, 20000);
    QTimer again;
    again.setSingleShot(true);
    connect(&again, &QTimer::timeout, this, [this, &held] {
        // The tools that start it speak to it directly, not through the
        // proxy this thread serves.
        UseSpooler(held.Server);
        startSpoolerAgain();
        held.Use();
    });
    again.start(2000);
    QVERIFY(HandOverEnded(QuickReportImage->Spooler.TimeLimitMs + 10000));
    QVERIFY(PrintsEnded(60000));
    QVERIFY(held.Proxy.Triggered());
    UseSpooler(held.Server);

    const QString question = QStringLiteral("Imprimer le contenu de la fiche en cours ?         ");
    QCOMPARE(questions_, QStringList{question});
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    const QStringList printed = waitForJobs(1);
    QCOMPARE(printed.size(), 1);
    QVERIFY(shows(printed.first(), QStringLiteral("REPRISE")));
    QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}), QString());
}

// A report destroyed (the program quitting) while its job is followed on a
// printer that never answers: it does not wait for the job, which stays at
// the spooler.
void TestPrintFaults::quitWhileFollowed()
{
    const QString queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("eteinte"), QStringLiteral("-E"),
                                         QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:1")});
    runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("eteinte")});
    struct Restore {
        QString queue;
        ~Restore()
        {
            run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("eteinte")});
        }
    } restore{queue};
    auto report = std::make_unique<TQuickRep>();
    report->ReportTitle = QStringLiteral("suivi");
    report->Spooler.TimeLimitMs = QuickReportImage->Spooler.TimeLimitMs;
    report->Spooler.FollowLimitMs = QuickReportImage->Spooler.FollowLimitMs;
    bool handed = false;
    connect(report.get(), &TQuickRep::HandedOver, this, [&handed](const THandOver &h) { handed = !h.NoPrinter; });
    QVERIFY(report->Print());
    TRY_VERIFY_WITH_TIMEOUT(handed, 20000);
    // Followed: the printer does not answer, the job goes on processing.
    TRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("eteinte")})
                                .contains(QLatin1String("now printing")),
                            20000);
    QVERIFY(report->Following(report->LastPrint()));
    report.reset();
    QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-o"), QStringLiteral("eteinte")}).count(QLatin1Char('\n')), 1);
    runAdmin(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("eteinte")});
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestPrintFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_print_faults.moc"
