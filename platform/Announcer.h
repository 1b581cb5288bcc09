// SPDX-License-Identifier: GPL-3.0-or-later
// Spoken notices: a message that a screen reader speaks at once, whatever
// holds the focus, the way it reads a desktop notification. Each window
// has one announcer, an element of its own that draws nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class TAnnouncer : public QWidget {
    Q_OBJECT
public:
    explicit TAnnouncer(QWidget *window);

    // The last message said; what a client reads of the announcer.
    QString Message() const { return message_; }
    void Say(const QString &message);

    // Says the message once the event being handled is done, after those
    // asked for before it; the same message asked for again before then is
    // said once.
    void SayLater(const QString &message);

signals:
    // Each message, as it is said.
    void Said(const QString &message);

private:
    void sayPending();

    QString message_;
    QStringList pending_;
};

// Says the message through the announcer of the element's window, once the
// event being handled is done: a focus change the handler made is read
// first.
void Announce(QWidget *element, const QString &message);

// Says the window's description (what it tells of itself, its keys for
// instance) where a reader does not say it with the window, once the event
// being handled is done.
void AnnounceDescription(QWidget *window);
