// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation box: a modal question with "&Oui" and "&Non".
#pragma once

#include <QString>

#include <functional>

enum TMsgDlgType { mtConfirmation };
enum TModalResult { mrNone = 0, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Shows the question centred on the screen, titled "Confirmation", with the
// question-mark icon; "&Oui" is the default button, "&Non" also answers
// Escape. Returns mrYes or another result.
int MessageDlg(const QString &text, TMsgDlgType type, int helpContext = 0);

// Replaceable for tests: answers the question instead of the user. It gets
// the text and returns the result.
extern std::function<int(const QString &text)> MessageDlgHook;
