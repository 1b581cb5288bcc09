// SPDX-License-Identifier: GPL-3.0-or-later
#include "Spooler.h"

#include <QDateTime>

#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "CupsLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The document goes out in pieces of this size.
constexpr std::size_t WriteChunk = 64 * 1024;
// How often a followed job is asked for.
constexpr milliseconds FollowStep(100);
// Past its deadline a connection's socket is shut down again this often:
// libcups may have opened another one meanwhile.
constexpr milliseconds ShutdownAgain(100);

const TCupsFunctions *cups = nullptr;

long long millisecondsLeft(Clock::time_point deadline)
{
    return std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
}

// The attribute's first string, empty when it has none.
QString text(ipp_t *response, const char *name)
{
    ipp_attribute_t *attribute = cups->ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char *value = attribute ? cups->ippGetString(attribute, 0, nullptr) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

QStringList keywords(ipp_t *response, const char *name)
{
    QStringList values;
    if (ipp_attribute_t *attribute = cups->ippFindAttribute(response, name, IPP_TAG_KEYWORD))
        for (int i = 0; i < cups->ippGetCount(attribute); ++i)
            if (const char *value = cups->ippGetString(attribute, i, nullptr))
                values << QString::fromUtf8(value);
    return values;
}

// A connection to the spooler whose every wait ends at its deadline. libcups
// gets the time left as its timeout before each request; the waits that
// never ask back (an answer's body, "100 Continue", flushing an answer)
// are ended from outside: at the deadline a watchdog shuts the socket down,
// which wakes any wait on it.
class Connection {
public:
    Connection(const QByteArray &server, int port, http_encryption_t encryption, Clock::time_point deadline)
        : deadline_(deadline)
    {
        http_ = cups->httpConnect2(server.constData(), port, nullptr, AF_UNSPEC, encryption, 1,
                                   static_cast<int>(std::max<long long>(millisecondsLeft(deadline), 1)), nullptr);
        if (!http_)
            return;
        Arm();
        watchdog_ = std::thread([this] { watch(); });
    }
    ~Connection()
    {
        if (!http_)
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        watchdog_.join();
        cups->httpClose(http_);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    http_t *Http() const { return http_; }
    bool Expired() const { return Clock::now() >= deadline_; }
    // The timeout for the next request: the time left, never zero (libcups
    // would then read without waiting at all).
    void Arm()
    {
        const double seconds = std::max<double>(static_cast<double>(millisecondsLeft(deadline_)) / 1000.0, 0.001);
        cups->httpSetTimeout(http_, seconds, &Connection::keepWaiting, this);
    }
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
    // Past the deadline the watchdog has shut the socket down, and libcups
    // may have connected again because of it: that is the spooler not
    // answering in time, not the spooler dropping the connection.
    bool Dropped() const { return dropped_ || (held_ && !Expired() && socketId() != heldSocket_); }

private:
    ino_t socketId() const
    {
        struct stat info {};
        return http_ && ::fstat(cups->httpGetFd(http_), &info) == 0 ? info.st_ino : 0;
    }

    // libcups asks at every pause in the waits that ask whether to go on.
    static int keepWaiting(http_t *, void *data)
    {
        auto *self = static_cast<Connection *>(data);
        if (self->Expired())
            return 0;
        if (self->held_ && self->socketId() != self->heldSocket_) {
            self->dropped_ = true;
            return 0;
        }
        self->Arm();
        return 1;
    }

    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_until(lock, deadline_, [this] { return closing_; }))
            return;
        // The request under way fails at once; so does any the exchange
        // still makes on this connection.
        do
            ::shutdown(cups->httpGetFd(http_), SHUT_RDWR);
        while (!wake_.wait_for(lock, ShutdownAgain, [this] { return closing_; }));
    }

    http_t *http_ = nullptr;
    Clock::time_point deadline_;
    bool held_ = false;
    ino_t heldSocket_ = 0;
    bool dropped_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool closing_ = false;
    std::thread watchdog_;
};

struct Queue {
    QByteArray Name;
    bool Stopped = false;
    QString StateMessage;
    QStringList Reasons;
};

// What the spooler says of one job.
struct JobState {
    enum TAnswer { Known, NotFound, NoAnswer } Answer = NoAnswer;
    int State = 0;
    QStringList Reasons;        // the job's
    QStringList PrinterReasons; // its printer's, as the job sees them
    QString PrinterMessage;
    bool Incoming() const { return Reasons.contains(QLatin1String("job-incoming")); }
    bool PrinterStopped() const { return Reasons.contains(QLatin1String("printer-stopped")); }
    bool Ended() const { return State == IPP_JSTATE_CANCELED || State == IPP_JSTATE_ABORTED; }
};

// Something the printer reports that keeps a job from going on: a reason
// that is neither "none" nor a mere report.
bool troubled(const QStringList &reasons)
{
    return std::any_of(reasons.begin(), reasons.end(), [](const QString &reason) {
        return reason != QLatin1String("none") && !reason.endsWith(QLatin1String("-report"));
    });
}

// One exchange with the spooler. It throws EPrinter, or says what became of
// the job.
class Exchange {
public:
    QByteArray Server;
    int Port = 631;
    http_encryption_t Encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    QByteArray User;
    const TSpoolerJob *Job = nullptr;
    Clock::time_point Deadline;

    enum TResult { Unreachable, NoPrinter, Done };
    TResult Result = Unreachable;
    Queue Printer;
    TSpoolerOutcome Outcome;

    void Run();

private:
    EPrinter failure(const Connection &connection, EPrinter::TKind whenAnswered) const;
    EPrinter lastFailure(const Connection &connection) const;
    bool refused(const Connection &connection) const;
    std::vector<Queue> listQueues(Connection &connection);
    int createJob(Connection &connection);
    void sendDocument(Connection &connection, int id);
    JobState ask(Connection &connection, int id) const;
    void follow(Connection &connection, int id, JobState state);
    void settle(const JobState &state);
    void inDoubt(int id, const EPrinter &error);
    [[noreturn]] void createJobLost(const EPrinter &error);
    enum TCancel { Cancelled, AlreadyDone, NotCancelled };
    TCancel cancel(Connection &connection, int id) const;
    Connection fresh(Clock::time_point deadline) const
    {
        return Connection(Server, Port, Encryption, deadline);
    }
    QByteArray printerUri() const;

    qint64 startedAt_ = QDateTime::currentSecsSinceEpoch();
};

EPrinter Exchange::failure(const Connection &connection, EPrinter::TKind whenAnswered) const
{
    EPrinter::TKind kind = whenAnswered;
    if (connection.Dropped())
        kind = EPrinter::ConnectionLost;
    else if (connection.Expired())
        kind = EPrinter::NoAnswer;
    return EPrinter(kind, QString::fromUtf8(Printer.Name));
}

// The spooler answered the last request with a refusal of its own, rather
// than the connection failing.
bool Exchange::refused(const Connection &connection) const
{
    const ipp_status_t status = cups->cupsLastError();
    if (connection.Dropped() || connection.Expired())
        return false;
    // A client error is the spooler's answer, even on a connection it
    // closed after answering (a document it has no room for).
    if (status >= IPP_STATUS_ERROR_BAD_REQUEST && status < IPP_STATUS_ERROR_INTERNAL)
        return true;
    return cups->httpError(connection.Http()) == 0 && status != IPP_STATUS_ERROR_INTERNAL
           && status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// Why the last request on this thread failed: the spooler's own refusal, or
// the connection gone.
EPrinter Exchange::lastFailure(const Connection &connection) const
{
    if (!refused(connection))
        return failure(connection, EPrinter::ConnectionLost);
    EPrinter error(EPrinter::Refused, QString::fromUtf8(Printer.Name));
    error.Status = cups->cupsLastError();
    error.Detail = QString::fromUtf8(cups->cupsLastErrorString());
    return error;
}

QByteArray Exchange::printerUri() const
{
    char uri[HTTP_MAX_URI];
    const QByteArray resource = "/printers/" + Printer.Name;
    cups->httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", Port,
                          resource.constData());
    return QByteArray(uri);
}

std::vector<Queue> Exchange::listQueues(Connection &connection)
{
    ipp_t *request = cups->ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char *const wanted[] = {"printer-name", "printer-state", "printer-state-message",
                                         "printer-state-reasons"};
    cups->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    connection.Arm();
    ipp_t *response = cups->cupsDoRequest(connection.Http(), request, "/");
    const ipp_status_t status = cups->cupsLastError();
    if (!response || (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND)) {
        cups->ippDelete(response);
        throw lastFailure(connection);
    }
    // One group of attributes per queue, the groups separated by an
    // attribute without a name.
    std::vector<Queue> queues;
    Queue queue;
    const auto flush = [&] {
        if (!queue.Name.isEmpty())
            queues.push_back(queue);
        queue = Queue();
    };
    for (ipp_attribute_t *attribute = cups->ippFirstAttribute(response); attribute;
         attribute = cups->ippNextAttribute(response)) {
        const char *name = cups->ippGetName(attribute);
        if (!name || cups->ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
            flush();
            continue;
        }
        const QByteArray key(name);
        if (key == "printer-name")
            queue.Name = QByteArray(cups->ippGetString(attribute, 0, nullptr));
        else if (key == "printer-state")
            queue.Stopped = cups->ippGetInteger(attribute, 0) == IPP_PSTATE_STOPPED;
        else if (key == "printer-state-message")
            queue.StateMessage = QString::fromUtf8(cups->ippGetString(attribute, 0, nullptr));
        else if (key == "printer-state-reasons")
            for (int i = 0; i < cups->ippGetCount(attribute); ++i)
                queue.Reasons << QString::fromUtf8(cups->ippGetString(attribute, i, nullptr));
    }
    flush();
    cups->ippDelete(response);
    return queues;
}

int Exchange::createJob(Connection &connection)
{
    const TSpoolerJob &job = *Job;
    const QByteArray title = job.Title.toUtf8();
    cups_option_t *options = nullptr;
    int count = 0;
    count = cups->cupsAddOption("copies", QByteArray::number(job.Copies).constData(), count, &options);
    count = cups->cupsAddOption("sides", job.Duplex ? "two-sided-long-edge" : "one-sided", count, &options);
    count = cups->cupsAddOption("media", job.Media.constData(), count, &options);
    count = cups->cupsAddOption("media-source", job.MediaSource.constData(), count, &options);
    count = cups->cupsAddOption("orientation-requested", job.Portrait ? "3" : "4", count, &options);
    // The request itself: cupsCreateJob would first ask the spooler twice
    // for all of the printer's attributes, which nothing here reads.
    const QByteArray uri = printerUri();
    ipp_t *request = cups->ippNewRequest(IPP_OP_CREATE_JOB);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, User.constData());
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    cups->cupsEncodeOptions2(request, count, options, IPP_TAG_OPERATION);
    cups->cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    cups->cupsFreeOptions(count, options);
    connection.Arm();
    const QByteArray resource = "/printers/" + Printer.Name;
    ipp_t *response = cups->cupsDoRequest(connection.Http(), request, resource.constData());
    ipp_attribute_t *jobId = response && cups->cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE
                                  ? cups->ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)
                                  : nullptr;
    const int id = jobId ? cups->ippGetInteger(jobId, 0) : 0;
    cups->ippDelete(response);
    return id;
}

void Exchange::sendDocument(Connection &connection, int id)
{
    const QByteArray title = Job->Title.toUtf8();
    const char *queue = Printer.Name.constData();
    connection.Arm();
    if (cups->cupsStartDocument(connection.Http(), queue, id, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        throw lastFailure(connection);
    connection.StayOnThisSocket();
    const QByteArray &document = Job->Document;
    const std::size_t size = static_cast<std::size_t>(document.size());
    for (std::size_t sent = 0; sent < size; sent += WriteChunk) {
        connection.Arm();
        if (cups->cupsWriteRequestData(connection.Http(), document.constData() + sent,
                                       std::min(WriteChunk, size - sent))
            != HTTP_STATUS_CONTINUE) {
            // The spooler may have answered before it closed the connection
            // (no room for the document): its answer says why.
            connection.Arm();
            cups->ippDelete(cups->cupsGetResponse(connection.Http(), "/"));
            throw lastFailure(connection);
        }
    }
    connection.Arm();
    if (cups->cupsFinishDocument(connection.Http(), queue) != IPP_STATUS_OK || connection.Dropped())
        throw lastFailure(connection);
    connection.AnySocket();
}

JobState Exchange::ask(Connection &connection, int id) const
{
    JobState job;
    if (!connection.Http() || connection.Expired())
        return job;
    const QByteArray uri = printerUri();
    ipp_t *request = cups->ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    cups->ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, User.constData());
    static const char *const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message",
                                         "job-printer-state-reasons"};
    cups->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    connection.Arm();
    ipp_t *response = cups->cupsDoRequest(connection.Http(), request, "/");
    const ipp_status_t status = cups->cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND && refused(connection)) {
        cups->ippDelete(response);
        job.Answer = JobState::NotFound;
        return job;
    }
    ipp_attribute_t *state = response ? cups->ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
    if (!state || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        cups->ippDelete(response);
        return job;
    }
    job.Answer = JobState::Known;
    job.State = cups->ippGetInteger(state, 0);
    job.Reasons = keywords(response, "job-state-reasons");
    job.PrinterReasons = keywords(response, "job-printer-state-reasons");
    job.PrinterMessage = text(response, "job-printer-state-message");
    cups->ippDelete(response);
    return job;
}

// The job has its document: it goes, or it waits on its printer.
void Exchange::settle(const JobState &state)
{
    Result = Done;
    Outcome.Printer = QString::fromUtf8(Printer.Name);
    Outcome.Kind = TSpoolerOutcome::Printed;
    if (state.Answer != JobState::Known) {
        // Nothing more was learnt than what the queue said at the start.
        if (Printer.Stopped) {
            Outcome.Kind = TSpoolerOutcome::Held;
            Outcome.StateMessage = Printer.StateMessage;
            Outcome.Reasons = Printer.Reasons;
        }
        return;
    }
    if (state.State == IPP_JSTATE_COMPLETED)
        return;
    if (state.PrinterStopped() || (Printer.Stopped && state.State != IPP_JSTATE_PROCESSING))
        Outcome.Kind = TSpoolerOutcome::Held;
    else if (troubled(state.PrinterReasons))
        Outcome.Kind = TSpoolerOutcome::Waiting;
    if (Outcome.Kind != TSpoolerOutcome::Printed) {
        // The job tells its printer's state; the queue's, read at the start,
        // serves when it does not.
        Outcome.StateMessage = state.PrinterMessage.isEmpty() ? Printer.StateMessage : state.PrinterMessage;
        Outcome.Reasons = troubled(state.PrinterReasons) ? state.PrinterReasons : Printer.Reasons;
    }
}

// The first seconds of a job that has its document: done once it is
// completed, processing for a while on a printer that reports nothing
// wrong, or waiting on a stopped printer; an error when the printing system
// aborts or cancels it.
void Exchange::follow(Connection &connection, int id, JobState state)
{
    const Clock::time_point until = std::min(Deadline, Clock::now() + milliseconds(TSpooler::FollowMs));
    Clock::time_point processingSince{};
    for (;;) {
        if (state.Ended()) {
            EPrinter error(EPrinter::JobStopped, QString::fromUtf8(Printer.Name));
            error.Detail = state.PrinterMessage;
            error.Reasons = state.PrinterReasons;
            throw error;
        }
        if (state.State == IPP_JSTATE_COMPLETED || state.PrinterStopped()
            || (Printer.Stopped && state.State != IPP_JSTATE_PROCESSING))
            break;
        const bool processing = state.State == IPP_JSTATE_PROCESSING && !troubled(state.PrinterReasons)
                                && !state.Reasons.contains(QLatin1String("processing-to-stop-point"));
        if (!processing)
            processingSince = {};
        else if (processingSince == Clock::time_point{})
            processingSince = Clock::now();
        else if (Clock::now() - processingSince >= milliseconds(TSpooler::SettleMs))
            break;
        if (Clock::now() + FollowStep >= until)
            break;
        std::this_thread::sleep_for(FollowStep);
        const JobState next = ask(connection, id);
        // A question left unanswered changes nothing of what is known: the
        // job has its document.
        if (next.Answer != JobState::Known)
            break;
        state = next;
    }
    settle(state);
}

Exchange::TCancel Exchange::cancel(Connection &connection, int id) const
{
    if (!connection.Http())
        return NotCancelled;
    connection.Arm();
    const ipp_status_t status = cups->cupsCancelJob2(connection.Http(), Printer.Name.constData(), id, 0);
    if (status == IPP_STATUS_OK)
        return Cancelled;
    // "Job #n is already completed - can't cancel."
    if (status == IPP_STATUS_ERROR_NOT_POSSIBLE && refused(connection))
        return AlreadyDone;
    return NotCancelled;
}

// The exchange failed after the job was created: before saying so, the
// spooler is asked on a new connection whether the job went after all, and
// a job that did not go is cancelled.
void Exchange::inDoubt(int id, const EPrinter &error)
{
    const Clock::time_point until = Clock::now() + milliseconds(TSpooler::CancelLimitMs);
    {
        Connection asking = fresh(until - milliseconds(TSpooler::CancelLimitMs / 3));
        const JobState state = ask(asking, id);
        if (state.Answer == JobState::NotFound)
            throw EPrinter(EPrinter::JobLost, QString::fromUtf8(Printer.Name));
        if (state.Answer == JobState::Known && !state.Incoming()) {
            if (state.Ended() || Clock::now() >= Deadline) {
                follow(asking, id, state);
                return;
            }
            Connection following = fresh(Deadline);
            follow(following, id, state);
            return;
        }
    }
    Connection cancelling = fresh(until);
    switch (cancel(cancelling, id)) {
    case AlreadyDone: {
        JobState done;
        done.Answer = JobState::Known;
        done.State = IPP_JSTATE_COMPLETED;
        settle(done);
        return;
    }
    case Cancelled:
    case NotCancelled:
        break;
    }
    throw error;
}

// Create-Job's answer was lost: a job the spooler made for it, still
// without its document, is cancelled, so that none is left held.
void Exchange::createJobLost(const EPrinter &error)
{
    Connection connection = fresh(Clock::now() + milliseconds(TSpooler::CancelLimitMs));
    if (!connection.Http())
        throw error;
    const QByteArray uri = printerUri();
    ipp_t *request = cups->ippNewRequest(IPP_OP_GET_JOBS);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, User.constData());
    cups->ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    static const char *const wanted[] = {"job-id", "job-name", "time-at-creation", "job-state-reasons"};
    cups->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    connection.Arm();
    ipp_t *response = cups->cupsDoRequest(connection.Http(), request, "/");
    std::vector<int> lost;
    if (response && cups->cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        // One group per job, the groups separated by an attribute without a name.
        int id = 0;
        QString name;
        qint64 created = 0;
        bool incoming = false;
        const auto flush = [&] {
            if (id > 0 && incoming && name == Job->Title && created >= startedAt_ - 1)
                lost.push_back(id);
            id = 0;
            name.clear();
            created = 0;
            incoming = false;
        };
        for (ipp_attribute_t *attribute = cups->ippFirstAttribute(response); attribute;
             attribute = cups->ippNextAttribute(response)) {
            const char *key = cups->ippGetName(attribute);
            if (!key || cups->ippGetGroupTag(attribute) != IPP_TAG_JOB) {
                flush();
                continue;
            }
            const QByteArray attributeName(key);
            if (attributeName == "job-id")
                id = cups->ippGetInteger(attribute, 0);
            else if (attributeName == "job-name")
                name = QString::fromUtf8(cups->ippGetString(attribute, 0, nullptr));
            else if (attributeName == "time-at-creation")
                created = cups->ippGetInteger(attribute, 0);
            else if (attributeName == "job-state-reasons")
                for (int i = 0; i < cups->ippGetCount(attribute); ++i)
                    incoming = incoming || QByteArray(cups->ippGetString(attribute, i, nullptr)) == "job-incoming";
        }
        flush();
    }
    cups->ippDelete(response);
    for (const int id : lost)
        cancel(connection, id);
    throw error;
}

void Exchange::Run()
{
    cups->cupsSetUser(User.constData());
    Connection connection(Server, Port, Encryption, Deadline);
    if (!connection.Http()) {
        if (connection.Expired())
            throw EPrinter(EPrinter::NoAnswer);
        Result = Unreachable;
        return;
    }

    const std::vector<Queue> queues = listQueues(connection);
    if (queues.empty()) {
        Result = NoPrinter;
        return;
    }
    // The user's own default first (environment, lpoptions), then the
    // spooler's; a default that names no queue gives way to the first one.
    // With one queue there is nothing to choose, and nothing to ask.
    Printer = queues.front();
    if (queues.size() > 1) {
        connection.Arm();
        const char *chosen = cups->cupsGetDefault2(connection.Http());
        const QByteArray wanted = QByteArray(chosen ? chosen : "").split('/').first();
        if (connection.Expired())
            throw EPrinter(EPrinter::NoAnswer);
        const auto found =
            std::find_if(queues.begin(), queues.end(), [&](const Queue &q) { return q.Name == wanted; });
        if (found != queues.end())
            Printer = *found;
    }

    const int id = createJob(connection);
    if (id == 0) {
        const EPrinter error = lastFailure(connection);
        if (error.Kind == EPrinter::Refused)
            throw error;
        createJobLost(error);
    }
    try {
        sendDocument(connection, id);
    } catch (const EPrinter &error) {
        if (error.Kind == EPrinter::Refused) {
            Connection cancelling = fresh(Clock::now() + milliseconds(TSpooler::CancelLimitMs));
            cancel(cancelling, id);
            throw;
        }
        inDoubt(id, error);
        return;
    }
    // Only a job the spooler names back with its document (no longer
    // waiting for it) has been handed over.
    const JobState state = ask(connection, id);
    if (state.Answer == JobState::NotFound)
        throw EPrinter(EPrinter::JobLost, QString::fromUtf8(Printer.Name));
    if (state.Answer != JobState::Known) {
        inDoubt(id, failure(connection, EPrinter::ConnectionLost));
        return;
    }
    if (state.Incoming()) {
        // The connection broke while the document went out.
        inDoubt(id, EPrinter(EPrinter::ConnectionLost, QString::fromUtf8(Printer.Name)));
        return;
    }
    follow(connection, id, state);
}

} // namespace

EPrinter::EPrinter(TKind kind, QString printer)
    : std::runtime_error("printing failed"), Kind(kind), Printer(std::move(printer))
{
}

void TSpooler::Prepare()
{
    CupsLibrary::LoadSoon();
}

TSpoolerOutcome TSpooler::Submit(const TSpoolerJob &job)
{
    // Without libcups this machine has no spooler to print on.
    cups = CupsLibrary::Functions();
    if (!cups)
        return {};
    // The spooler's address is read here, where the program set it up.
    Exchange exchange;
    exchange.Server = QByteArray(cups->cupsServer());
    exchange.Port = cups->ippPort();
    exchange.Encryption = cups->cupsEncryption();
    exchange.User = QByteArray(cups->cupsUser());
    exchange.Job = &job;
    exchange.Deadline = Clock::now() + milliseconds(TimeLimitMs);
    try {
        exchange.Run();
    } catch (EPrinter &error) {
        // A spooler that was reached in this run named its printer then.
        if (error.Printer.isEmpty())
            error.Printer = lastPrinter_;
        else
            lastPrinter_ = error.Printer;
        throw;
    }

    switch (exchange.Result) {
    case Exchange::Unreachable:
        if (!answered_)
            return {};
        throw EPrinter(EPrinter::NoAnswer, lastPrinter_);
    case Exchange::NoPrinter:
        answered_ = true;
        lastPrinter_.clear();
        return {};
    case Exchange::Done:
        break;
    }
    answered_ = true;
    lastPrinter_ = exchange.Outcome.Printer;
    return exchange.Outcome;
}
