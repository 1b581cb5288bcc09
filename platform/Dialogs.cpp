// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "Forms.h"

std::function<int(const QString &text)> MessageDlgHook;
std::function<QString(const QString &folder, const QString &fileName)> PromptForFileNameHook;

namespace {

int showInformation(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    CentreOnScreen(&box);
    ExecModal(box);
    return mrOk;
}

} // namespace

int MessageDlg(const QString &text, TMsgDlgType type, int)
{
    if (MessageDlgHook)
        return MessageDlgHook(text);
    if (type == mtInformation)
        return showInformation(text);

    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text);
    QPushButton *yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.setWindowModality(Qt::ApplicationModal);
    // Centred on the screen, not on the window that asks.
    box.adjustSize();
    CentreOnScreen(&box);
    ExecModal(box);
    if (box.clickedButton() == yes)
        return mrYes;
    if (box.clickedButton() == no)
        return mrNo;
    return mrCancel;
}

QString PromptForFileName(const QString &title, const QString &folder, const QString &fileName,
                          const QString &filter, const QString &suffix)
{
    if (PromptForFileNameHook)
        return PromptForFileNameHook(folder, fileName);
    QFileDialog dialog(nullptr, title, QDir(folder).filePath(fileName), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
