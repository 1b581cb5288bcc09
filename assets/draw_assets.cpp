// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every picture of the program and writes them into the folder named on
// the command line. Its output is committed in assets/, so the build never
// runs it; scripts/draw-assets builds and runs it after a change here.
//
// The button pictures and the logo are shown see-through on their bottom-left
// pixel's colour (magenta). They are drawn antialiased onto a transparent
// canvas and then flattened: a pixel at least half covered becomes opaque,
// its soft edge mixed with a dark brown close to what lies behind it on the
// windows; the others become the key colour. So no pink fringe can show.
//
// The pictures the windows show are drawn twice: at their own size and, as
// name@2x, at twice it for screens at 200 % (and 150 %, which Qt rounds up),
// from the same drawing scaled, so that the two match.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Design.h"

namespace {

// The see-through colour of the button pictures and the logo.
constexpr QRgb KeyColour = qRgb(255, 0, 255);
// Edge pixels of keyed pictures are mixed with this colour, near the dark
// backgrounds they sit on, instead of with the key colour.
const QColor EdgeMatte(52, 26, 10);
// A pixel of a keyed picture is opaque from this coverage (0..255) up.
constexpr int OpaqueFrom = 128;

constexpr int JpegQuality = 92;

// Main window background, within the window's rounded outline.
constexpr QSize BackgroundSize(design::MainWidth, design::MainHeight);
constexpr qreal BackgroundCornerRadius = design::MainOutlineCorner / 2.0;
const QColor BackgroundEdgeBrown(86, 44, 18);

// About box background, within the box's cut-away outline.
constexpr QSize ProposSize(design::AboutWidth, design::AboutHeight);
const QRectF ProposOutline(design::AboutOutlineLeft, design::AboutOutlineTop,
                           design::AboutWidth - design::AboutOutlineLeft,
                           design::AboutHeight - design::AboutOutlineTop);
constexpr qreal ProposCornerRadius = design::AboutOutlineCorner / 2.0;

// Sheet banner, read from bottom to top.
constexpr QSize BannerSize(140, 1044);
constexpr int BannerFontPx = 120;
constexpr qreal BannerShadowOffset = 4;
constexpr int BannerShadowBlur = 3;

constexpr QSize ButtonSize(design::ButtonWidth, design::ButtonHeight);
// The page icon of every button; its folded corner is FoldSize pixels.
const QRectF PageRect(14.5, 1.5, 19, 22);
constexpr qreal FoldSize = 6;

constexpr QSize LogoSize(design::LogoSize, design::LogoSize);

// Warm browns shared by the pictures.
const QColor WarmBrown(142, 76, 32);

QImage transparentCanvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Flattens an antialiased drawing on a transparent canvas into an opaque
// picture on the key colour (see the note at the top of the file).
QImage keyed(const QImage &drawing)
{
    const QImage source = drawing.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int a = qAlpha(in[x]);
            if (a < OpaqueFrom) {
                out[x] = KeyColour;
                continue;
            }
            const auto mix = [a](int c, int matte) { return (c * a + matte * (255 - a)) / 255; };
            out[x] = qRgb(mix(qRed(in[x]), EdgeMatte.red()), mix(qGreen(in[x]), EdgeMatte.green()),
                          mix(qBlue(in[x]), EdgeMatte.blue()));
        }
    }
    return result;
}

// A shape's shadow: its coverage box-blurred a few times, in one colour.
QImage softShadow(const QPainterPath &shape, QSize size, const QColor &colour, int radius)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, Qt::black);
    }
    const auto w = std::size_t(size.width());
    const auto h = std::size_t(size.height());
    std::vector<int> cover(w * h);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            cover[y * w + x] = mask.constScanLine(int(y))[x];

    // One box blur along a line of n values that are step apart.
    std::vector<int> line;
    const auto blurLine = [&](std::size_t first, std::size_t step, std::size_t n) {
        line.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            line[i] = cover[first + i * step];
        const auto last = std::ptrdiff_t(n) - 1;
        for (std::size_t i = 0; i < n; ++i) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += line[std::size_t(std::clamp(std::ptrdiff_t(i) + k, std::ptrdiff_t(0), last))];
            cover[first + i * step] = sum / (2 * radius + 1);
        }
    };
    constexpr int Passes = 3; // three box blurs come close to a Gaussian
    for (int pass = 0; pass < Passes; ++pass) {
        for (std::size_t y = 0; y < h; ++y)
            blurLine(y * w, 1, w);
        for (std::size_t x = 0; x < w; ++x)
            blurLine(x, w, h);
    }

    QImage shadow(size, QImage::Format_ARGB32);
    for (std::size_t y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(shadow.scanLine(int(y)));
        for (std::size_t x = 0; x < w; ++x)
            row[x] = qRgba(colour.red(), colour.green(), colour.blue(),
                           cover[y * w + x] * colour.alpha() / 255);
    }
    return shadow;
}

// A thin bronze line just inside a rounded outline, fading towards the middle.
void drawRim(QPainter &p, const QRectF &outline, qreal radius)
{
    QLinearGradient rim(0, outline.top(), 0, outline.bottom());
    rim.setColorAt(0.0, QColor(214, 160, 100, 200));
    rim.setColorAt(0.5, QColor(150, 96, 50, 70));
    rim.setColorAt(1.0, QColor(214, 160, 100, 200));
    p.setPen(QPen(QBrush(rim), 1.2));
    p.setBrush(Qt::NoBrush);
    const qreal inset = 3.5;
    p.drawRoundedRect(outline.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

// ---------------------------------------------------------------- backgrounds

QImage drawBackground(int scale)
{
    QImage image(BackgroundSize * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QRectF outline(QPointF(0, 0), QSizeF(BackgroundSize));

    QLinearGradient fill(0, 0, 0, BackgroundSize.height());
    fill.setColorAt(0.0, BackgroundEdgeBrown);
    fill.setColorAt(0.36, Qt::black);
    fill.setColorAt(0.64, Qt::black);
    fill.setColorAt(1.0, BackgroundEdgeBrown);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(outline, BackgroundCornerRadius, BackgroundCornerRadius);

    drawRim(p, outline, BackgroundCornerRadius);
    return image;
}

QImage drawPropos(int scale)
{
    QImage image(ProposSize * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);

    QPainterPath outline;
    outline.addRoundedRect(ProposOutline, ProposCornerRadius, ProposCornerRadius);
    p.setClipPath(outline);

    // Warm brown above and below, darkest behind the lines of text.
    QLinearGradient fill(0, ProposOutline.top(), 0, ProposOutline.bottom());
    fill.setColorAt(0.0, QColor(124, 68, 28));
    fill.setColorAt(0.38, QColor(54, 27, 10));
    fill.setColorAt(0.80, QColor(38, 19, 7));
    fill.setColorAt(1.0, QColor(92, 48, 20));
    p.fillRect(ProposOutline, fill);

    // A soft glow behind the logo and the title.
    // The glow is an ellipse twice as wide as high, hence the scaling.
    QRadialGradient glow(QPointF(201, 23), 95);
    glow.setColorAt(0.0, QColor(206, 134, 64, 140));
    glow.setColorAt(0.55, QColor(206, 134, 64, 60));
    glow.setColorAt(1.0, QColor(206, 134, 64, 0));
    p.save();
    p.scale(1.0, 2.0);
    p.fillRect(QRectF(0, 0, design::AboutWidth, design::AboutHeight / 2.0), glow);
    p.restore();

    // A rule under the title, fading at both ends.
    QLinearGradient rule(40, 0, 362, 0);
    rule.setColorAt(0.0, QColor(214, 160, 100, 0));
    rule.setColorAt(0.5, QColor(230, 180, 120, 220));
    rule.setColorAt(1.0, QColor(214, 160, 100, 0));
    p.fillRect(QRectF(40, 86, 322, 1), rule);

    p.setClipping(false);
    drawRim(p, ProposOutline, ProposCornerRadius);
    return image;
}

QImage drawBanner()
{
    QImage image(BannerSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient fill(0, 0, 0, BannerSize.height());
    const QColor nearWhite(250, 246, 240);
    fill.setColorAt(0.0, nearWhite);
    fill.setColorAt(0.22, QColor(204, 154, 108));
    fill.setColorAt(0.5, WarmBrown);
    fill.setColorAt(0.78, QColor(204, 154, 108));
    fill.setColorAt(1.0, nearWhite);
    p.fillRect(image.rect(), fill);

    QFont font(QStringLiteral("URW Bookman"));
    font.setPixelSize(BannerFontPx);
    font.setWeight(QFont::DemiBold);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("QUOBelin"));
    const QRectF box = text.boundingRect();
    // Baseline text, turned a quarter to the left and centred: it reads upwards.
    QTransform place;
    place.translate(BannerSize.width() / 2.0, BannerSize.height() / 2.0);
    place.rotate(-90);
    place.translate(-box.center().x(), -box.center().y());
    const QPainterPath letters = place.map(text);

    p.drawImage(0, 0, softShadow(letters.translated(BannerShadowOffset, BannerShadowOffset), BannerSize,
                                 QColor(40, 18, 4, 200), BannerShadowBlur));

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(letters);
    return image;
}

// ---------------------------------------------------------------- buttons

// The white page with its folded top-right corner.
void drawPage(QPainter &p)
{
    const QRectF r = PageRect;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - FoldSize, r.top());
    sheet.lineTo(r.right(), r.top() + FoldSize);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();

    QLinearGradient paper(r.topLeft(), r.bottomRight());
    paper.setColorAt(0.0, Qt::white);
    paper.setColorAt(1.0, QColor(226, 226, 232));
    p.setPen(QPen(QColor(120, 120, 128), 1));
    p.setBrush(paper);
    p.drawPath(sheet);

    QPainterPath fold;
    fold.moveTo(r.right() - FoldSize, r.top());
    fold.lineTo(r.right() - FoldSize, r.top() + FoldSize);
    fold.lineTo(r.right(), r.top() + FoldSize);
    fold.closeSubpath();
    p.setBrush(QColor(200, 200, 208));
    p.drawPath(fold);
}

// The glyphs sit in the lower part of the page, clear of the fold.
constexpr QPointF GlyphCentre(24, 14.5);

void drawCalculator(QPainter &p)
{
    const QRectF body(GlyphCentre.x() - 6, GlyphCentre.y() - 7, 12, 15);
    p.setPen(QPen(QColor(40, 40, 48), 1));
    p.setBrush(QColor(78, 80, 92));
    p.drawRoundedRect(body, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(176, 226, 170));
    p.drawRect(QRectF(body.left() + 2, body.top() + 2, 8, 3));
    // Three rows of three keys, the last key of the bottom row orange ("=").
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const bool equals = row == 2 && col == 2;
            p.setBrush(equals ? QColor(250, 150, 40) : QColor(232, 232, 236));
            p.drawRect(QRectF(body.left() + 2 + col * 3, body.top() + 7 + row * 2.5, 2, 1.6));
        }
    }
}

void drawPrinter(QPainter &p)
{
    const qreal cx = GlyphCentre.x();
    const qreal cy = GlyphCentre.y();
    const QColor outline(40, 40, 48);
    p.setPen(QPen(outline, 1));
    // Paper going in at the top.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(cx - 4, cy - 7, 8, 5));
    // The body.
    p.setBrush(QColor(88, 90, 104));
    p.drawRoundedRect(QRectF(cx - 7, cy - 3, 14, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 220, 90));
    p.drawRect(QRectF(cx + 3.5, cy - 1.5, 1.5, 1.5));
    // The printed page coming out, with two lines of text.
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(cx - 4, cy + 1, 8, 6));
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.drawLine(QPointF(cx - 2.5, cy + 3.5), QPointF(cx + 2.5, cy + 3.5));
    p.drawLine(QPointF(cx - 2.5, cy + 5.5), QPointF(cx + 1, cy + 5.5));
}

// The round badge under the "i" and the cross: shaded from top to bottom.
void drawGlyphDisc(QPainter &p, const QColor &top, const QColor &bottom, const QColor &outline)
{
    const QRectF disc(GlyphCentre.x() - 6.5, GlyphCentre.y() - 6.5, 13, 13);
    QLinearGradient shade(disc.topLeft(), disc.bottomLeft());
    shade.setColorAt(0.0, top);
    shade.setColorAt(1.0, bottom);
    p.setPen(QPen(outline, 1));
    p.setBrush(shade);
    p.drawEllipse(disc);
}

void drawInformation(QPainter &p)
{
    drawGlyphDisc(p, QColor(80, 140, 230), QColor(24, 76, 170), QColor(16, 50, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(GlyphCentre.x(), GlyphCentre.y() - 3.5), 1.3, 1.3);
    p.drawRect(QRectF(GlyphCentre.x() - 1.1, GlyphCentre.y() - 1, 2.2, 5.5));
}

void drawExit(QPainter &p)
{
    drawGlyphDisc(p, QColor(240, 90, 70), QColor(176, 24, 16), QColor(120, 16, 10));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    const qreal arm = 3;
    p.drawLine(GlyphCentre + QPointF(-arm, -arm), GlyphCentre + QPointF(arm, arm));
    p.drawLine(GlyphCentre + QPointF(-arm, arm), GlyphCentre + QPointF(arm, -arm));
}

QImage drawButton(const std::function<void(QPainter &)> &glyph, int scale)
{
    QImage canvas = transparentCanvas(ButtonSize * scale);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    drawPage(p);
    if (glyph)
        glyph(p);
    p.end();
    return keyed(canvas);
}

// ---------------------------------------------------------------- logo, icon

QImage drawLogo(int scale)
{
    QImage canvas = transparentCanvas(LogoSize * scale);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QPointF centre(35, 35);
    const qreal radius = 33;

    // Lit from above: white at the top, light brown at the bottom.
    QRadialGradient ball(QPointF(35, 44), 44, QPointF(33, 8));
    ball.setColorAt(0.0, Qt::white);
    ball.setColorAt(0.35, QColor(246, 232, 212));
    ball.setColorAt(0.75, QColor(206, 158, 108));
    ball.setColorAt(1.0, QColor(172, 118, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(ball);
    p.drawEllipse(centre, radius, radius);

    // A faint glint near the top.
    QRadialGradient glint(QPointF(29, 16), 12);
    glint.setColorAt(0.0, QColor(255, 255, 255, 220));
    glint.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(glint);
    p.drawEllipse(QPointF(29, 16), 12, 9);
    p.end();
    return keyed(canvas);
}

// A face looking right, in a 128 x 128 design; the neck runs off the bottom.
QPainterPath profilePath()
{
    QPainterPath face;
    face.moveTo(40, 128);
    face.cubicTo(42, 112, 42, 104, 38, 96);      // back of the neck
    face.cubicTo(22, 84, 18, 60, 24, 44);        // back of the head
    face.cubicTo(32, 22, 56, 14, 74, 20);        // crown
    face.cubicTo(88, 25, 94, 36, 93, 48);        // forehead
    face.cubicTo(93, 52, 92, 54, 93, 57);        // brow
    face.cubicTo(96, 63, 101, 69, 102, 72);      // nose
    face.cubicTo(103, 75, 99, 76, 95, 76);       // nose tip and underside
    face.cubicTo(96, 79, 98, 80, 97, 82);        // upper lip
    face.cubicTo(96, 84, 94, 85, 95, 87);        // mouth
    face.cubicTo(97, 89, 96, 91, 93, 93);        // lower lip
    face.cubicTo(94, 97, 93, 101, 88, 103);      // chin
    face.cubicTo(82, 105, 76, 104, 72, 103);     // under the jaw
    face.cubicTo(72, 112, 74, 120, 78, 128);     // throat
    face.closeSubpath();
    return face;
}

QImage drawIcon(int size)
{
    QImage image = transparentCanvas(QSize(size, size));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);

    const QRectF square(4, 4, 120, 120);
    const qreal corner = 24;
    QPainterPath tile;
    tile.addRoundedRect(square, corner, corner);

    QLinearGradient brown(square.topLeft(), square.bottomLeft());
    brown.setColorAt(0.0, QColor(170, 98, 46));
    brown.setColorAt(1.0, QColor(96, 50, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(brown);
    p.drawPath(tile);

    p.setClipPath(tile);
    QLinearGradient skin(0, 16, 0, 128);
    skin.setColorAt(0.0, QColor(255, 244, 226));
    skin.setColorAt(1.0, QColor(236, 204, 166));
    p.setBrush(skin);
    p.drawPath(profilePath());
    // The ear, a shade darker than the skin.
    p.setBrush(QColor(226, 186, 144));
    p.drawEllipse(QRectF(47, 54, 11, 17));
    p.setClipping(false);

    p.setPen(QPen(QColor(60, 30, 10, 160), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    return image;
}

// ---------------------------------------------------------------- output

bool save(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    const bool jpeg = name.endsWith(QLatin1String(".jpg"));
    if (!image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? JpegQuality : -1)) {
        std::fprintf(stderr, "draw_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_assets <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "draw_assets: no folder %s\n", argv[1]);
        return 2;
    }

    struct Picture {
        const char *name;
        std::function<QImage(int scale)> draw;
        // Drawn at 2x as well: shown on screen. The banner is printed only,
        // the icons come in their own sizes.
        bool onScreen;
    };
    const Picture pictures[] = {
        {"background.jpg", drawBackground, true},
        {"propos.jpg", drawPropos, true},
        {"banner.jpg", [](int) { return drawBanner(); }, false},
        {"nouveau.png", [](int scale) { return drawButton(nullptr, scale); }, true},
        {"calculer.png", [](int scale) { return drawButton(drawCalculator, scale); }, true},
        {"imprimer.png", [](int scale) { return drawButton(drawPrinter, scale); }, true},
        {"apropos.png", [](int scale) { return drawButton(drawInformation, scale); }, true},
        {"quitter.png", [](int scale) { return drawButton(drawExit, scale); }, true},
        {"logo.png", drawLogo, true},
        {"icon16.png", [](int) { return drawIcon(16); }, false},
        {"icon22.png", [](int) { return drawIcon(22); }, false},
        {"icon24.png", [](int) { return drawIcon(24); }, false},
        {"icon32.png", [](int) { return drawIcon(32); }, false},
        {"icon48.png", [](int) { return drawIcon(48); }, false},
        {"icon64.png", [](int) { return drawIcon(64); }, false},
        {"icon128.png", [](int) { return drawIcon(128); }, false},
        {"icon256.png", [](int) { return drawIcon(256); }, false},
    };
    bool ok = true;
    for (const Picture &picture : pictures) {
        const QString name = QString::fromLatin1(picture.name);
        ok = save(picture.draw(1), folder, name) && ok;
        if (picture.onScreen) {
            const int dot = int(name.lastIndexOf(QLatin1Char('.')));
            ok = save(picture.draw(2), folder, name.left(dot) + QLatin1String("@2x") + name.mid(dot)) && ok;
        }
    }
    return ok ? 0 : 1;
}
