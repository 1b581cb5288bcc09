// SPDX-License-Identifier: GPL-3.0-or-later
#include "Spooler.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <cups/cups.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "CupsLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for the spooler looks at the clock.
constexpr double PollSeconds = 0.1;
// The document goes out in pieces of this size.
constexpr std::size_t WriteChunk = 64 * 1024;

const QString NotAnswering = QStringLiteral("le service d'impression ne répond pas");
const QString ConnectionLost = QStringLiteral("la liaison avec le service d'impression a été perdue");
const QString JobLost = QStringLiteral("le service d'impression a perdu le travail");
const QString JobAbandoned = QStringLiteral("le service d'impression a abandonné le travail");

QString printerFailure(const QString &printer, const QString &reason)
{
    if (printer.isEmpty())
        return QStringLiteral("Impossible d'imprimer : %1").arg(reason);
    return QStringLiteral("Impossible d'imprimer sur l'imprimante « %1 » : %2").arg(printer, reason);
}

// Why the spooler refused, in French; the spooler's own words only for the
// rare statuses without a reason of ours.
QString refusal(ipp_status_t status, const char *text)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("l'imprimante n'accepte pas de travaux");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("l'imprimante est introuvable");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return NotAnswering;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return QStringLiteral("le service d'impression refuse l'accès");
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return QStringLiteral("l'imprimante est occupée ou arrêtée");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("l'imprimante refuse le document");
    default:
        break;
    }
    return text && *text ? QStringLiteral("erreur du système d'impression (%1)").arg(QString::fromUtf8(text))
                         : QStringLiteral("erreur du système d'impression");
}

// A connection to the spooler whose every wait ends at the deadline.
class Connection {
public:
    Connection(const QByteArray &server, int port, http_encryption_t encryption, Clock::time_point deadline)
        : deadline_(deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        http_ = httpConnect2(server.constData(), port, nullptr, AF_UNSPEC, encryption, 1,
                             static_cast<int>(std::max<long long>(left, 1)), nullptr);
        if (http_)
            httpSetTimeout(http_, PollSeconds, &Connection::keepWaiting, this);
    }
    ~Connection()
    {
        if (http_)
            httpClose(http_);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    http_t *Http() const { return http_; }
    bool Expired() const { return expired_ || Clock::now() >= deadline_; }
    // The document must go out and be answered on this very socket: libcups
    // quietly connects again when the spooler drops it, and would then wait
    // for, or take, the answer to a request the new socket never carried.
    void StayOnThisSocket()
    {
        held_ = true;
        heldSocket_ = socketId();
    }
    // Once the document is answered, any socket serves again.
    void AnySocket() { held_ = false; }
    bool Dropped() const { return dropped_ || (held_ && socketId() != heldSocket_); }

private:
    ino_t socketId() const
    {
        struct stat info {};
        return http_ && ::fstat(httpGetFd(http_), &info) == 0 ? info.st_ino : 0;
    }

    // libcups asks at every pause in a wait whether to go on waiting.
    static int keepWaiting(http_t *, void *data)
    {
        auto *self = static_cast<Connection *>(data);
        if (self->held_ && self->socketId() != self->heldSocket_) {
            self->dropped_ = true;
            return 0;
        }
        if (Clock::now() < self->deadline_)
            return 1;
        self->expired_ = true;
        return 0;
    }

    http_t *http_ = nullptr;
    Clock::time_point deadline_;
    bool expired_ = false;
    bool held_ = false;
    ino_t heldSocket_ = 0;
    bool dropped_ = false;
};

struct Queue {
    QByteArray Name;
    bool Stopped = false;
    QString StateMessage;
};

// One exchange with the spooler, on a thread of its own: what it needs is
// copied in before it starts, what it found is read once it has ended.
struct Exchange {
    enum TResult { Unreachable, NoPrinter, Done, Failed };

    // In.
    QByteArray Server;
    int Port = 631;
    http_encryption_t Encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    QByteArray User;
    const TSpoolerJob *Job = nullptr;
    Clock::time_point Deadline;

    // Out.
    TResult Result = Unreachable;
    Queue Printer;
    QString Reason; // when Failed

    void Run();

private:
    bool listQueues(Connection &connection, std::vector<Queue> &queues);
    bool submit(Connection &connection, int &id);
    bool verify(Connection &connection, int id);
    void fail(const Connection &connection, const QString &reasonWhenAnswered);
    void cancel(int id) const;
};

void Exchange::fail(const Connection &connection, const QString &reasonWhenAnswered)
{
    Result = Failed;
    if (connection.Dropped())
        Reason = ConnectionLost;
    else if (connection.Expired())
        Reason = NotAnswering;
    else
        Reason = reasonWhenAnswered;
}

// The reason for the last failed call on this thread: the spooler's own
// refusal, or the connection gone.
QString lastFailure(const Connection &connection)
{
    const ipp_status_t status = cupsLastError();
    if (httpError(connection.Http()) != 0 || status == IPP_STATUS_ERROR_INTERNAL
        || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_OK)
        return ConnectionLost;
    return refusal(status, cupsLastErrorString());
}

bool Exchange::listQueues(Connection &connection, std::vector<Queue> &queues)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char *const wanted[] = {"printer-name", "printer-state", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t *response = cupsDoRequest(connection.Http(), request, "/");
    const ipp_status_t status = cupsLastError();
    if (!response || (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND)) {
        ippDelete(response);
        fail(connection, lastFailure(connection));
        return false;
    }
    // One group of attributes per queue, the groups separated by an
    // attribute without a name.
    Queue queue;
    const auto flush = [&] {
        if (!queue.Name.isEmpty())
            queues.push_back(queue);
        queue = Queue();
    };
    for (ipp_attribute_t *attribute = ippFirstAttribute(response); attribute;
         attribute = ippNextAttribute(response)) {
        const char *name = ippGetName(attribute);
        if (!name || ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
            flush();
            continue;
        }
        const QByteArray key(name);
        if (key == "printer-name")
            queue.Name = QByteArray(ippGetString(attribute, 0, nullptr));
        else if (key == "printer-state")
            queue.Stopped = ippGetInteger(attribute, 0) == IPP_PSTATE_STOPPED;
        else if (key == "printer-state-message")
            queue.StateMessage = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
    }
    flush();
    ippDelete(response);
    return true;
}

bool Exchange::submit(Connection &connection, int &id)
{
    const TSpoolerJob &job = *Job;
    const QByteArray title = job.Title.toUtf8();
    const char *queue = Printer.Name.constData();

    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("copies", QByteArray::number(job.Copies).constData(), count, &options);
    count = cupsAddOption("sides", job.Duplex ? "two-sided-long-edge" : "one-sided", count, &options);
    count = cupsAddOption("media", job.Media.constData(), count, &options);
    count = cupsAddOption("media-source", job.MediaSource.constData(), count, &options);
    count = cupsAddOption("orientation-requested", job.Portrait ? "3" : "4", count, &options);
    id = cupsCreateJob(connection.Http(), queue, title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (id == 0) {
        fail(connection, lastFailure(connection));
        return false;
    }

    if (cupsStartDocument(connection.Http(), queue, id, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        fail(connection, lastFailure(connection));
        return false;
    }
    connection.StayOnThisSocket();
    const std::size_t size = static_cast<std::size_t>(job.Document.size());
    for (std::size_t sent = 0; sent < size; sent += WriteChunk) {
        if (cupsWriteRequestData(connection.Http(), job.Document.constData() + sent,
                                 std::min(WriteChunk, size - sent))
            != HTTP_STATUS_CONTINUE) {
            fail(connection, lastFailure(connection));
            return false;
        }
    }
    if (cupsFinishDocument(connection.Http(), queue) != IPP_STATUS_OK || connection.Dropped()) {
        fail(connection, lastFailure(connection));
        return false;
    }
    connection.AnySocket();
    return true;
}

// Only a job the spooler names back with its document (no longer waiting
// for it), neither cancelled nor aborted, has been handed over.
bool Exchange::verify(Connection &connection, int id)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", Port, "/printers/%s",
                     Printer.Name.constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t *response = cupsDoRequest(connection.Http(), request, "/");
    const ipp_status_t status = cupsLastError();
    if (!response || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(response);
        fail(connection, status == IPP_STATUS_ERROR_NOT_FOUND ? JobLost : lastFailure(connection));
        return false;
    }
    ipp_attribute_t *state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int jobState = state ? ippGetInteger(state, 0) : 0;
    // A job still waiting for its document says so among its reasons.
    bool incoming = false;
    if (ipp_attribute_t *reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(reasons); ++i)
            incoming = incoming || QByteArray(ippGetString(reasons, i, nullptr)) == "job-incoming";
    ippDelete(response);
    if (!state) {
        fail(connection, JobLost);
        return false;
    }
    // A job without its document: the connection broke while it went out.
    if (incoming) {
        fail(connection, ConnectionLost);
        return false;
    }
    if (jobState == IPP_JSTATE_CANCELED || jobState == IPP_JSTATE_ABORTED) {
        fail(connection, JobAbandoned);
        return false;
    }
    return true;
}

void Exchange::cancel(int id) const
{
    Connection connection(Server, Port, Encryption, Clock::now() + std::chrono::milliseconds(TSpooler::CancelLimitMs));
    if (connection.Http())
        cupsCancelJob2(connection.Http(), Printer.Name.constData(), id, 0);
}

void Exchange::Run()
{
    cupsSetUser(User.constData());
    Connection connection(Server, Port, Encryption, Deadline);
    if (!connection.Http()) {
        if (connection.Expired())
            fail(connection, NotAnswering);
        else
            Result = Unreachable;
        return;
    }

    std::vector<Queue> queues;
    if (!listQueues(connection, queues))
        return;
    if (queues.empty()) {
        Result = NoPrinter;
        return;
    }
    // The user's own default first (environment, lpoptions), then the
    // spooler's; a default that names no queue gives way to the first one.
    const char *chosen = cupsGetDefault2(connection.Http());
    const QByteArray wanted = QByteArray(chosen ? chosen : "").split('/').first();
    if (connection.Expired()) {
        fail(connection, NotAnswering);
        return;
    }
    const auto found = std::find_if(queues.begin(), queues.end(), [&](const Queue &q) { return q.Name == wanted; });
    Printer = found != queues.end() ? *found : queues.front();

    int id = 0;
    if (!submit(connection, id) || !verify(connection, id)) {
        if (id != 0)
            cancel(id);
        return;
    }
    Result = Done;
}

// Holds back the mouse and the keyboard from every window while it lives,
// under the busy pointer; painting, timers and the rest go on.
class InputHold : public QObject {
public:
    InputHold()
    {
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~InputHold() override
    {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
    }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }
};

// Runs the work on a thread of its own, and the event loop meanwhile.
void runWhileWaiting(const std::function<void()> &work)
{
    const InputHold hold;
    const std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // A termination request ends every event loop; the work still runs to
    // its end, which its time limit bounds.
    while (!thread->isFinished())
        loop.exec();
    thread->wait();
}

} // namespace

TSpoolerOutcome TSpooler::Submit(const TSpoolerJob &job)
{
    // Without libcups this machine has no spooler to print on.
    if (!CupsLibrary::Available())
        return {};
    // The spooler's address is read here, where the program set it up.
    Exchange exchange;
    exchange.Server = QByteArray(cupsServer());
    exchange.Port = ippPort();
    exchange.Encryption = cupsEncryption();
    exchange.User = QByteArray(cupsUser());
    exchange.Job = &job;
    exchange.Deadline = Clock::now() + std::chrono::milliseconds(TimeLimitMs);
    runWhileWaiting([&exchange] { exchange.Run(); });

    const QString printer = QString::fromUtf8(exchange.Printer.Name);
    switch (exchange.Result) {
    case Exchange::Unreachable:
        if (!answered_)
            return {};
        throw EPrinter(printerFailure(lastPrinter_, NotAnswering).toStdString());
    case Exchange::NoPrinter:
        answered_ = true;
        lastPrinter_.clear();
        return {};
    case Exchange::Failed:
        if (!printer.isEmpty())
            lastPrinter_ = printer;
        throw EPrinter(printerFailure(lastPrinter_, exchange.Reason).toStdString());
    case Exchange::Done:
        break;
    }
    answered_ = true;
    lastPrinter_ = printer;
    TSpoolerOutcome outcome;
    outcome.Kind = exchange.Printer.Stopped ? TSpoolerOutcome::Held : TSpoolerOutcome::Printed;
    outcome.Printer = printer;
    outcome.StateMessage = exchange.Printer.StateMessage;
    return outcome;
}
