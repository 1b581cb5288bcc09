// SPDX-License-Identifier: GPL-3.0-or-later
// The main block: the application object, then the sequence of Startup.
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include "Forms.h"
#include "Startup.h"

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
    qInstallMessageHandler(reportFatal);
    TApplication application(argc, argv);
    qInstallMessageHandler(nullptr);

    Startup::PrepareApplication(application);
    return Startup::Run(application, Startup::CreateProgramObjects);
}
