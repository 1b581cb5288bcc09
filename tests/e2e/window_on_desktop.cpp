// SPDX-License-Identifier: GPL-3.0-or-later
// Finds a rounded window in a screenshot of a compositor's output and checks
// it pixel by pixel: inside its outline it must be exactly the picture the
// same window gives on X11, outside the outline exactly what lay beneath
// before it opened (the desktop, or the window under it). A window with
// white, black or otherwise painted corners fails, and so does one with a
// hole or a pixel drawn otherwise than on X11.
//
// Usage: window_on_desktop <screen.png> <x11 window.png> <beneath.png>
//            <left,top,right,bottom,ellipse> [<ignored x,y,w,h>...]
// The outline is the window's rounded rectangle in window coordinates; the
// ignored rectangles (a fading line) are left out of both comparisons.
// Prints where the window is and the counts; exits 0 when it is right, 1 when
// pixels are wrong, 2 when no such window is on the screen.
#include <QImage>
#include <QRegion>
#include <QStringList>

#include <cstdio>
#include <vector>

#include "Regions.h"

namespace {

std::vector<int> numbers(const char *text)
{
    std::vector<int> values;
    for (const QString &part : QString::fromLatin1(text).split(QLatin1Char(',')))
        values.push_back(part.toInt());
    return values;
}

QImage load(const char *path)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull())
        std::fprintf(stderr, "window_on_desktop: cannot read %s\n", path);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: window_on_desktop <screen.png> <x11 window.png> <beneath.png> "
                             "<left,top,right,bottom,ellipse> [<ignored x,y,w,h>...]\n");
        return 2;
    }
    const QImage screen = load(argv[1]);
    const QImage window = load(argv[2]);
    const QImage beneath = load(argv[3]);
    const std::vector<int> o = numbers(argv[4]);
    if (screen.isNull() || window.isNull() || beneath.isNull() || o.size() != 5 || beneath.size() != screen.size())
        return 2;
    const QRegion outline = CreateRoundRectRgn(o[0], o[1], o[2], o[3], o[4], o[4]);
    QRegion ignored;
    for (int i = 5; i < argc; ++i) {
        const std::vector<int> r = numbers(argv[i]);
        if (r.size() == 4)
            ignored += QRect(r[0], r[1], r[2], r[3]);
    }

    // Probes: a grid over the middle of the window, inside the outline.
    std::vector<QPoint> probes;
    for (int y = window.height() / 4; y < window.height() * 3 / 4; y += 7)
        for (int x = window.width() / 4; x < window.width() * 3 / 4; x += 11)
            if (outline.contains(QPoint(x, y)) && !ignored.contains(QPoint(x, y)))
                probes.push_back({x, y});

    const int w = window.width();
    const int h = window.height();
    for (int oy = 0; oy + h <= screen.height(); ++oy) {
        for (int ox = 0; ox + w <= screen.width(); ++ox) {
            bool candidate = true;
            for (const QPoint &p : probes)
                if (screen.pixel(ox + p.x(), oy + p.y()) != window.pixel(p)) {
                    candidate = false;
                    break;
                }
            if (!candidate)
                continue;
            int asOnX11 = 0, showsBeneath = 0, wrongInside = 0, wrongOutside = 0;
            QPoint firstWrong(-1, -1);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const QPoint p(x, y);
                    if (ignored.contains(p))
                        continue;
                    const QRgb seen = screen.pixel(ox + x, oy + y);
                    const bool inside = outline.contains(p);
                    const bool right = inside ? seen == window.pixel(p) : seen == beneath.pixel(ox + x, oy + y);
                    if (right) {
                        ++(inside ? asOnX11 : showsBeneath);
                        continue;
                    }
                    ++(inside ? wrongInside : wrongOutside);
                    if (firstWrong.x() < 0)
                        firstWrong = p;
                }
            }
            std::printf("window at %d,%d: %d pixels as on X11, %d show what lies beneath, "
                        "%d wrong inside the outline, %d wrong outside it",
                        ox, oy, asOnX11, showsBeneath, wrongInside, wrongOutside);
            if (firstWrong.x() >= 0) {
                const QRgb seen = screen.pixel(ox + firstWrong.x(), oy + firstWrong.y());
                std::printf(" (first at %d,%d: #%06x)", firstWrong.x(), firstWrong.y(), seen & 0xffffff);
            }
            std::printf("\n");
            return wrongInside == 0 && wrongOutside == 0 && showsBeneath > 0 ? 0 : 1;
        }
    }
    std::printf("no window matching the X11 picture on the screen\n");
    return 2;
}
