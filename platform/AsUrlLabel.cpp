// SPDX-License-Identifier: GPL-3.0-or-later
#include "AsUrlLabel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>

#include <exception>

#include "Dispatch.h"

namespace {

QString noOpenerText(const QString &address)
{
    return QStringLiteral("Aucun programme n'a pu ouvrir l'adresse « %1 »").arg(address);
}

// Told once the program takes input again: while a print holds it back, its
// box could not be answered.
void reportOpenFailure(const QString &text)
{
    WhenInputFree([text] { ReportError(std::make_exception_ptr(EUrlOpenError(text.toStdString()))); });
}

} // namespace

std::function<bool(const QUrl &)> TAsUrlLabel::UrlOpener = &TAsUrlLabel::OpenOnDesktop;

bool TAsUrlLabel::OpenOnDesktop(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // The opener may run the mail program or the browser until it closes:
    // its end is waited for by the event loop, and the window goes on.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const QString address = url.toDisplayString();
    QObject::connect(process, &QProcess::errorOccurred, process, [process, address](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash also ends it: told below
        process->deleteLater();
        reportOpenFailure(noOpenerText(address));
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, address](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && code == 0)
                             return;
                         reportOpenFailure(
                             QStringLiteral("Le programme chargé d'ouvrir l'adresse « %1 » a échoué").arg(address));
                     });
    // Once the program ends, an opener still running is no longer waited
    // for, and its end is told to no one.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                     [process] { process->disconnect(); });
    process->start();
    return true;
}

TAsUrlLabel::TAsUrlLabel(QWidget *parent) : TLabel(parent)
{
    HoverFont = font();
    HoverFont.setUnderline(true);
    setCursor(Qt::PointingHandCursor);
}

QString TAsUrlLabel::TrimmedUrl(const QString &url)
{
    // Blanks and control characters are the characters up to U+0020.
    auto trimmed = [](QChar c) { return c.unicode() <= 0x20; };
    // For " a " start stops at 1 and end at 2, giving "a"; an all-blank text brings start up to
    // end and gives an empty string.
    int start = 0;
    int end = int(url.size());
    while (start < end && trimmed(url.at(start)))
        ++start;
    while (end > start && trimmed(url.at(end - 1)))
        --end;
    return url.mid(start, end - start);
}

void TAsUrlLabel::enterEvent(QEnterEvent *event)
{
    TLabel::enterEvent(event);
    // A second enter without a leave would save the hover look as the normal one.
    if (hovered_)
        return;
    hovered_ = true;
    normal_ = {Caption(), Font(), FontColor(), Alignment(), Layout()};
    if (!HoverCaption.isEmpty())
        SetCaption(HoverCaption);
    SetFont(HoverFont);
    SetFontColor(HoverFontColor);
    SetAlignment(HoverAlignment);
    SetLayout(HoverLayout);
    repaint();
}

void TAsUrlLabel::leaveEvent(QEvent *event)
{
    TLabel::leaveEvent(event);
    if (!hovered_)
        return;
    hovered_ = false;
    SetCaption(normal_.caption);
    SetFont(normal_.font);
    SetFontColor(normal_.fontColor);
    SetAlignment(normal_.alignment);
    SetLayout(normal_.layout);
    repaint();
}

void TAsUrlLabel::mousePressEvent(QMouseEvent *event)
{
    click_.Press(event);
}

void TAsUrlLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    click_.DoubleClick(event);
}

void TAsUrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (click_.Release(event, rect()))
        Click();
}

void TAsUrlLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Keypad Enter carries KeypadModifier, so that one is ignored; with another, such as Ctrl,
        // the key goes to the base class.
        if (event->modifiers() & ~Qt::KeypadModifier) {
            break;
        }
        event->accept();
        // A held key is consumed but opens the address once.
        if (!event->isAutoRepeat())
            Click();
        return;
    default:
        break;
    }
    TLabel::keyPressEvent(event);
}

void TAsUrlLabel::Click()
{
    if (BlockedByModal(this))
        return;
    Dispatch([this] { Open(); });
}

// The address goes to the desktop as a URL, never through a shell; when
// nothing could open it, the user is told which address it was (by the
// desktop's opener, once it has ended).
void TAsUrlLabel::Open()
{
    const QString address = TrimmedUrl(url_);
    if (address.isEmpty())
        return;
    QUrl target(address, QUrl::TolerantMode);
    if (target.scheme().isEmpty())
        target = QUrl::fromUserInput(address);
    if (UrlOpener && !UrlOpener(target))
        throw EUrlOpenError(noOpenerText(address).toStdString());
}
