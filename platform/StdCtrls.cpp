// SPDX-License-Identifier: GPL-3.0-or-later
#include "StdCtrls.h"

#include <QKeyEvent>
#include <QPalette>

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(32767);
}

void TEdit::SetColor(TColor color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(color));
    setPalette(p);
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() == 1 && (OnKeyPress || charCase_ == ecUpperCase)) {
        char16_t key = typed.at(0).unicode();
        if (OnKeyPress)
            OnKeyPress(this, key);
        if (key == 0)
            return; // discarded: the field never sees it
        if (charCase_ == ecUpperCase)
            key = QChar(key).toUpper().unicode();
        if (key != typed.at(0).unicode() || event->modifiers() & Qt::ControlModifier) {
            // Replaced character: insert it as typed text.
            if (QChar(key).isPrint()) {
                insert(QString(QChar(key)));
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

void TComboBox::SetItems(const QStringList &items)
{
    clear();
    addItems(items);
    setCurrentIndex(-1);
}
