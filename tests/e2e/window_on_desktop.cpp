// SPDX-License-Identifier: GPL-3.0-or-later
// Finds a rounded window in a screenshot of a compositor's output and checks
// it pixel by pixel: inside its outline it must be exactly the picture the
// same window gives on X11, outside the outline exactly what lay beneath
// before it opened (the desktop, or the window under it). A window with
// white, black or otherwise painted corners fails, and so does one with a
// hole or a pixel drawn otherwise than on X11.
//
// Usage: window_on_desktop [--beneath-within N] <screen.png> <x11 window.png>
//            <beneath.png> <left,top,right,bottom,ellipse> [<ignored x,y,w,h>...]
// The outline is the window's rounded rectangle in window coordinates; the
// ignored rectangles (a fading line) are left out of both comparisons. With
// --beneath-within, a pixel outside the outline may differ from the one
// beneath by up to N in each colour (beneath.png taken with something else
// over the window beneath, whose shadow fades out there); a shadow of the
// window's own is darker than that along its edge.
// Prints where the window is and the counts; exits 0 when it is right, 1 when
// pixels are wrong, 2 when no such window is on the screen.
#include <QImage>
#include <QRegion>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool near(QRgb a, QRgb b, int within)
{
    return std::abs(qRed(a) - qRed(b)) <= within && std::abs(qGreen(a) - qGreen(b)) <= within
        && std::abs(qBlue(a) - qBlue(b)) <= within;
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
    int within = 0;
    if (argc > 2 && std::strcmp(argv[1], "--beneath-within") == 0) {
        within = std::atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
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

    // Probes: a grid over the middle of the window, inside the outline; over
    // the whole of it when the ignored rectangles leave too few there.
    std::vector<QPoint> probes;
    const auto probe = [&](int from, int to) {
        probes.clear();
        for (int y = window.height() * from / 4; y < window.height() * to / 4; y += 7)
            for (int x = window.width() * from / 4; x < window.width() * to / 4; x += 11)
                if (outline.contains(QPoint(x, y)) && !ignored.contains(QPoint(x, y)))
                    probes.push_back({x, y});
    };
    constexpr std::size_t EnoughProbes = 64;
    probe(1, 3);
    if (probes.size() < EnoughProbes)
        probe(0, 4);
    if (probes.empty()) {
        std::fprintf(stderr, "window_on_desktop: the ignored rectangles leave nothing to find the window by\n");
        return 2;
    }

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
                    const bool right = inside ? seen == window.pixel(p) : near(seen, beneath.pixel(ox + x, oy + y), within);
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
