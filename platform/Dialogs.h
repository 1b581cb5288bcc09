// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes: a modal question with "&Oui" and "&Non", a piece of
// information with "OK"; and the dialog that asks where to save a file.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;

enum TMsgDlgType { mtConfirmation, mtInformation };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Shows the box centred on the screen. A confirmation is titled
// "Confirmation", with the question-mark icon; "&Oui" is the default button,
// "&Non" also answers Escape; it returns mrYes or another result. An
// information is titled "Information", with its icon and one "OK" button,
// and returns mrOk.
int MessageDlg(const QString &text, TMsgDlgType type, int helpContext = 0);

// Replaceable for tests: answers the box instead of the user. It gets the
// text and returns the result.
extern std::function<int(const QString &text)> MessageDlgHook;

// A name chosen in the save dialog that a file, or a link, already holds.
struct TTakenName {
    QString Path;   // the name chosen
    QString Target;        // a link: the file it leads to, the one replaced; empty otherwise
    bool ReadOnly = false; // its permission bits keep the user from writing to it
};

// Asks where to save a file, through Qt's save dialog (or the desktop's own,
// which Qt chooses): it opens in the folder with the name proposed and shows
// the files the filter names ("Documents PDF (*.pdf)"). The suffix is added
// to a name that does not end with it. A folder's name, or a link to one,
// opens that folder: the dialogs open one typed in themselves, and when it
// was the name offered, the name proposed is put back in the field (once,
// and not over a name the user typed); one the dialog returns opens with
// the name proposed. A name that a file holds is taken once the user agrees
// to replace it (a link leads to the file it names, which is the one
// replaced), and a link that leads nowhere is taken without asking: the
// file it names is written. Each time it runs again
// after the first (after "Non", or after an error the caller showed) it
// opens with the name last chosen.
class TSaveDialog {
public:
    TSaveDialog(const QString &title, const QString &folder, const QString &fileName, const QString &filter,
                const QString &suffix);
    ~TSaveDialog();

    // The question whether to replace what holds the name; the answer
    // "&Oui" takes the name, "&Non" (the default, and Escape) opens the
    // dialog again.
    std::function<QString(const TTakenName &taken)> ReplaceQuestion;

    // Returns the path chosen, empty when the user cancels.
    QString Execute();

private:
    QString choose();
    bool mayReplace(const QString &path);

    QString title_, filter_, suffix_, proposed_;
    QString folder_, name_; // where and with what name it opens next
    QString offered_;       // the path it opened with
    bool restored_ = false; // the name proposed put back since it opened
    std::unique_ptr<QFileDialog> dialog_;
};

// Replaceable for tests: chooses instead of the user, as the dialog would
// return it. It gets the folder and the name the dialog opens with and
// returns a path, or nothing to cancel.
extern std::function<QString(const QString &folder, const QString &fileName)> PromptForFileNameHook;
