// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Whether the permission bits keep the user from writing to the file, as
// they apply to the user (the administrator's power to write anyway aside).
bool readOnlyFor(const struct stat &file)
{
    if (file.st_uid == ::geteuid())
        return !(file.st_mode & S_IWUSR);
    bool inGroup = file.st_gid == ::getegid();
    if (!inGroup) {
        const int count = ::getgroups(0, nullptr);
        std::vector<gid_t> groups(count > 0 ? std::size_t(count) : 0);
        if (count > 0 && ::getgroups(count, groups.data()) == count)
            inGroup = std::find(groups.begin(), groups.end(), file.st_gid) != groups.end();
    }
    return !(file.st_mode & (inGroup ? S_IWGRP : S_IWOTH));
}

// Qt's save dialog as it is, given the window it belongs to (GiveOwner).
// Without Q_OBJECT of its own it is still a QFileDialog to Qt, which then
// uses the desktop's own dialog where it has one: that one takes its owner
// from this dialog's window as it opens, so the owner is given first. Qt's
// own dialog, placed over its owner then, is placed back where a dialog of
// no window stands, in the middle of the screen, before it is mapped.
class OwnedFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void setVisible(bool visible) override
    {
        frame_.SetVisible(visible);
        if (visible)
            GiveOwner(*this);
        QFileDialog::setVisible(visible);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QFileDialog::showEvent(event);
        CentreOnScreen(this);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QFileDialog::resizeEvent(event);
        frame_.Resized();
    }
    void paintEvent(QPaintEvent *event) override
    {
        QFileDialog::paintEvent(event);
        frame_.Painted();
    }

private:
    // Qt's own dialog frames itself where the desktop frames nothing; the
    // desktop's dialog, where Qt uses one, draws its own frame.
    TOwnFrame frame_{*this};
};

} // namespace

TSaveDialog::TSaveDialog(const QString &title, const QString &folder, const QString &fileName, const QString &filter,
                         const QString &suffix)
    : title_(title), filter_(filter), suffix_(suffix), proposed_(fileName), folder_(folder),
      name_(fileName)
{
}

TSaveDialog::~TSaveDialog() = default;

// What the dialog returns, through Qt's public interface alone, so that the
// desktop's own dialog serves where Qt has one: the replace question is
// ours, asked once the suffix is on the name.
QString TSaveDialog::choose()
{
    if (PromptForFileNameHook)
        return PromptForFileNameHook(folder_, name_);
    if (!dialog_) {
        dialog_ = std::make_unique<OwnedFileDialog>(nullptr, title_, folder_, filter_);
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setOption(QFileDialog::DontConfirmOverwrite);
        dialog_->setWindowModality(Qt::ApplicationModal);
        // The name it opened with named a folder, or a link to one, which
        // the dialog has opened: the name proposed goes in (the GTK dialog
        // leaves the field empty), once, and only over an empty field or
        // the name offered, never over a name the user typed. Putting it in
        // sets the dialog's folder again, which the GTK dialog answers, a
        // moment later, with this signal for the same folder: answered in
        // turn, that would reload the folder without end and put the name
        // back over whatever the user types, and a Return then may do
        // nothing.
        QObject::connect(dialog_.get(), &QFileDialog::directoryEntered, dialog_.get(),
                         [this](const QString &entered) {
                             const QFileInfo offered(offered_);
                             if (restored_ || !offered.isDir()
                                 || QFileInfo(entered).canonicalFilePath() != offered.canonicalFilePath())
                                 return;
                             const QStringList typed = dialog_->selectedFiles();
                             if (!typed.isEmpty()) {
                                 const QFileInfo field(typed.first());
                                 if (!field.isDir() && field.fileName() != offered.fileName())
                                     return;
                             }
                             restored_ = true;
                             dialog_->selectFile(QDir(entered).filePath(proposed_));
                         });
    }
    restored_ = false;
    offered_ = QDir(folder_).filePath(name_);
    dialog_->setDirectory(folder_);
    dialog_->selectFile(offered_);
    if (ExecModal(*dialog_) != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog_->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

bool TSaveDialog::mayReplace(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(native.constData(), &link) != 0)
        return true; // nothing there
    TTakenName taken;
    taken.Path = path;
    struct stat file {};
    const bool exists = ::stat(native.constData(), &file) == 0;
    if (S_ISLNK(link.st_mode)) {
        // A link that leads nowhere: the file it names is written, and
        // nothing is replaced.
        if (!exists)
            return true;
        // The file replaced, at the end of every link.
        taken.Target = QFileInfo(path).canonicalFilePath();
    }
    taken.ReadOnly = readOnlyFor(file);
    const QString question = ReplaceQuestion ? ReplaceQuestion(taken) : QString();
    if (question.isEmpty())
        return true;
    if (MessageDlgHook)
        return MessageDlgHook(question) == mrYes;
    // The dialog has closed: the question belongs to the window the dialog
    // belonged to.
    TMessageBox box(QMessageBox::Warning, title_, BreakableText(question));
    QPushButton *yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.setWindowModality(Qt::ApplicationModal);
    ExecModal(box);
    return box.clickedButton() == yes;
}

QString TSaveDialog::Execute()
{
    const QString ending = QLatin1Char('.') + suffix_;
    for (;;) {
        QString path = choose();
        if (path.isEmpty())
            return QString();
        path = QFileInfo(path).absoluteFilePath();
        // The name as chosen, for the next time the dialog opens.
        folder_ = QFileInfo(path).absolutePath();
        name_ = QFileInfo(path).fileName();
        if (!path.endsWith(ending, Qt::CaseInsensitive) && !QFileInfo(path).isDir())
            path += ending;
        // A folder, or a link to one: opened, with the name proposed.
        if (QFileInfo(path).isDir()) {
            folder_ = path;
            name_ = proposed_;
            continue;
        }
        if (mayReplace(path))
            return path;
    }
}
