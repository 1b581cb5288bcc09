// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of a window's commands, taken from anywhere in the window. They
// are taken as the key reaches the element that holds the focus, in the
// order the keys were typed: a screen reader's bridge holds each typed key
// until the reader has said whether it takes it, and a key taken before
// that (as a shortcut is) would run its command before the keys typed
// ahead of it have reached their field.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

class TWindowKeys : public QObject {
    Q_OBJECT
public:
    // The window's keys, made on first use.
    static TWindowKeys *Of(QWidget *window);

    // The command runs once per press of the key (a key held down runs it
    // once), whichever element of the window holds the focus; the owner's
    // keys can be forgotten together.
    void Add(const QObject *owner, const QKeySequence &key, const std::function<void()> &command);
    void RemoveFor(const QObject *owner);

    // Runs the command of the key, if the window has one; true when taken.
    bool Take(QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TWindowKeys(QWidget *window);
    void watch(QObject *object);

    struct Entry {
        const QObject *owner;
        QKeySequence key;
        std::function<void()> command;
    };
    QWidget *window_;
    QList<Entry> entries_;
};
