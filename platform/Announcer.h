// SPDX-License-Identifier: GPL-3.0-or-later
// Spoken notices: a message that a screen reader speaks at once, whatever
// holds the focus, the way it reads a desktop notification. Each window
// has one announcer, an element of its own that draws nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

// What a screen reader says by itself as a window becomes active. Beside
// Qt 6.4 (Debian 12), Orca 43 says a window's description and a box's lines
// of text; beside Qt 6.8 (Debian 13), Orca 48 says a window's name and role
// (and a box's description) only, and speaks announcements, which Qt 6.8
// sends (QAccessibleAnnouncementEvent).
constexpr bool ReaderSaysWindowTexts = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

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

// The window's status line, for a reader only: it draws nothing and reads
// as the window's status bar, which a reader says where the user asks for
// it (Orca 43 and 48: Insert+KP_Enter twice), never by itself.
class TStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit TStatusLine(QWidget *window);

    QString Text() const { return text_; }
    void SetText(const QString &text) { text_ = text; }
    // Whether its window became active again after it was left.
    bool Returned() const { return returned_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString text_;
    bool left_ = false;
    bool returned_ = false;
};

// What the window tells of itself (the keys of its commands): said with the
// window as it first becomes active, and afterwards where the user asks for
// it. It is the window's description until the window becomes active again
// after it was left (Orca 43 says a window's description each time it
// becomes active: after every box), and the text of its status line.
void SetWindowHelp(QWidget *window, const QString &help);
