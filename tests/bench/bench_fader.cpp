// SPDX-License-Identifier: GPL-3.0-or-later
// What one frame of the fading text costs, against the 30 ms between two
// steps of a cross-fade. The scene is laid out like the About box: a picture
// filling the window, three transparent captions, the fader over them.
// Prints medians in microseconds; run with QT_QPA_PLATFORM=offscreen or
// under an X server.
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "TextFader.h"

namespace {

constexpr int Samples = 1000;
constexpr double BudgetMicroseconds = 30000.0;

struct Picture : QWidget {
    QImage image;
    explicit Picture(QWidget *parent) : QWidget(parent), image(402, 236, QImage::Format_RGB32)
    {
        // Noise, so that nothing in the scene is cheaper than a photograph.
        auto *random = QRandomGenerator::global();
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = 0xff000000u | random->bounded(0x1000000u);
        }
        setGeometry(0, 0, 402, 236);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter(this).drawImage(event->rect(), image, event->rect());
    }
};

struct Caption : QWidget {
    QString text;
    Caption(QWidget *parent, QRect place, const QString &caption, int pixels) : QWidget(parent), text(caption)
    {
        setGeometry(place);
        setFont(PixelFont("Liberation Sans", pixels));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, text);
    }
};

double medianMicroseconds(const std::function<void()> &frame)
{
    std::vector<double> samples;
    samples.reserve(Samples);
    QElapsedTimer clock;
    for (int i = 0; i < Samples; ++i) {
        clock.start();
        frame();
        samples.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    std::nth_element(samples.begin(), samples.begin() + Samples / 2, samples.end());
    return samples[Samples / 2];
}

void report(const char *what, double microseconds)
{
    std::printf("%-52s %9.1f us  (%.2f %% of the 30 ms budget)\n", what, microseconds,
                100.0 * microseconds / BudgetMicroseconds);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(402, 236);
    new Picture(&window);
    new Caption(&window, QRect(55, 88, 289, 22), QStringLiteral("Logiciel développé par le"), 16);
    new Caption(&window, QRect(55, 108, 289, 22), QStringLiteral("Docteur Vardosse"), 21);
    new Caption(&window, QRect(55, 132, 289, 22), QStringLiteral("Médecine du sport"), 16);
    auto *fader = new TTextFader(&window);
    fader->setGeometry(8, 152, 377, 25);
    fader->SetTransparent(true);
    fader->SetFontColor(clWhite);
    fader->setFont(PixelFont("Liberation Sans", 11));
    fader->Lines = {QStringLiteral("Diplôme universitaire de traumatologie du sport"),
                    QStringLiteral("Capacité de médecine et biologie du sport")};
    // Mid-fade into the second line: both texts are drawn and mixed.
    for (int i = 0; i < 25 + 12; ++i)
        fader->Tick();

    report("full frame (capture, two text draws, mix)", medianMicroseconds([&] {
               fader->InvalidateBackground();
               fader->ComposeFrame();
           }));
    report("frame with background and texts kept (mix only)", medianMicroseconds([&] {
               fader->ComposeFrame();
           }));

    window.show();
    app.processEvents();
    report("repaint of the fader in the shown window", medianMicroseconds([&] { fader->repaint(); }));
    return 0;
}
