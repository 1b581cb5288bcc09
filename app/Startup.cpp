// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include <QApplication>
#include <QIcon>
#include <QScopeGuard>
#include <QMessageBox>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#include <cxxabi.h>

#include "CloseRequest.h"
#include "Design.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Impression.h"
#include "Pictures.h"
#include "Principal.h"
#include "Propos.h"

namespace Startup {

namespace {

// The demangled name of the exception being handled.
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

// Called while the exception is being handled: its type names the kind.
int reportFailure(const QString &message)
{
    const QString text = QStringLiteral("Exception %1 dans le module %2.\n%3")
                             .arg(errorKind(), QCoreApplication::applicationFilePath(), message);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur d'application"), text, QMessageBox::Ok);
    box.exec();
    return 1;
}

} // namespace

const char *DesktopEntryId()
{
    return QUOBELIN_APP_ID;
}

std::string NoDisplayMessage(const char *platform, const char *sessionType)
{
    const bool asked = platform && *platform;
    const bool wayland = asked ? std::strncmp(platform, "wayland", 7) == 0
                               : sessionType && std::strcmp(sessionType, "wayland") == 0;
    return std::string("QUOBelin : impossible d'ouvrir l'affichage. "
                       "Le programme a besoin d'une session graphique (")
        + (wayland ? "WAYLAND_DISPLAY" : "DISPLAY") + ").";
}

const char *WindowSystemFor(const char *asked, const char *sessionType, const char *desktops, const char *display)
{
    if ((asked && *asked) || !sessionType || std::strcmp(sessionType, "wayland") != 0 || !display || !*display
        || !desktops)
        return nullptr;
    for (const char *desktop = desktops; *desktop;) {
        const char *end = std::strchr(desktop, ':');
        const std::size_t length = end ? std::size_t(end - desktop) : std::strlen(desktop);
        if (length == 5 && std::strncmp(desktop, "GNOME", 5) == 0)
            return "xcb;wayland";
        if (!end)
            break;
        desktop = end + 1;
    }
    return nullptr;
}

void PrepareApplication(TApplication &application)
{
    application.HelpFile = QStringLiteral("C:\\Quobelin\\Quobelin.hlp");
    application.Title = QStringLiteral("QUOBelin ( Version 1.1 )");
    // Built from the stored pictures: a QIcon given a file name probes its
    // type and loads every image plugin.
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(ReadPicture(QString::fromLatin1(Pictures::Icon32))));
    icon.addPixmap(QPixmap::fromImage(ReadPicture(QString::fromLatin1(Pictures::Icon128))));
    application.SetIcon(icon);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryId()));
    InstallCloseRequestFilter(application);
}

void CreateProgramObjects()
{
    // Qt lays out a new line edit's text in the application's font before
    // the edit takes its window's: with the application's own font that
    // would load a font used nowhere at start-up. The windows' font stands
    // in for it while they are built; every element has its font by then.
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(PixelFont(QString::fromLatin1(design::WindowFontFamily), design::WindowFontHeight));
    const auto restore = qScopeGuard([&applicationFont] { QApplication::setFont(applicationFont); });
    Application->CreateForm(Form1);
    Application->CreateForm(QuickReportImage);
    Application->CreateForm(ProposForm);
}

int Run(TApplication &application, const std::function<void()> &createObjects)
{
    try {
        createObjects();
    } catch (const std::exception &e) {
        return reportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        return reportFailure(QString());
    }
    application.Run();
    application.DestroyObjects();
    return 0;
}

} // namespace Startup
