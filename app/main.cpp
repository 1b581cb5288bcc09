// SPDX-License-Identifier: GPL-3.0-or-later
// The main block: the application object, the three objects in their order,
// the event loop, and the end.
#include <QMessageBox>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include <cxxabi.h>

#include "Forms.h"
#include "Impression.h"
#include "Pictures.h"
#include "Principal.h"
#include "Propos.h"

namespace {

// Qt stops the process when no display can be opened; say it plainly instead.
void reportFatal(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg && !Application) {
        std::fprintf(stderr, "QUOBelin : impossible d'ouvrir l'affichage. "
                             "Le programme a besoin d'une session graphique (DISPLAY).\n");
        std::_Exit(1);
    }
    if (type == QtFatalMsg)
        std::abort();
}

QString errorKind()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("Exception");
    int status = 0;
    char *name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString kind = QString::fromLatin1(status == 0 && name ? name : type->name());
    std::free(name);
    return kind;
}

// Start-up errors are not caught by any handler: the run-time reports them
// and the program ends with exit code 1.
int reportStartupFailure(const QString &message)
{
    const QString text = QStringLiteral("Exception %1 dans le module %2.\n%3")
                             .arg(errorKind(), QCoreApplication::applicationFilePath(), message);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur d'application"), text,
                    QMessageBox::Ok);
    box.exec();
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(reportFatal);
    TApplication application(argc, argv);
    qInstallMessageHandler(nullptr);

    Application->HelpFile = QStringLiteral("C:\\Quobelin\\Quobelin.hlp");
    Application->Title = QStringLiteral("QUOBelin ( Version 1.1 )");
    QIcon icon(QString::fromLatin1(Pictures::Icon32));
    icon.addFile(QString::fromLatin1(Pictures::Icon128));
    Application->SetIcon(icon);
    try {
        Application->CreateForm(Form1);
        Application->CreateForm(QuickReportImage);
        Application->CreateForm(ProposForm);
    } catch (const std::exception &e) {
        return reportStartupFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        return reportStartupFailure(QString());
    }
    Application->Run();
    Application->DestroyObjects();
    return 0;
}
