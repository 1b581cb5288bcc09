// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of printing: from "&Oui" to the page handed to the spooler,
// beside an empty A4 page printed through the same path. Run it under
// tests/e2e/cups.sh, which gives it a private spooler.
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"
#include "QuickRpt.h"

namespace {

struct Figure {
    double median, min, max;
};

Figure measure(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        std::fprintf(stderr, "run under tests/e2e/cups.sh\n");
        return 2;
    }
    TApplication app(argc, argv);
    Application->CreateForm(Form1);
    Application->CreateForm(QuickReportImage);
    Application->CreateForm(ProposForm);
    Form1->Image9Click(nullptr);
    MessageDlgHook = [](const QString &) { return int(mrYes); };

    TQuickRep empty;
    empty.ReportTitle = QStringLiteral("empty page");

    constexpr int Runs = 9;
    const Figure blank = measure(Runs, [&] { empty.Print(); });
    const Figure sheet = measure(Runs, [] { Form1->Image11Click(Form1->Image11); });
    std::printf("empty A4 page              %8.2f ms [%.2f-%.2f]\n", blank.median, blank.min, blank.max);
    std::printf("Imprimer, from Oui         %8.2f ms [%.2f-%.2f]\n", sheet.median, sheet.min, sheet.max);
    std::printf("ratio                      %8.2f\n", sheet.median / blank.median);
    Application->DestroyObjects();
    return 0;
}
