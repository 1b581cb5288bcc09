// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes: a modal question with "&Oui" and "&Non", a piece of
// information with "OK"; and the dialog that asks where to save a file.
#pragma once

#include <QString>

#include <functional>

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

// Asks where to save a file: the dialog opens in the folder with the name
// proposed and shows the files the filter names ("Documents PDF (*.pdf)").
// What the user types is one name (or a path), whatever characters it
// holds; the suffix is added when it does not end with it; the name of a
// folder, or of a link to one, opens that folder with the proposed name; a
// file that exists is replaced once the user agrees. Returns the chosen
// path, empty when the user cancels.
QString PromptForFileName(const QString &title, const QString &folder, const QString &fileName,
                          const QString &filter, const QString &suffix);

// Replaceable for tests: chooses instead of the user. It gets the folder and
// the name proposed and returns the path, or nothing to cancel.
extern std::function<QString(const QString &folder, const QString &fileName)> PromptForFileNameHook;
