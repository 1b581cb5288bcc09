// SPDX-License-Identifier: GPL-3.0-or-later
// The program started in a test as its main block starts it: the three
// objects created in order and the main window shown and activated, with the
// error display and the confirmation box recording instead of showing.
#pragma once

#include <QStringList>
#include <QtTest>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"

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
