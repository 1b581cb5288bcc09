// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the program printing many sheets in a row, each under a
// surname of its own, for tests/bench/print_load.sh: one line per print on
// the standard output, the surname and what the user was told ("ok", the
// notice, or the error), once the job has been followed to its end. Run it
// under tests/e2e/cups.sh.
#include <QApplication>

#include <cstdio>
#include <exception>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || argc != 3) {
        std::fprintf(stderr, "usage, under tests/e2e/cups.sh: %s <copy> <prints>\n", argv[0]);
        return 2;
    }
    const QByteArray copy(argv[1]);
    const int prints = QByteArray(argv[2]).toInt();
    TApplication app(argc, argv);
    Application->CreateForm(Form1);
    Application->CreateForm(QuickReportImage);
    Application->CreateForm(ProposForm);
    Form1->Image9Click(nullptr);
    QString told;
    MessageDlgHook = [&told](const QString &text) {
        if (!text.startsWith(QStringLiteral("Imprimer le contenu")))
            told = text;
        return int(mrYes);
    };
    Application->ErrorBox = [&told](const QString &, const QString &text) { told = QStringLiteral("error: ") + text; };
    for (int i = 0; i < prints; ++i) {
        const QString surname = QStringLiteral("B%1X%2").arg(QString::fromLatin1(copy)).arg(i);
        Form1->EditNOM->SetText(surname);
        told = QStringLiteral("ok");
        try {
            Form1->Image11Click(Form1->Image11);
        } catch (const std::exception &error) {
            told = QStringLiteral("error: ") + QString::fromUtf8(error.what());
        }
        // Until the job has been followed to its end and all it told shown.
        const int print = QuickReportImage->LastPrint();
        while (QuickReportImage->Following(print))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        bool shown = false;
        Application->WhenInputFree([&shown] { shown = true; });
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("%s\t%s\n", qPrintable(surname), qPrintable(told));
        std::fflush(stdout);
    }
    Application->DestroyObjects();
    return 0;
}
