// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "Forms.h"

std::function<int(const QString &text)> MessageDlgHook;
std::function<QString(const QString &folder, const QString &fileName)> PromptForFileNameHook;

namespace {

// Shows the box modally, centred on the screen rather than on the window
// that asks, and returns once it is answered.
void showCentred(TMessageBox &box, QPushButton *defaultButton, QPushButton *escapeButton)
{
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.setWindowModality(Qt::ApplicationModal);
    box.setText(BreakableText(box.text()));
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
        TMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text);
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        showCentred(box, ok, ok);
        return mrOk;
    }

    TMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text);
    QPushButton *yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    showCentred(box, yes, no);
    if (box.clickedButton() == yes)
        return mrYes;
    if (box.clickedButton() == no)
        return mrNo;
    return mrCancel;
}

namespace {

// Qt's save dialog, taking the name typed as one name: Qt's own reads the
// quotes in it as a list of names ("a" "b"). A name that is a folder, or a
// link to one, opens that folder with the proposed name; a name that is
// taken is replaced only once the user agrees.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(const QString &title, const QString &folder, const QString &fileName, const QString &filter,
               const QString &suffix)
        : QFileDialog(nullptr, title, folder, filter), fileName_(fileName), suffix_(suffix)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setDefaultSuffix(suffix);
        setWindowModality(Qt::ApplicationModal);
        // Opened in the folder, the name typed in: a name that is a folder
        // would otherwise open it, the name left empty.
        selectFile(fileName);
    }

    QString Chosen() const { return chosen_; }

    void accept() override
    {
        if (!nameEdit_ || !nameEdit_->isVisible()) {
            QFileDialog::accept();
            if (result() == QDialog::Accepted && !selectedFiles().isEmpty())
                chosen_ = selectedFiles().first();
            return;
        }
        const QString typed = nameEdit_->text();
        if (typed.isEmpty())
            return;
        QString path = typed;
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        path = directory().absoluteFilePath(path);
        if (openIfFolder(path))
            return;
        const QString ending = QLatin1Char('.') + suffix_;
        if (!path.endsWith(ending, Qt::CaseInsensitive)) {
            path += ending;
            if (openIfFolder(path))
                return;
        }
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) {
            // Qt's own question, in the user's language: the text its
            // dialog asks with, looked up in its translations.
            const QString question =
                QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                    .arg(info.fileName());
            QMessageBox box(QMessageBox::Warning, windowTitle(), BreakableText(question),
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setDefaultButton(QMessageBox::No);
            if (ExecModal(box) != QMessageBox::Yes)
                return;
        }
        chosen_ = path;
        QDialog::accept();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QFileDialog::showEvent(event);
        GiveOwner(*this);
        if (nameEdit_)
            return;
        // The name field and the button of Qt's dialog, by the names its
        // form gives them; the native dialogs of some desktops have none.
        nameEdit_ = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
            saveButton_ = buttons->button(QDialogButtonBox::Save);
        // Qt disables the button when its reading of the quotes finds no
        // name (a name ending in a quote); after it, any name may be saved.
        if (nameEdit_ && saveButton_)
            connect(nameEdit_, &QLineEdit::textChanged, saveButton_,
                    [this](const QString &text) { saveButton_->setEnabled(!text.isEmpty()); });
    }

private:
    bool openIfFolder(const QString &path)
    {
        if (!QFileInfo(path).isDir())
            return false;
        setDirectory(path);
        nameEdit_->setText(fileName_);
        return true;
    }

    QString fileName_, suffix_, chosen_;
    QLineEdit *nameEdit_ = nullptr;
    QPushButton *saveButton_ = nullptr;
};

} // namespace

QString PromptForFileName(const QString &title, const QString &folder, const QString &fileName,
                          const QString &filter, const QString &suffix)
{
    if (PromptForFileNameHook)
        return PromptForFileNameHook(folder, fileName);
    SaveDialog dialog(title, folder, fileName, filter, suffix);
    if (ExecModal(dialog) != QDialog::Accepted)
        return QString();
    return dialog.Chosen();
}
