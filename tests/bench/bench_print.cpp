// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of printing, seen from outside the program: from the click on
// "Oui" to the moment the spooler holds the whole document, beside `lp` of
// an empty A4 page to the same queue, in interleaved rounds. Run it under
// tests/e2e/cups.sh, which gives it a private spooler.
//
// The mark is the spooler's own: cupsd receives a document into a temporary
// file of its spool folder and, once the request is whole and accepted,
// renames it d<job>-001 (an IN_MOVED_TO that inotify reports). It is the
// same for whoever sends, and comes before the spooler answers the sender.
//
// Each round starts `lp` once and one copy of the program that prints
// PrintsPerCopy sheets: its first print (which also loads libcups and reads
// the sheet's pictures) and the later ones are counted apart. The copy
// clicks "Oui" once the question has been up for a while, as a user would;
// beside the time to the spooler it reports how long the input stays held
// after "Oui" (until the spooler has the document; the job is followed in
// the background after that), and `lp`'s own end.
//
//   bench_print [--slow] [rounds] [other builds' bench_print...]
// rounds default to 15; the copies of other builds join the same rounds, for
// a comparison. With --slow, everything prints on a queue whose device takes
// 2 s for each job.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"
#include "QuickRpt.h"

extern char **environ;

namespace {

constexpr int PrintsPerCopy = 3;
// How long the question is up before the copy answers it.
constexpr int ThinkingMs = 250;

long long nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double ms(long long ns)
{
    return static_cast<double>(ns) / 1e6;
}

// ------------------------------------------------------------ the copy

// Prints the sheet `prints` times, answering "Oui" itself, and writes one
// line per print: the moment of "Oui" and the moment the command returned.
int printingCopy(int argc, char **argv, int prints)
{
    TApplication app(argc, argv);
    Application->CreateForm(Form1);
    Application->CreateForm(QuickReportImage);
    Application->CreateForm(ProposForm);
    Form1->Image9Click(nullptr);

    long long oui = 0;
    int unexpected = 0;
    QTimer answer;
    answer.setInterval(5);
    long long shownSince = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            shownSince = 0;
            return;
        }
        if (!box->text().startsWith(QStringLiteral("Imprimer le contenu"))) {
            // The printer is ready: any other message is a fault of the rig.
            std::fprintf(stderr, "told: %s\n", qPrintable(box->text()));
            ++unexpected;
            box->buttons().first()->click();
            return;
        }
        if (shownSince == 0)
            shownSince = nowNs();
        if (nowNs() - shownSince < ThinkingMs * 1000000LL)
            return;
        for (QAbstractButton *button : box->buttons())
            if (button->text() == QStringLiteral("&Oui")) {
                shownSince = 0;
                oui = nowNs();
                button->click();
                return;
            }
    });
    answer.start();
    // The input is given back as the hand-over's end is told.
    long long givenBack = 0;
    QObject::connect(QuickReportImage, &TQuickRep::HandedOver, [&] { givenBack = nowNs(); });
    QObject::connect(QuickReportImage, &TQuickRep::PrintFailed, [&] {
        givenBack = nowNs();
        ++unexpected;
    });
    for (int i = 0; i < prints; ++i) {
        oui = 0;
        givenBack = 0;
        Form1->Image11Click(Form1->Image11);
        while (QuickReportImage->Printing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("%lld %lld\n", oui, givenBack);
        std::fflush(stdout);
    }
    answer.stop();
    Application->DestroyObjects();
    return unexpected == 0 ? 0 : 1;
}

// ------------------------------------------------------------ the spool folder

struct Arrival {
    long long At;
    int Job;
};

// Every document the spooler files, with the moment it was filed.
class SpoolWatch {
public:
    explicit SpoolWatch(const QByteArray &folder)
    {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.constData(), IN_MOVED_TO) < 0) {
            std::perror("inotify");
            std::exit(1);
        }
        if (::pipe2(stop_, O_CLOEXEC) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        thread_ = std::thread([this] { watch(); });
    }
    ~SpoolWatch()
    {
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
        ::close(fd_);
    }

    std::size_t Count()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_.size();
    }
    // The n-th arrival (from 0), waiting for it at most ten seconds.
    Arrival At(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return arrivals_.size() > n; })) {
            std::fprintf(stderr, "no document reached the spooler\n");
            std::exit(1);
        }
        return arrivals_[n];
    }

private:
    void watch()
    {
        alignas(inotify_event) char buffer[4096];
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            ::poll(fds, 2, -1);
            const long long at = nowNs();
            if (fds[1].revents)
                return;
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                int job = 0;
                if (event->len > 0 && std::sscanf(event->name, "d%d-001", &job) == 1) {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    arrivals_.push_back({at, job});
                    arrived_.notify_all();
                }
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Arrival> arrivals_;
};

// Waits until the printer has taken the job (the capture backend's title
// file), so that a round starts on an idle spooler.
void waitPrinted(int job)
{
    const QString title = qEnvironmentVariable("QUOBELIN_CUPS_CAPTURE") + QStringLiteral("/%1.title").arg(job);
    for (int i = 0; i < 2000; ++i) {
        if (QFile::exists(title))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "job %d never reached the printer\n", job);
    std::exit(1);
}

pid_t spawn(const std::vector<std::string> &arguments, int output)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitEnd(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

struct Figure {
    double Median, Min, Max;
};

Figure figure(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void line(const char *what, const std::vector<double> &values)
{
    const Figure f = figure(values);
    std::printf("  %-38s %8.2f [%.2f-%.2f]\n", what, f.Median, f.Min, f.Max);
}

// A queue whose device takes 2 s for each job, then stores it as the
// capture backend does, made the default.
void slowQueue()
{
    const QString backends = QFileInfo(qEnvironmentVariable("CUPS_SERVER")).absolutePath() + QStringLiteral("/bin/backend");
    QFile script(backends + QStringLiteral("/slow"));
    if (!script.open(QIODevice::WriteOnly))
        std::exit(1);
    script.write("#!/bin/sh\n"
                 "if [ $# -eq 0 ]; then echo 'direct slow \"Unknown\" \"slow device\"'; exit 0; fi\n"
                 "sleep 2\n"
                 "DEVICE_URI=\"capture:${DEVICE_URI#slow:}\" exec \"$(dirname \"$0\")/capture\" \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string uri = "slow:" + qEnvironmentVariable("QUOBELIN_CUPS_CAPTURE").toStdString();
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (waitEnd(spawn({"lpadmin", "-p", "lente", "-E", "-v", uri}, null)) != 0
        || waitEnd(spawn({"lpadmin", "-d", "lente"}, null)) != 0) {
        std::fprintf(stderr, "cannot add the slow queue\n");
        std::exit(1);
    }
    qputenv("QUOBELIN_CUPS_QUEUE", "lente");
    ::close(null);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("QUOBELIN_CUPS_SPOOL")) {
        std::fprintf(stderr, "run under tests/e2e/cups.sh\n");
        return 2;
    }
    if (argc == 3 && std::string(argv[1]) == "--prints")
        return printingCopy(argc, argv, std::atoi(argv[2]));
    const std::string self = argv[0];
    const bool slow = argc > 1 && std::string(argv[1]) == "--slow";
    if (slow) {
        --argc;
        ++argv;
        slowQueue();
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    // The empty page, as the program lays out a page for the printer.
    QTemporaryDir folder;
    const QString emptyPage = folder.filePath(QStringLiteral("empty.pdf"));
    {
        QApplication app(argc, argv);
        TQuickRep empty;
        empty.ReportTitle = QStringLiteral("empty page");
        QFile file(emptyPage);
        if (!file.open(QIODevice::WriteOnly) || file.write(empty.RenderPdf(TSpooler::Resolution)) <= 0)
            return 1;
    }
    const std::string queue = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE").toStdString();
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

    SpoolWatch spool(qgetenv("QUOBELIN_CUPS_SPOOL"));
    struct Copies {
        std::string Program;
        std::vector<double> FirstSpool, FirstHeld, LaterSpool, LaterHeld;
    };
    std::vector<Copies> builds{{self, {}, {}, {}, {}}};
    for (int i = 2; i < argc; ++i)
        builds.push_back({argv[i], {}, {}, {}, {}});
    std::vector<double> lpSpool, lpEnd;
    const auto lp = [&] {
        const std::size_t before = spool.Count();
        const long long start = nowNs();
        const pid_t pid = spawn({"lp", "-d", queue, "-t", "empty page", emptyPage.toStdString()}, null);
        const int code = waitEnd(pid);
        const long long ended = nowNs();
        if (code != 0) {
            std::fprintf(stderr, "lp failed (%d)\n", code);
            std::exit(1);
        }
        const Arrival arrival = spool.At(before);
        lpSpool.push_back(ms(arrival.At - start));
        lpEnd.push_back(ms(ended - start));
        waitPrinted(arrival.Job);
    };
    const auto program = [&](Copies &build) {
        const std::size_t before = spool.Count();
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            std::exit(1);
        const pid_t pid = spawn({build.Program, "--prints", std::to_string(PrintsPerCopy)}, out[1]);
        ::close(out[1]);
        FILE *lines = ::fdopen(out[0], "r");
        long long oui = 0, returned = 0;
        for (std::size_t i = 0; std::fscanf(lines, "%lld %lld", &oui, &returned) == 2; ++i) {
            const Arrival arrival = spool.At(before + i);
            if (oui == 0 || arrival.At < oui || arrival.At > returned) {
                std::fprintf(stderr, "print %zu: the document did not arrive between Oui and the end\n", i);
                std::exit(1);
            }
            (i == 0 ? build.FirstSpool : build.LaterSpool).push_back(ms(arrival.At - oui));
            (i == 0 ? build.FirstHeld : build.LaterHeld).push_back(ms(returned - oui));
            waitPrinted(arrival.Job);
        }
        std::fclose(lines);
        if (waitEnd(pid) != 0 || spool.Count() != before + PrintsPerCopy) {
            std::fprintf(stderr, "a copy of the program failed\n");
            std::exit(1);
        }
    };
    for (int round = 0; round < rounds; ++round) {
        // lp goes first in every other round, the builds in turn.
        if (round % 2 == 0)
            lp();
        for (std::size_t b = 0; b < builds.size(); ++b)
            program(builds[(b + static_cast<std::size_t>(round)) % builds.size()]);
        if (round % 2 == 1)
            lp();
    }

    std::printf("  to the document at the spooler, ms (%d interleaved rounds; %d later prints)\n", rounds,
                rounds * (PrintsPerCopy - 1));
    line("lp of an empty A4 page, from its start", lpSpool);
    const double lpMedian = figure(lpSpool).Median;
    for (const Copies &build : builds) {
        if (builds.size() > 1)
            std::printf("  %s\n", build.Program.c_str());
        line("Imprimer, first print, from Oui", build.FirstSpool);
        line("Imprimer, later prints, from Oui", build.LaterSpool);
        std::printf("  ratio to lp: first print %.2f, later prints %.2f\n", figure(build.FirstSpool).Median / lpMedian,
                    figure(build.LaterSpool).Median / lpMedian);
    }
    std::printf("  what the user waits for, ms: until lp ends, until the input is given back after Oui\n");
    line("lp of an empty A4 page, to its end", lpEnd);
    for (const Copies &build : builds) {
        if (builds.size() > 1)
            std::printf("  %s\n", build.Program.c_str());
        line("Imprimer, first print, input back", build.FirstHeld);
        line("Imprimer, later prints, input back", build.LaterHeld);
        std::printf("  ratio to lp's end: first print %.2f, later prints %.2f\n",
                    figure(build.FirstHeld).Median / figure(lpEnd).Median,
                    figure(build.LaterHeld).Median / figure(lpEnd).Median);
    }
    return 0;
}
