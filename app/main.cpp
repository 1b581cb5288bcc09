// SPDX-License-Identifier: GPL-3.0-or-later
// The main block: the application object, then the sequence of Startup.
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include <fontconfig/fontconfig.h>

#include "Forms.h"
#include "Startup.h"
#include "WindowSystemExit.h"

namespace {

// Qt stops the process when no display can be opened; say it plainly instead.
void reportFatal(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg && !Application) {
        std::fprintf(stderr, "%s\n",
                     Startup::NoDisplayMessage(std::getenv("QT_QPA_PLATFORM"), std::getenv("XDG_SESSION_TYPE"))
                         .c_str());
        std::_Exit(1);
    }
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    // The program reads no command line: Qt gets the program's name alone,
    // so that its own options (-reverse, -style, -title...) change nothing.
    // The window system is the program's choice only where the user made
    // none (Startup::WindowSystemFor).
    char platformOption[] = "-platform";
    const char *windowSystem = Startup::WindowSystemFor(std::getenv("QT_QPA_PLATFORM"), std::getenv("XDG_SESSION_TYPE"),
                                                        std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("DISPLAY"));
    std::string platform = windowSystem ? windowSystem : "";
    std::vector<char *> qtArgv;
    if (argc > 0) {
        qtArgv.push_back(argv[0]);
        if (windowSystem) {
            qtArgv.push_back(platformOption);
            qtArgv.push_back(platform.data());
        }
    }
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArgv.size()) - 1;
    // fontconfig reads its configuration and its lists of fonts, a good part
    // of the start-up, on a thread of its own while the application object
    // connects to the display; the windows' first text waits for it.
    // A new thread starts on its parent's core, where it would take turns
    // with the main thread: it is kept off that core.
    const int mainCore = sched_getcpu();
    std::thread fontconfig([mainCore] {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        if (mainCore >= 0 && sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 1) {
            CPU_CLR(static_cast<std::size_t>(mainCore), &cores);
            sched_setaffinity(0, sizeof cores, &cores);
        }
        FcInit();
    });
    qInstallMessageHandler(reportFatal);
    TApplication application(qtArgc, qtArgv.data());
    qInstallMessageHandler(nullptr);

    Startup::PrepareApplication(application);
    fontconfig.join();
    const int result = Startup::Run(application, Startup::CreateProgramObjects);
    Startup::SettleWindowSystem();
    return result;
}
