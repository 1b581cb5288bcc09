// SPDX-License-Identifier: GPL-3.0-or-later
// The program started in a test as its main block starts it: the three
// objects created in order and the main window shown and activated, with the
// error display and the confirmation box recording instead of showing.
#pragma once

#include <QStringList>
#include <QtTest>

#include <memory>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"

// Waits until what the window had to do once the input was given back has
// been done: a command queued now runs after every box queued before it.
inline bool InputFreeAgain(int timeoutMs)
{
    const auto reached = std::make_shared<bool>(false);
    Application->WhenInputFree([reached] { *reached = true; });
    return QTest::qWaitFor([reached] { return *reached; }, timeoutMs);
}

// Waits until the print has been handed over (or has failed) and what the
// window says of it then has been said.
inline bool HandOverEnded(int timeoutMs = 60000)
{
    return QTest::qWaitFor([] { return !QuickReportImage->Printing(); }, timeoutMs) && InputFreeAgain(timeoutMs);
}

// Waits until the last print has been followed to its end (or what its
// failure left has been cleaned up) and what the window says of it has been
// said.
inline bool PrintsEnded(int timeoutMs = 60000)
{
    const int last = QuickReportImage->LastPrint();
    return QTest::qWaitFor([last] { return !QuickReportImage->Following(last); }, timeoutMs)
           && InputFreeAgain(timeoutMs);
}

// Errors shown go to errors, questions asked to questions, answered with
// whatever answer holds when asked. True once the first activation has
// computed the start-up sample.
inline bool StartProgram(QStringList &errors, QStringList &questions, const int &answer)
{
    Application->Title = QStringLiteral("QUOBelin ( Version 1.1 )");
    Application->ErrorBox = [&errors](const QString &, const QString &text) { errors << text; };
    MessageDlgHook = [&questions, &answer](const QString &text) {
        questions << text;
        return answer;
    };
    Application->CreateForm(Form1);
    Application->CreateForm(QuickReportImage);
    Application->CreateForm(ProposForm);
    Form1->show();
    Form1->activateWindow();
    return QTest::qWaitForWindowActive(Form1)
           && QTest::qWaitFor([] { return Form1->Edit12->Text() == QStringLiteral("17,2"); });
}
