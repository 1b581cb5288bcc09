// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowKeys.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The key as the window's keys name it: a key of the keypad (its digits, its
// Enter) is the key it is, whatever marks it as the keypad's.
QKeySequence pressedKey(const QKeyEvent *event)
{
    return QKeySequence(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
}

} // namespace

TWindowKeys *TWindowKeys::Of(QWidget *window)
{
    if (auto *keys = window->findChild<TWindowKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return keys;
    return new TWindowKeys(window);
}

TWindowKeys::TWindowKeys(QWidget *window) : QObject(window), window_(window)
{
    watch(window);
}

// Every element of the window sees its keys through this filter: an
// element's own filter runs after the application's (where a reader's
// bridge holds the typed keys), before the element takes the key.
void TWindowKeys::watch(QObject *object)
{
    if (!object->isWidgetType() || (object != window_ && static_cast<QWidget *>(object)->isWindow()))
        return;
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

void TWindowKeys::Add(const QObject *owner, const QKeySequence &key, const std::function<void()> &command)
{
    entries_.append({owner, key, command});
}

void TWindowKeys::RemoveFor(const QObject *owner)
{
    entries_.removeIf([owner](const Entry &entry) { return entry.owner == owner; });
}

bool TWindowKeys::Take(QKeyEvent *event)
{
    // A key held down runs its command once.
    for (const Entry &entry : entries_) {
        if (entry.key != pressedKey(event))
            continue;
        event->accept();
        if (!event->isAutoRepeat())
            entry.command();
        return true;
    }
    return false;
}

bool TWindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        break;
    case QEvent::KeyPress:
        // Where the key first arrives, the element that holds the focus:
        // it goes on up to the window only when the element leaves it.
        if (static_cast<QWidget *>(watched)->window() == window_ && Take(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
