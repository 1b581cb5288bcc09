// SPDX-License-Identifier: GPL-3.0-or-later
#include "Announcer.h"

#include <QAccessible>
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
    // A reader speaks a notification when it appears.
    QAccessibleEvent event(this, QAccessible::ObjectShow);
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
