// SPDX-License-Identifier: GPL-3.0-or-later
// Event handler types shared by every element of the layer.
#pragma once

#include <functional>

class QObject;

// Horizontal placement of a text in its box, shared by labels and reports.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// A window's or a field's frame: the system's one, or none.
enum TBorderStyle { bsSingle, bsNone };

// A handler that receives the element that raised the event.
using TNotifyEvent = std::function<void(QObject *Sender)>;
// A key-press handler: it may replace the typed character; 0 discards it.
using TKeyPressEvent = std::function<void(QObject *Sender, char16_t &Key)>;

// Binds a member handler to its object, as the form designer does.
template <class C>
TNotifyEvent Bind(C *object, void (C::*handler)(QObject *))
{
    return [object, handler](QObject *sender) { (object->*handler)(sender); };
}

template <class C>
TKeyPressEvent Bind(C *object, void (C::*handler)(QObject *, char16_t &))
{
    return [object, handler](QObject *sender, char16_t &key) { (object->*handler)(sender, key); };
}
