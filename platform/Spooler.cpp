// SPDX-License-Identifier: GPL-3.0-or-later
#include "Spooler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "CupsLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// libcups asks back this often whether to keep waiting (seconds).
constexpr double AskBack = 0.1;
// A connection that could not be made is tried again this soon.
constexpr milliseconds Reconnect(200);
// How often a followed job is asked for: often at first, when most jobs
// end, then less.
constexpr milliseconds FirstSteps(150);
constexpr milliseconds LaterSteps(500);
constexpr milliseconds FirstStepsFor(3000);
// The time given, after the hand-over's deadline, to ask whether a document
// whose answer did not come by then has arrived.
constexpr milliseconds DoubtReserve(3000);
// A job refused its document is cancelled within this time.
constexpr milliseconds CancelAfterRefusal(3000);
// Trouble the printer reports for this long, on a job that goes on, is told.
constexpr milliseconds TroubleFor(1500);

// Set by Hand on the thread of its print, which then follows it: each
// print's thread has its own.
thread_local const TCupsFunctions *cups = nullptr;

struct IppDeleter {
    void operator()(ipp_t *ipp) const { cups->ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// One group of attributes of an answer (a printer, a job, the operation).
class Group {
public:
    std::vector<ipp_attribute_t *> Attributes;

    ipp_attribute_t *find(const char *name) const
    {
        for (ipp_attribute_t *attribute : Attributes)
            if (qstrcmp(cups->ippGetName(attribute), name) == 0)
                return attribute;
        return nullptr;
    }
    QString Text(const char *name) const
    {
        ipp_attribute_t *attribute = find(name);
        const char *value = attribute ? cups->ippGetString(attribute, 0, nullptr) : nullptr;
        return value ? QString::fromUtf8(value) : QString();
    }
    // An integer or an enumeration; fallback when there is none.
    int Integer(const char *name, int fallback = 0) const
    {
        ipp_attribute_t *attribute = find(name);
        return attribute && cups->ippGetCount(attribute) > 0 ? cups->ippGetInteger(attribute, 0) : fallback;
    }
    QStringList Keywords(const char *name) const
    {
        QStringList values;
        if (ipp_attribute_t *attribute = find(name))
            for (int i = 0; i < cups->ippGetCount(attribute); ++i)
                if (const char *value = cups->ippGetString(attribute, i, nullptr))
                    values << QString::fromUtf8(value);
        return values;
    }
};

// The groups of the given tag in an answer, in order: attributes of one
// group follow each other, and a change of tag or an attribute without a
// name ends a group.
std::vector<Group> groups(ipp_t *answer, ipp_tag_t tag)
{
    std::vector<Group> found;
    Group current;
    const auto flush = [&] {
        if (!current.Attributes.empty())
            found.push_back(current);
        current = Group();
    };
    for (ipp_attribute_t *attribute = answer ? cups->ippFirstAttribute(answer) : nullptr; attribute;
         attribute = cups->ippNextAttribute(answer)) {
        if (!cups->ippGetName(attribute) || cups->ippGetGroupTag(attribute) != tag) {
            flush();
            continue;
        }
        current.Attributes.push_back(attribute);
    }
    flush();
    return found;
}

Group firstGroup(ipp_t *answer, ipp_tag_t tag)
{
    std::vector<Group> found = groups(answer, tag);
    return found.empty() ? Group() : found.front();
}

// The spooler's answer to one request, or why there was none.
struct Answer {
    enum THow { Answered, NoAnswer, Lost } How = Lost;
    Ipp Message;
    int Status = 0;
    QString Words; // status-message
    bool Ok() const { return How == Answered && Status <= IPP_STATUS_OK_EVENTS_COMPLETE; }
    // A refusal: the spooler's answer, with an error status.
    bool Refusal() const { return How == Answered && Status > IPP_STATUS_OK_EVENTS_COMPLETE; }
};

// Reads a whole answer body kept in memory, for ippReadIO.
struct Reader {
    const QByteArray *Bytes;
    qsizetype At = 0;
    static ssize_t read(void *data, ipp_uchar_t *buffer, size_t length)
    {
        auto *self = static_cast<Reader *>(data);
        const qsizetype left = self->Bytes->size() - self->At;
        const qsizetype count = std::min<qsizetype>(left, static_cast<qsizetype>(length));
        std::copy_n(self->Bytes->constData() + self->At, count, reinterpret_cast<char *>(buffer));
        self->At += count;
        return count;
    }
};

// Where the spooler is, read where the program set it up.
struct Server {
    QByteArray Host;
    int Port = 631;
    http_encryption_t Encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    QByteArray User;
};

// A connection to the spooler used by one thread. Each request has its own
// deadline: libcups waits in slices of AskBack and asks at the end of each
// whether to go on, which stops at the deadline or when the print is told
// to stop. The answer's body is read here piece by piece under the same
// rule, so that no wait of libcups's goes beyond it.
class Connection {
public:
    Connection(const Server &server, Clock::time_point deadline, const std::atomic<bool> &stop)
        : server_(server), stop_(stop)
    {
        deadline_ = deadline;
        const long long left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || stop_)
            return;
        http_ = cups->httpConnect2(server.Host.constData(), server.Port, nullptr, AF_UNSPEC, server.Encryption, 1,
                                   static_cast<int>(std::min<long long>(left, 30000)), nullptr);
    }
    ~Connection()
    {
        if (http_)
            cups->httpClose(http_);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool Open() const { return http_ != nullptr; }
    bool Expired() const { return stop_ || Clock::now() >= deadline_; }

    // Sends the request (freed here) to the resource, with the document
    // after it, and reads the answer before the deadline.
    Answer Ask(ipp_t *request, const char *resource, Clock::time_point deadline,
               const QByteArray *document = nullptr)
    {
        Answer answer;
        deadline_ = deadline;
        if (!http_) {
            cups->ippDelete(request);
            answer.How = Expired() ? Answer::NoAnswer : Answer::Lost;
            return answer;
        }
        cups->httpSetTimeout(http_, AskBack, &Connection::keepWaiting, this);
        const std::size_t length =
            cups->ippLength(request) + (document ? static_cast<std::size_t>(document->size()) : 0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            http_status_t status = cups->cupsSendRequest(http_, request, resource, length);
            if (status == HTTP_STATUS_CONTINUE && document)
                status = writeDocument(*document);
            // Sent whole, or cut short: the spooler may have answered why
            // (no room for the document) before it closed the connection.
            // An answer whose header came while the request went out has
            // its body still to read.
            if (status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_ERROR)
                status = readAnswer(answer, false);
            else if (status == HTTP_STATUS_OK)
                status = readAnswer(answer, true);
            if (status == HTTP_STATUS_UNAUTHORIZED && attempt == 0 && !Expired()) {
                // The spooler asks who is there (cancelling asks the owner):
                // libcups answers for this user, and the request goes again.
                cups->httpFlush(http_);
                if (cups->cupsDoAuthentication(http_, "POST", resource) == 0)
                    continue;
            }
            break;
        }
        cups->ippDelete(request);
        if (answer.How != Answer::Answered)
            answer.How = Expired() ? Answer::NoAnswer : Answer::Lost;
        return answer;
    }

private:
    static int keepWaiting(http_t *, void *data)
    {
        return static_cast<Connection *>(data)->Expired() ? 0 : 1;
    }

    http_status_t writeDocument(const QByteArray &document)
    {
        constexpr qsizetype Chunk = 64 * 1024;
        for (qsizetype sent = 0; sent < document.size(); sent += Chunk) {
            const http_status_t status = cups->cupsWriteRequestData(
                http_, document.constData() + sent, static_cast<std::size_t>(std::min(Chunk, document.size() - sent)));
            if (status != HTTP_STATUS_CONTINUE)
                return status == HTTP_STATUS_ERROR ? HTTP_STATUS_ERROR : status;
        }
        return HTTP_STATUS_CONTINUE;
    }

    // The answer's header, then its body read here in pieces, then the
    // message read from memory. Returns the HTTP status.
    http_status_t readAnswer(Answer &answer, bool headerRead)
    {
        http_status_t status = HTTP_STATUS_OK;
        if (!headerRead) {
            const http_state_t state = cups->httpGetState(http_);
            do
                status = cups->httpUpdate(http_);
            while (status == HTTP_STATUS_CONTINUE && cups->httpGetState(http_) == state && !Expired());
        }
        if (status != HTTP_STATUS_OK) {
            // Refusals the spooler makes before it reads the request.
            const int refusal = status == HTTP_STATUS_REQUEST_TOO_LARGE ? IPP_STATUS_ERROR_REQUEST_ENTITY
                                : status == HTTP_STATUS_FORBIDDEN       ? IPP_STATUS_ERROR_FORBIDDEN
                                : status == HTTP_STATUS_NOT_FOUND       ? IPP_STATUS_ERROR_NOT_FOUND
                                                                        : 0;
            if (refusal != 0) {
                answer.How = Answer::Answered;
                answer.Status = refusal;
            }
            return status;
        }
        QByteArray body;
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t count = cups->httpRead2(http_, buffer, sizeof buffer);
            if (count <= 0)
                break;
            body.append(buffer, count);
        }
        if (Expired() || cups->httpGetRemaining(http_) > 0)
            return HTTP_STATUS_ERROR;
        Reader reader{&body};
        Ipp message(cups->ippNew());
        if (cups->ippReadIO(&reader, &Reader::read, 1, nullptr, message.get()) != IPP_STATE_DATA)
            return HTTP_STATUS_ERROR; // a broken answer is no answer
        answer.How = Answer::Answered;
        answer.Status = cups->ippGetStatusCode(message.get());
        answer.Words = firstGroup(message.get(), IPP_TAG_OPERATION).Text("status-message");
        answer.Message = std::move(message);
        return status;
    }

    Server server_;
    const std::atomic<bool> &stop_;
    Clock::time_point deadline_{};
    http_t *http_ = nullptr;
};

// What the spooler says of one job and of its printer.
struct JobState {
    enum TAnswer { Known, NotFound, NoAnswer, Broken } Answer = NoAnswer;
    int State = 0;
    QStringList Reasons;
    QString PrinterMessage; // the job's printer message
    QStringList PrinterReasons;
    QString Name;
    qint64 Created = 0;
    bool Incoming() const { return Reasons.contains(QLatin1String("job-incoming")); }
};

struct PrinterState {
    bool Known = false;
    int State = 0;
    QString Message;
    QStringList Reasons;
};

// Something the printer reports that keeps a job from going on: a reason
// that is neither "none" nor a mere report.
bool troubled(const QStringList &reasons)
{
    return std::any_of(reasons.begin(), reasons.end(), [](const QString &reason) {
        return reason != QLatin1String("none") && !reason.endsWith(QLatin1String("-report"))
               && reason != QLatin1String("connecting-to-device") && reason != QLatin1String("cups-waiting-for-job-completed");
    });
}

// Messages of the stock backends that say the printer cannot be reached or
// does not take the data, while the job stays "processing" and no reason
// keyword says so.
bool troubleMessage(const QString &message)
{
    static const char *const starts[] = {
        "The printer may not exist or is unavailable",
        "The printer is not responding",
        "The printer did not respond",
        "The printer is unreachable",
        "The printer is not connected",
        "The printer is offline",
        "The printer is in use",
        "Unable to connect",
        "Unable to locate printer",
        "Unable to open",
        "Unable to send data",
        "Unable to write print data",
        "Unable to contact printer",
        "Waiting for printer to become available",
        "There was an unrecoverable USB error",
        "Printer is busy",
        "Network host",
    };
    for (const char *start : starts)
        if (message.startsWith(QLatin1String(start)))
            return true;
    return false;
}

// A name of the user's lpoptions: "queue" or "queue/instance".
struct DestName {
    QByteArray Queue;
    QByteArray Instance;
    bool isEmpty() const { return Queue.isEmpty(); }
    static DestName of(const QByteArray &name)
    {
        const qsizetype slash = name.indexOf('/');
        return slash < 0 ? DestName{name, {}} : DestName{name.left(slash), name.mid(slash + 1)};
    }
};

// The lines of an lpoptions file: "Default name options" or "Dest name
// options", the keyword in any case.
struct OptionLine {
    bool Default = false;
    DestName Name;
    QByteArray Options;
};

std::vector<OptionLine> optionLines(const QString &path)
{
    std::vector<OptionLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArray keyword = line.left(space).toLower();
        if (keyword != "default" && keyword != "dest")
            continue;
        const QByteArray rest = line.mid(space + 1).trimmed();
        const qsizetype end = rest.indexOf(' ');
        lines.push_back({keyword == "default", DestName::of(end < 0 ? rest : rest.left(end)),
                         end < 0 ? QByteArray() : rest.mid(end + 1)});
    }
    return lines;
}

// The lpoptions files, the system's first: the user's may say otherwise.
QStringList optionFiles()
{
    const QByteArray root = qgetenv("CUPS_SERVERROOT");
    QStringList files{QString::fromLocal8Bit(root.isEmpty() ? QByteArray("/etc/cups") : root)
                      + QStringLiteral("/lpoptions")};
    const QString home = QDir::homePath();
    if (!home.isEmpty())
        files << home + QStringLiteral("/.cups/lpoptions");
    return files;
}

// The user's own default, as libcups finds it for lp: LPDEST, PRINTER
// (but "lp"), the user's lpoptions, the system's; empty when none names
// one, and the spooler's default serves.
DestName userDefault()
{
    if (const QByteArray lpdest = qgetenv("LPDEST"); !lpdest.isEmpty())
        return DestName::of(lpdest);
    if (const QByteArray printer = qgetenv("PRINTER"); !printer.isEmpty() && printer != "lp")
        return DestName::of(printer);
    const QStringList files = optionFiles();
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        for (const OptionLine &line : optionLines(*file))
            if (line.Default)
                return line.Name;
    return {};
}

// The options lpoptions gives the destination (an instance's among them),
// the user's over the system's.
QByteArray destinationOptions(const DestName &name)
{
    QByteArray options;
    for (const QString &file : optionFiles())
        for (const OptionLine &line : optionLines(file))
            if (line.Name.Queue == name.Queue && line.Name.Instance == name.Instance && !line.Options.isEmpty())
                options += ' ' + line.Options;
    return options;
}

// The sheet fixes these; lpoptions does not change them.
bool sheetSetting(const char *option)
{
    static const char *const fixed[] = {"copies", "sides", "media", "media-source", "orientation-requested",
                                        "landscape", "PageSize", "InputSlot", "Duplex", "page-ranges",
                                        "number-up", "fit-to-page", "scaling", "job-name"};
    return std::any_of(std::begin(fixed), std::end(fixed), [option](const char *f) { return qstrcmp(f, option) == 0; });
}

struct Queue {
    QByteArray Name;
    int State = 0;
    QString Message;
    QStringList Reasons;
};

// One print's exchanges with the spooler.
class Exchange {
public:
    explicit Exchange(const std::atomic<bool> &stop) : stop_(stop)
    {
        server_.Host = QByteArray(cups->cupsServer());
        server_.Port = cups->ippPort();
        server_.Encryption = cups->cupsEncryption();
        server_.User = QByteArray(cups->cupsUser());
        cups->cupsSetUser(server_.User.constData());
        // No password is asked for on a terminal the program may have been
        // started from: the local spooler knows its users without one.
        cups->cupsSetPasswordCB2([](const char *, http_t *, const char *, const char *, void *) -> const char * {
            return nullptr;
        }, nullptr);
    }

    bool stopped() const { return stop_; }

    std::unique_ptr<Connection> connect(Clock::time_point deadline) const
    {
        return std::make_unique<Connection>(server_, deadline, stop_);
    }

    // The spooler's socket on this machine, when it is one: its folder
    // missing means no spooler was ever set up here.
    bool noSpoolerHere() const
    {
        return server_.Host.startsWith('/') && !QFileInfo(QFileInfo(QString::fromLocal8Bit(server_.Host)).absolutePath()).isDir();
    }

    QByteArray printerUri(const QByteArray &queue) const
    {
        char uri[HTTP_MAX_URI];
        const QByteArray resource = "/printers/" + queue;
        cups->httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", server_.Port,
                              resource.constData());
        return QByteArray(uri);
    }

    ipp_t *request(ipp_op_t operation, const QByteArray &queue) const
    {
        ipp_t *request = cups->ippNewRequest(operation);
        if (!queue.isEmpty()) {
            const QByteArray uri = printerUri(queue);
            cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
        }
        cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                           server_.User.constData());
        return request;
    }

    // Asks on the connection, or on a new one when it broke: the request is
    // asked again until the deadline while the spooler cannot be reached.
    // Only for requests that change nothing, or whose failure left nothing.
    Answer insist(std::unique_ptr<Connection> &connection, const std::function<ipp_t *()> &make,
                  const char *resource, Clock::time_point deadline) const
    {
        for (;;) {
            if (!connection || !connection->Open())
                connection = connect(deadline);
            const bool reached = connection->Open();
            Answer answer = connection->Ask(make(), resource, deadline);
            if (answer.How != Answer::Lost)
                return answer;
            if (stopped() || Clock::now() + Reconnect >= deadline) {
                // A spooler that could not even be reached does not answer.
                if (!reached)
                    answer.How = Answer::NoAnswer;
                return answer;
            }
            connection.reset();
            std::this_thread::sleep_for(Reconnect);
        }
    }

    // A request of that operation (on the queue, when one is named) that
    // asks for nothing but the attributes named.
    template <std::size_t N>
    Answer attributes(std::unique_ptr<Connection> &connection, ipp_op_t operation, const QByteArray &queue,
                      const char *const (&wanted)[N], Clock::time_point deadline) const
    {
        return insist(
            connection,
            [&] {
                ipp_t *r = request(operation, queue);
                cups->ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(N), nullptr,
                                    wanted);
                return r;
            },
            "/", deadline);
    }

    // How a question that looks the user's printer up was answered: a
    // refusal other than "not found" tells nothing, as a lost answer.
    static Answer::THow lookedUp(const Answer &answer)
    {
        return answer.How == Answer::Answered && !answer.Ok() && answer.Status != IPP_STATUS_ERROR_NOT_FOUND
                   ? Answer::Lost
                   : answer.How;
    }

    JobState job(std::unique_ptr<Connection> &connection, const QByteArray &queue, int id,
                 Clock::time_point deadline) const
    {
        static const char *const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message",
                                             "job-printer-state-reasons", "job-name", "time-at-creation"};
        const Answer answer = insist(
            connection,
            [&] {
                ipp_t *r = request(IPP_OP_GET_JOB_ATTRIBUTES, queue);
                cups->ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
                cups->ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 6, nullptr, wanted);
                return r;
            },
            "/", deadline);
        JobState state;
        if (answer.How != Answer::Answered)
            return state;
        if (answer.Status == IPP_STATUS_ERROR_NOT_FOUND) {
            state.Answer = JobState::NotFound;
            return state;
        }
        const Group attributes = firstGroup(answer.Message.get(), IPP_TAG_JOB);
        state.State = attributes.Integer("job-state");
        if (!answer.Ok() || state.State < IPP_JSTATE_PENDING || state.State > IPP_JSTATE_COMPLETED) {
            state.Answer = JobState::Broken;
            return state;
        }
        state.Answer = JobState::Known;
        state.Reasons = attributes.Keywords("job-state-reasons");
        state.PrinterMessage = attributes.Text("job-printer-state-message");
        state.PrinterReasons = attributes.Keywords("job-printer-state-reasons");
        state.Name = attributes.Text("job-name");
        state.Created = attributes.Integer("time-at-creation");
        return state;
    }

    PrinterState printer(std::unique_ptr<Connection> &connection, const QByteArray &queue,
                         Clock::time_point deadline) const
    {
        static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
        const Answer answer = attributes(connection, IPP_OP_GET_PRINTER_ATTRIBUTES, queue, wanted, deadline);
        PrinterState state;
        if (!answer.Ok())
            return state;
        const Group attributes = firstGroup(answer.Message.get(), IPP_TAG_PRINTER);
        state.State = attributes.Integer("printer-state");
        if (state.State < IPP_PSTATE_IDLE || state.State > IPP_PSTATE_STOPPED)
            return state;
        state.Known = true;
        state.Message = attributes.Text("printer-state-message");
        state.Reasons = attributes.Keywords("printer-state-reasons");
        return state;
    }

    // Cancels a job that has no document; true when it is gone.
    bool cancel(std::unique_ptr<Connection> &connection, const QByteArray &queue, int id,
                Clock::time_point deadline) const
    {
        const Answer answer = insist(
            connection,
            [&] {
                ipp_t *r = request(IPP_OP_CANCEL_JOB, queue);
                cups->ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
                return r;
            },
            "/jobs/", deadline);
        return answer.Ok() || answer.Status == IPP_STATUS_ERROR_NOT_FOUND
               || answer.Status == IPP_STATUS_ERROR_NOT_POSSIBLE;
    }

    // The jobs of this user on the queue, still waiting for their document
    // (or without one: a spooler restarted meanwhile no longer says it
    // waits), named as the sheet and made since the hand-over began.
    std::vector<int> orphans(std::unique_ptr<Connection> &connection, const QByteArray &queue,
                             const QString &title, qint64 since, Clock::time_point deadline, bool *answered) const
    {
        static const char *const wanted[] = {"job-id", "job-name", "time-at-creation", "job-state-reasons",
                                             "number-of-documents"};
        const Answer answer = insist(
            connection,
            [&] {
                ipp_t *r = request(IPP_OP_GET_JOBS, queue);
                cups->ippAddBoolean(r, IPP_TAG_OPERATION, "my-jobs", 1);
                cups->ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
                cups->ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
                return r;
            },
            "/", deadline);
        std::vector<int> found;
        *answered = answer.Ok();
        for (const Group &job : groups(answer.Message.get(), IPP_TAG_JOB))
            if (job.Integer("job-id") > 0 && job.Text("job-name") == title
                && job.Integer("time-at-creation") >= since - 1
                && (job.Keywords("job-state-reasons").contains(QLatin1String("job-incoming"))
                    || job.Integer("number-of-documents", -1) == 0))
                found.push_back(job.Integer("job-id"));
        return found;
    }

    std::vector<Queue> queues(std::unique_ptr<Connection> &connection, Clock::time_point deadline,
                              Answer::THow *how) const
    {
        static const char *const wanted[] = {"printer-name", "printer-state", "printer-state-message",
                                             "printer-state-reasons"};
        const Answer answer = attributes(connection, IPP_OP_CUPS_GET_PRINTERS, {}, wanted, deadline);
        *how = lookedUp(answer);
        std::vector<Queue> found;
        for (const Group &printer : groups(answer.Message.get(), IPP_TAG_PRINTER))
            if (const QString name = printer.Text("printer-name"); !name.isEmpty())
                found.push_back({name.toUtf8(), printer.Integer("printer-state"), printer.Text("printer-state-message"),
                                 printer.Keywords("printer-state-reasons")});
        return found;
    }

    // The queue of that name, when the spooler has it.
    bool exists(std::unique_ptr<Connection> &connection, const QByteArray &queue, Clock::time_point deadline,
                Answer::THow *how) const
    {
        static const char *const wanted[] = {"printer-name"};
        const Answer answer = attributes(connection, IPP_OP_GET_PRINTER_ATTRIBUTES, queue, wanted, deadline);
        *how = lookedUp(answer);
        return answer.Ok();
    }

    QByteArray serverDefault(std::unique_ptr<Connection> &connection, Clock::time_point deadline,
                             Answer::THow *how) const
    {
        static const char *const wanted[] = {"printer-name"};
        const Answer answer = attributes(connection, IPP_OP_CUPS_GET_DEFAULT, {}, wanted, deadline);
        *how = lookedUp(answer);
        return answer.Ok() ? firstGroup(answer.Message.get(), IPP_TAG_PRINTER).Text("printer-name").toUtf8()
                           : QByteArray();
    }

    const std::atomic<bool> &stop_;
    Server server_;
};

EPrinter failure(Answer::THow how, const QByteArray &printer)
{
    return EPrinter(how == Answer::NoAnswer ? EPrinter::NoAnswer : EPrinter::ConnectionLost, QString::fromUtf8(printer));
}

EPrinter refusal(const Answer &answer, const QByteArray &printer)
{
    EPrinter error(EPrinter::Refused, QString::fromUtf8(printer));
    error.Status = answer.Status;
    error.Detail = answer.Words;
    return error;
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

THandOver TSpooler::Hand(const TSpoolerJob &sheet)
{
    printer_.clear();
    jobInDoubt_ = 0;
    orphansPossible_ = false;
    title_ = sheet.Title;
    startedAt_ = QDateTime::currentSecsSinceEpoch();
    // Without libcups this machine has no spooler to print on.
    cups = CupsLibrary::Functions();
    if (!cups)
        return {};
    const Clock::time_point deadline = Clock::now() + milliseconds(TimeLimitMs);
    Exchange exchange(Stop);

    // The user's printer: a spooler that cannot be reached before the
    // deadline is an error, unless none was ever set up here. The default
    // found is asked for alone; the list of queues only when there is none.
    std::unique_ptr<Connection> connection = exchange.connect(deadline);
    if (!connection->Open() && exchange.noSpoolerHere())
        return {};
    Answer::THow how = Answer::Lost;
    const DestName name = userDefault();
    QByteArray queue;
    if (name.isEmpty()) {
        queue = exchange.serverDefault(connection, deadline, &how);
        if (how != Answer::Answered)
            throw failure(how, {});
    } else {
        const bool found = exchange.exists(connection, name.Queue, deadline, &how);
        if (how != Answer::Answered)
            throw failure(how, {});
        if (found)
            queue = name.Queue;
    }
    if (queue.isEmpty()) {
        const std::vector<Queue> queues = exchange.queues(connection, deadline, &how);
        if (how != Answer::Answered)
            throw failure(how, {});
        if (queues.empty())
            return {};
        if (!name.isEmpty())
            throw EPrinter(EPrinter::DefaultGone, QString::fromUtf8(name.Queue));
        // One queue and no default: there is nothing to choose.
        if (queues.size() > 1)
            throw EPrinter(EPrinter::NoDefault);
        queue = queues.front().Name;
    }
    printer_ = queue;
    const QByteArray resource = "/printers/" + queue;

    // Create-Job: the sheet's settings, then what lpoptions gives the
    // destination, as lp sends them.
    const auto createJob = [&] {
        ipp_t *r = exchange.request(IPP_OP_CREATE_JOB, queue);
        const QByteArray title = sheet.Title.toUtf8();
        cups->ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
        cups_option_t *options = nullptr;
        int count = 0;
        const QByteArray extra = destinationOptions(name);
        cups_option_t *given = nullptr;
        const int givenCount = cups->cupsParseOptions(extra.constData(), 0, &given);
        for (int i = 0; i < givenCount; ++i)
            if (!sheetSetting(given[i].name))
                count = cups->cupsAddOption(given[i].name, given[i].value, count, &options);
        cups->cupsFreeOptions(givenCount, given);
        count = cups->cupsAddOption("copies", QByteArray::number(sheet.Copies).constData(), count, &options);
        count = cups->cupsAddOption("sides", sheet.Duplex ? "two-sided-long-edge" : "one-sided", count, &options);
        count = cups->cupsAddOption("media", sheet.Media.constData(), count, &options);
        count = cups->cupsAddOption("media-source", sheet.MediaSource.constData(), count, &options);
        count = cups->cupsAddOption("orientation-requested", sheet.Portrait ? "3" : "4", count, &options);
        cups->cupsEncodeOptions2(r, count, options, IPP_TAG_OPERATION);
        cups->cupsEncodeOptions2(r, count, options, IPP_TAG_JOB);
        cups->cupsFreeOptions(count, options);
        return r;
    };

    int id = 0;
    for (;;) {
        if (!connection->Open())
            connection = exchange.connect(deadline);
        const Answer created = connection->Ask(createJob(), resource.constData(), deadline);
        if (created.Refusal())
            throw refusal(created, queue);
        if (created.How == Answer::Answered) {
            id = firstGroup(created.Message.get(), IPP_TAG_JOB).Integer("job-id");
            if (id <= 0) {
                // A number no job has: the spooler may still have made one.
                orphansPossible_ = true;
                throw EPrinter(EPrinter::BrokenExchange, QString::fromUtf8(queue));
            }
            break;
        }
        // The answer was lost: a job the spooler may have made for it has
        // no document yet. Any is cancelled, then the sheet is asked again.
        orphansPossible_ = true;
        if (created.How == Answer::NoAnswer || Clock::now() + Reconnect >= deadline)
            throw failure(created.How, queue);
        connection.reset();
        bool answered = false;
        while (!answered && !exchange.stopped() && Clock::now() + Reconnect < deadline) {
            std::this_thread::sleep_for(Reconnect);
            for (const int orphan : exchange.orphans(connection, queue, title_, startedAt_, deadline, &answered))
                exchange.cancel(connection, queue, orphan, deadline);
        }
        if (!answered)
            throw failure(Clock::now() >= deadline ? Answer::NoAnswer : Answer::Lost, queue);
        orphansPossible_ = false;
    }

    // Send-Document with the whole sheet.
    jobInDoubt_ = id;
    ipp_t *send = exchange.request(IPP_OP_SEND_DOCUMENT, queue);
    cups->ippAddInteger(send, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    cups->ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    cups->ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
    if (!connection->Open())
        connection = exchange.connect(deadline);
    std::unique_ptr<Connection> sending = std::move(connection);
    const Answer sent = sending->Ask(send, resource.constData(), deadline, &sheet.Document);
    const auto handedOver = [&] {
        jobInDoubt_ = 0;
        THandOver handed;
        handed.NoPrinter = false;
        handed.Printer = QString::fromUtf8(queue);
        handed.JobId = id;
        return handed;
    };
    if (sent.Refusal()) {
        // Refused: the job has no document, and goes.
        std::unique_ptr<Connection> cancelling;
        if (exchange.cancel(cancelling, queue, id, std::max(deadline, Clock::now() + CancelAfterRefusal)))
            jobInDoubt_ = 0;
        throw refusal(sent, queue);
    }
    if (sent.Ok())
        return handedOver();
    // The answer was lost: the spooler is asked on new connections whether
    // the job has its document, until the deadline and for a moment after
    // when the answer was awaited until then. While the connection that
    // carries the document stays open, a job waiting for it may yet get it.
    if (sent.How == Answer::Lost)
        sending.reset();
    const Clock::time_point askUntil = std::max(deadline, std::min(Clock::now(), deadline) + DoubtReserve);
    while (!exchange.stopped() && Clock::now() < askUntil) {
        const JobState state = exchange.job(connection, queue, id, askUntil);
        if (state.Answer == JobState::NotFound) {
            jobInDoubt_ = 0;
            throw EPrinter(EPrinter::JobLost, QString::fromUtf8(queue));
        }
        if (state.Answer == JobState::Known && !state.Incoming())
            return handedOver();
        if (state.Answer == JobState::Known && !sending) {
            // Still waiting for a document that no connection carries.
            if (exchange.cancel(connection, queue, id, deadline))
                jobInDoubt_ = 0;
            throw EPrinter(EPrinter::ConnectionLost, QString::fromUtf8(queue));
        }
        if (state.Answer != JobState::Known)
            connection.reset();
        std::this_thread::sleep_for(Reconnect);
    }
    // What is left (a job still without its document) is for Cleanup.
    throw failure(sent.How, queue);
}

void TSpooler::Cleanup(const std::function<void(const TJobReport &)> &report)
{
    if (!cups || printer_.isEmpty() || (!jobInDoubt_ && !orphansPossible_))
        return;
    const Clock::time_point until = Clock::now() + milliseconds(FollowLimitMs);
    Exchange exchange(Stop);
    std::unique_ptr<Connection> connection;
    while (!Stop && Clock::now() < until) {
        const Clock::time_point deadline = std::min(until, Clock::now() + milliseconds(TimeLimitMs));
        if (jobInDoubt_) {
            JobState state = exchange.job(connection, printer_, jobInDoubt_, deadline);
            // A spooler restarted without its records may give the number
            // to another job: only the sheet's own is looked at.
            if (state.Answer == JobState::Known && (state.Name != title_ || state.Created < startedAt_ - 1))
                state.Answer = JobState::NotFound;
            if (state.Answer == JobState::NotFound) {
                jobInDoubt_ = 0;
                if (!orphansPossible_)
                    return;
            }
            if (state.Answer == JobState::Known && !state.Incoming()) {
                // The document was taken after all: said, and followed.
                THandOver handed;
                handed.NoPrinter = false;
                handed.Printer = QString::fromUtf8(printer_);
                handed.JobId = jobInDoubt_;
                if (state.State < IPP_JSTATE_CANCELED) {
                    TJobReport taken;
                    taken.Kind = TJobReport::Taken;
                    taken.Printer = handed.Printer;
                    taken.JobState = state.State;
                    report(taken);
                }
                jobInDoubt_ = 0;
                if (state.State == IPP_JSTATE_CANCELED || state.State == IPP_JSTATE_ABORTED)
                    return;
                Follow(handed, report);
                return;
            }
            if (jobInDoubt_ && state.Answer == JobState::Known
                && exchange.cancel(connection, printer_, jobInDoubt_, deadline))
                jobInDoubt_ = 0;
        }
        if (orphansPossible_) {
            bool answered = false;
            const std::vector<int> found = exchange.orphans(connection, printer_, title_, startedAt_, deadline, &answered);
            bool all = answered;
            for (const int orphan : found)
                all = exchange.cancel(connection, printer_, orphan, deadline) && all;
            if (all)
                orphansPossible_ = false;
        }
        if (!jobInDoubt_ && !orphansPossible_)
            return;
        connection.reset();
        std::this_thread::sleep_for(LaterSteps);
    }
}

void TSpooler::Follow(const THandOver &handed, const std::function<void(const TJobReport &)> &report)
{
    if (!cups || handed.NoPrinter)
        return;
    const Clock::time_point start = Clock::now();
    const Clock::time_point until = start + milliseconds(FollowLimitMs);
    Exchange exchange(Stop);
    const QByteArray queue = handed.Printer.toUtf8();
    std::unique_ptr<Connection> connection;
    bool everKnown = false;
    Clock::time_point troubleSince{};
    QString toldTrouble;
    TJobReport last;
    last.Printer = handed.Printer;
    while (!Stop) {
        // Nobody waits for these answers: each may take the time left.
        const Clock::time_point deadline = until;
        const JobState job = exchange.job(connection, queue, handed.JobId, deadline);
        if (job.Answer == JobState::NotFound) {
            TJobReport lost = last;
            lost.Kind = TJobReport::Lost;
            report(lost);
            return;
        }
        if (job.Answer == JobState::Known) {
            everKnown = true;
            const PrinterState printer = exchange.printer(connection, queue, deadline);
            TJobReport now;
            now.Printer = handed.Printer;
            now.JobState = job.State;
            now.JobReasons = job.Reasons;
            now.PrinterState = printer.Known ? printer.State : 0;
            now.Message = !job.PrinterMessage.isEmpty() ? job.PrinterMessage : printer.Message;
            now.PrinterReasons = troubled(job.PrinterReasons) || !printer.Known ? job.PrinterReasons : printer.Reasons;
            last = now;
            switch (job.State) {
            case IPP_JSTATE_COMPLETED:
                now.Kind = TJobReport::Completed;
                report(now);
                return;
            case IPP_JSTATE_ABORTED:
            case IPP_JSTATE_CANCELED:
                now.Kind = TJobReport::Stopped;
                report(now);
                return;
            case IPP_JSTATE_HELD:
                now.Kind = TJobReport::Held;
                report(now);
                return;
            default:
                break;
            }
            const bool printerStopped = (printer.Known && printer.State == IPP_PSTATE_STOPPED)
                                        || job.Reasons.contains(QLatin1String("printer-stopped"));
            if (printerStopped && job.State != IPP_JSTATE_PROCESSING) {
                now.Kind = TJobReport::Held;
                report(now);
                return;
            }
            const bool trouble = troubled(now.PrinterReasons) || troubleMessage(now.Message);
            if (!trouble) {
                troubleSince = {};
            } else if (troubleSince == Clock::time_point{}) {
                troubleSince = Clock::now();
            } else if (Clock::now() - troubleSince >= TroubleFor) {
                const QString what = now.Message + QLatin1Char('|') + now.PrinterReasons.join(QLatin1Char(','));
                if (what != toldTrouble) {
                    toldTrouble = what;
                    now.Kind = TJobReport::Waiting;
                    report(now);
                }
            }
        } else {
            connection.reset();
        }
        if (Clock::now() >= until)
            break;
        const milliseconds step = Clock::now() - start < FirstStepsFor ? FirstSteps : LaterSteps;
        for (milliseconds slept(0); slept < step && !Stop; slept += milliseconds(50))
            std::this_thread::sleep_for(milliseconds(50));
    }
    if (!Stop && !everKnown) {
        TJobReport unknown = last;
        unknown.Kind = TJobReport::Unknown;
        report(unknown);
    }
}
