// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of "Calculer": one run of the computation plus the chart's
// repaint, beside the repaint alone, in microseconds; and the process's
// memory before and after the runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Forms.h"
#include "Impression.h"
#include "Principal.h"
#include "Propos.h"

namespace {

// Shows Form1 with the other two forms created beside it, then passes two pieces of work through
// the same timing loop, so that their medians can be divided. Memory is read once the window is up
// and again after both loops, so the two readings span 1000 timed runs.
struct Figure {
    double median, min, max;
};

// Times each run separately, then sorts. runs must be at least 1, as an empty vector has no middle
// or ends. With 500 runs the median is us[250], the upper of the two middle values.
Figure measure(int runs, const std::function<void()> &work)
{
    std::vector<double> us;
    us.reserve(std::size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        us.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us.front(), us.back()};
}

struct Memory {
    long rss = 0, pss = 0, anonymous = 0; // KiB
};

Memory memory()
{
    Memory m;
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    // If the file can't be opened, all three figures stay 0.
    if (!rollup.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        // simplified() folds the column padding, so "Rss:     1234 kB" gives "Rss:", "1234" and
        // "kB".
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        if (words[0] == "Rss:")
            m.rss = words[1].toLong();
        else if (words[0] == "Pss:")
            m.pss = words[1].toLong();
        else if (words[0] == "Anonymous:")
            m.anonymous = words[1].toLong();
    }
    return m;
}

void printMemory(const char *when, const Memory &m)
{
    std::printf("memory %-19s rss %ld KiB   pss %ld KiB   anonymous %ld KiB\n", when, m.rss, m.pss, m.anonymous);
}

} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    Application->CreateForm(Form1);
    Application->CreateForm(QuickReportImage);
    Application->CreateForm(ProposForm);
    Form1->show();
    // Handles the events show() has queued, to keep them out of the first reading and the timed
    // runs.
    QApplication::processEvents();

    constexpr int Runs = 500;
    const Memory before = memory();
    // repaint() draws before it returns; update() would leave the drawing to a later event,
    // outside the timed call.
    const Figure repaint = measure(Runs, [] { Form1->Chart1->repaint(); });
    const Figure calculer = measure(Runs, [] {
        Form1->Image9Click(Form1->Image9);
        Form1->Chart1->repaint();
    });
    std::printf("chart repaint alone        %8.1f us [%.1f-%.1f]\n", repaint.median, repaint.min, repaint.max);
    std::printf("Calculer + chart repaint   %8.1f us [%.1f-%.1f]\n", calculer.median, calculer.min, calculer.max);
    std::printf("ratio                      %8.2f\n", calculer.median / repaint.median);
    printMemory("before the runs", before);
    printMemory("after the runs", memory());
    Application->DestroyObjects();
    return 0;
}
