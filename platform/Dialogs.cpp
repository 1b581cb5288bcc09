// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

std::function<int(const QString &text)> MessageDlgHook;

int MessageDlg(const QString &text, TMsgDlgType, int)
{
    if (MessageDlgHook)
        return MessageDlgHook(text);

    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text);
    QPushButton *yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.setWindowModality(Qt::ApplicationModal);
    // Centred on the screen, not on the window that asks.
    box.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        box.move(area.x() + (area.width() - box.width()) / 2,
                 area.y() + (area.height() - box.height()) / 2);
    }
    box.exec();
    if (box.clickedButton() == yes)
        return mrYes;
    if (box.clickedButton() == no)
        return mrNo;
    return mrCancel;
}
