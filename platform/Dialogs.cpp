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

// Shows the box modally, centred on the screen rather than on the window
// that asks, and returns once it is answered.
void showCentred(QMessageBox &box, QPushButton *defaultButton, QPushButton *escapeButton)
{
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    CentreOnScreen(&box);
    ExecModal(box);
}

} // namespace

int MessageDlg(const QString &text, TMsgDlgType type, int)
{
    if (MessageDlgHook)
        return MessageDlgHook(text);
    if (type == mtInformation) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text);
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        showCentred(box, ok, ok);
        return mrOk;
    }

    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text);
    QPushButton *yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    showCentred(box, yes, no);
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
