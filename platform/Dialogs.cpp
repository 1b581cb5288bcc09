// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QMessageBox>
#include <QPushButton>

#include "Forms.h"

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
    CentreOnScreen(&box);
    box.exec();
    if (box.clickedButton() == yes)
        return mrYes;
    if (box.clickedButton() == no)
        return mrNo;
    return mrCancel;
}
