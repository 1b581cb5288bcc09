// SPDX-License-Identifier: GPL-3.0-or-later
#include "Announcer.h"

#include <QAccessible>
#include <QEvent>
#include <QMetaObject>

#include <utility>

// Announce finds or creates the announcer of the element's window and queues the text there. One
// posted call empties the queue, passing each text to Say in order of arrival. Say stores the text
// before signalling, so that whoever reacts reads the new one.
TAnnouncer::TAnnouncer(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Never shown: it draws nothing and takes no room; clients only read it.
    hide();
}

void TAnnouncer::Say(const QString &message)
{
    message_ = message;
    emit Said(message);
    if (!QAccessible::isActive())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 tells a reader an announcement as one (AT-SPI's
    // object:announcement, which Orca 48 speaks at once), from the window
    // it is about.
    QAccessibleAnnouncementEvent event(parentWidget(), message);
#else
    // Qt 6.4 has no announcement: a reader (Orca 43 as Orca 48) speaks a
    // notification when it appears, reading its name, the message. Relied
    // on, for an element that is never shown: Qt 6.4.2's AT-SPI bridge
    // sends ObjectShow as object:state-changed:showing, true, whatever the
    // widget's visibility (qtbase v6.4.2, src/gui/accessible/linux/
    // atspiadaptor.cpp, line 857, AtSpiAdaptor::notify), with the role
    // notification (qspiaccessiblebridge.cpp, line 236); Orca 43.1 speaks an
    // element of that role as it says it shows (orca/scripts/default.py,
    // line 2697, Script.onShowingChanged). tests/e2e/atspi_flow.py ("a
    // reader is told the results at once") fails when the bridge does not.
    QAccessibleEvent event(this, QAccessible::ObjectShow);
#endif
    QAccessible::updateAccessibility(&event);
}

void TAnnouncer::SayLater(const QString &message)
{
    if (pending_.contains(message))
        return;
    // Only the first text into an empty queue posts the call, so this test must precede the
    // append.
    if (pending_.isEmpty())
        QMetaObject::invokeMethod(this, &TAnnouncer::sayPending, Qt::QueuedConnection);
    pending_ << message;
}

void TAnnouncer::sayPending()
{
    // Emptied before the loop, so a text queued by a Said handler posts its own call.
    const QStringList messages = std::exchange(pending_, {});
    for (const QString &message : messages)
        Say(message);
}

void Announce(QWidget *element, const QString &message)
{
    if (!element || message.isEmpty())
        return;
    QWidget *window = element->window();
    auto *announcer = window->findChild<TAnnouncer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcer)
        announcer = new TAnnouncer(window);
    announcer->SayLater(message);
}

void AnnounceDescription(QWidget *window)
{
    if (!ReaderSaysWindowTexts)
        Announce(window, window->accessibleDescription());
}

TStatusLine::TStatusLine(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("StatusLine"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Never shown: it draws nothing and takes no room; clients only read it.
    hide();
    window->installEventFilter(this);
}

bool TStatusLine::eventFilter(QObject *watched, QEvent *event)
{
    // The help leaves the window's description as the window becomes
    // active again after it was left, not as it is left: a reader that
    // reads the first activation late, after a box opened meanwhile, still
    // says it whole.
    if (watched == parent() && !returned_) {
        if (event->type() == QEvent::WindowDeactivate) {
            left_ = true;
        } else if (event->type() == QEvent::WindowActivate && left_) {
            returned_ = true;
            parentWidget()->setAccessibleDescription(QString());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SetWindowHelp(QWidget *window, const QString &help)
{
    auto *line = window->findChild<TStatusLine *>(QString(), Qt::FindDirectChildrenOnly);
    if (!line)
        line = new TStatusLine(window);
    line->SetText(help);
    if (!line->Returned())
        window->setAccessibleDescription(help);
}
