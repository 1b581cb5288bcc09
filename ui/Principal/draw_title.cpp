// SPDX-License-Identifier: GPL-3.0-or-later
// Run by the build: draws the main window's title with the window's own
// label over the window's own background, off screen at the given scale
// (1 or 2), and stores the label's box decoded (StoredPicture.h) for the
// window to show in place of drawing the text. Fails when the title's font
// is not the one the windows are served, which would draw another title.
//   draw_title <scale> <output.pixels>
#include <QFile>
#include <QFontInfo>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "Design.h"
#include "ExtCtrls.h"
#include "Fonts.h"
#include "Forms.h"
#include "Pictures.h"
#include "StoredPicture.h"
#include "Title.h"

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "1") != 0 && std::strcmp(argv[1], "2") != 0)) {
        std::fprintf(stderr, "usage: draw_title 1|2 <output.pixels>\n");
        return 2;
    }
    const int scale = argv[1][0] - '0';
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", argv[1]);
    TApplication application(argc, argv);

    QWidget window;
    window.resize(design::MainWidth, design::MainHeight);
    TImage background(&window);
    background.SetBounds(0, 0, design::MainWidth, design::MainHeight);
    background.SetPicture(QString::fromLatin1(Pictures::Background));
    TLabel3D label(&window);
    title::SetUp(label);

    // Qt names the foundry after a family that two foundries' files share.
    const QString served = ServedFamily(QStringLiteral("Bookman Old Style"));
    const QString found = QFontInfo(label.font()).family();
    if (found != served && !found.startsWith(served + QLatin1String(" ["))) {
        std::fprintf(stderr, "draw_title: the font %s is not installed (found %s)\n", qPrintable(served),
                     qPrintable(found));
        return 1;
    }
    const QImage drawn = window.grab(label.geometry()).toImage();
    if (drawn.size() != label.size() * scale || drawn.devicePixelRatio() != scale) {
        std::fprintf(stderr, "draw_title: the title was drawn at %dx%d, ratio %g\n", drawn.width(), drawn.height(),
                     drawn.devicePixelRatio());
        return 1;
    }
    const QByteArray stored = StoredPicture::Store(drawn);
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(stored) != stored.size()) {
        std::fprintf(stderr, "draw_title: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
