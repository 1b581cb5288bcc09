// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QContextMenuEvent>
#include <QPainter>

#include "Fonts.h"
#include "Forms.h"
#include "Surface.h"
#include "Label.h"
#include "Label3D.h"

namespace {

const QColor Ground(20, 60, 140);


QImage shot(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The caption as it should look: drawn by hand on the plain surface colour,
// its first baseline at origin.
QImage reference(QSize size, const QFont &font, QColor color, QPoint origin, const QString &text)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Ground);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(origin, text);
    return image;
}

// The part of a shot that a label at rect covers.
QImage part(const QImage &image, const QRect &rect)
{
    return image.copy(rect);
}

QRect inkBox(const QImage &image, QColor ground)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != ground)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestLabel : public QObject {
    Q_OBJECT
private slots:
    void wrapCaption_data();
    void wrapCaption();
    void placement_data();
    void placement();
    void paintsNothingAroundItsText();
    void autoSize_data();
    void autoSize();
    void mouseGoesOnToTheWindow();
    void shadowUnderTheCaption_data();
    void shadowUnderTheCaption();
    void shadowedCaptionWraps();
    void captionPicture_data();
    void captionPicture();
};

void TestLabel::wrapCaption_data()
{
    // The wrap width is the advance of `fits`, the longest text that must
    // still stand on one line.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("fits");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no wrap keeps one line") << "un deux trois" << "un" << false << QStringList{"un deux trois"};
    QTest::newRow("breaks between words") << "un deux trois" << "un deux" << true
                                          << QStringList{"un deux", "trois"};
    QTest::newRow("exact width still fits") << "un deux" << "un deux" << true << QStringList{"un deux"};
    QTest::newRow("long word stays whole") << "QUOBelin x" << "QUO" << true << QStringList{"QUOBelin", "x"};
    QTest::newRow("blanks at the break dropped") << "un    deux" << "un" << true << QStringList{"un", "deux"};
    QTest::newRow("line breaks split") << "un\r\ndeux\ntrois" << "un deux trois" << false
                                       << QStringList{"un", "deux", "trois"};
    QTest::newRow("single blank") << " " << "x" << true << QStringList{" "};
}

void TestLabel::wrapCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, fits);
    QFETCH(bool, wordWrap);
    QFETCH(QStringList, lines);
    const QFontMetrics metrics(PixelFont(QStringLiteral("Arial"), 16));
    QCOMPARE(WrapCaption(caption, metrics, metrics.horizontalAdvance(fits), wordWrap), lines);
}

void TestLabel::placement_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("caption");
    for (int a : {taLeftJustify, taCenter, taRightJustify})
        for (int l : {tlTop, tlCenter}) {
            const QByteArray name = QByteArray("alignment ") + QByteArray::number(a) + " layout "
                + QByteArray::number(l);
            QTest::newRow(name.constData()) << a << l << "Pli tricipital";
        }
    QTest::newRow("ampersand drawn as itself") << int(taLeftJustify) << int(tlCenter) << "Nom & Prénom";
}

// The caption must land where the placement rules put it: left at 0, right
// ending at the box's edge, centred at (box - text) / 2, top at 0, middle at
// (box - line height) / 2, both truncated.
void TestLabel::placement()
{
    QFETCH(int, alignment);
    QFETCH(int, layout);
    QFETCH(QString, caption);

    Surface surface(Ground, {240, 120});
    auto *label = new TLabel(&surface);
    const QFont font = PixelFont(QStringLiteral("Arial"), 11);
    const QRect box(30, 40, 151, 21);
    label->SetBounds(box.x(), box.y(), box.width(), box.height());
    label->SetFont(font);
    label->SetFontColor(clWhite);
    label->SetAlignment(TAlignment(alignment));
    label->SetLayout(TTextLayout(layout));
    label->SetCaption(caption);

    const int advance = QFontMetrics(font).horizontalAdvance(caption);
    const int x = alignment == taLeftJustify ? 0
        : alignment == taCenter              ? (box.width() - advance) / 2
                                             : box.width() - advance;
    // Arial 11 px: ascent 9.96 and descent 2.33 give a 13 px line.
    const int ascent = 10;
    const int lineHeight = 13;
    const int y = (layout == tlTop ? 0 : (box.height() - lineHeight) / 2) + ascent;
    const QImage expected = reference(box.size(), font, Qt::white, QPoint(x, y), caption);

    const QImage actual = part(shot(surface), box);
    QVERIFY(!inkBox(actual, Ground).isEmpty());
    QCOMPARE(inkBox(actual, Ground), inkBox(expected, Ground));
    QCOMPARE(actual, expected);
}

void TestLabel::paintsNothingAroundItsText()
{
    Surface surface(Ground, {240, 120});
    auto *label = new TLabel(&surface);
    label->SetBounds(20, 20, 200, 40);
    label->SetFont(PixelFont(QStringLiteral("Arial"), 16, fsBold));
    label->SetFontColor(clWhite);
    label->SetCaption(QStringLiteral("Nom"));

    const QImage image = shot(surface);
    const QRect ink = inkBox(image, Ground);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(QRect(20, 20, 200, 40).contains(ink), "text drawn outside the label");
    // Left-aligned at the top: far less than the box is drawn on.
    QVERIFY(ink.width() < 60 && ink.height() < 20);
    QCOMPARE(image.pixelColor(210, 50), Ground);
    QCOMPARE(image.pixelColor(21, 55), Ground);
    // Some glyph pixels are the font colour itself.
    bool white = false;
    for (int y = ink.top(); y <= ink.bottom() && !white; ++y)
        for (int x = ink.left(); x <= ink.right() && !white; ++x)
            white = image.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(white);
}

void TestLabel::autoSize_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QSize>("size");
    // The About box's two captions, Arial bold 16 px, 56 x 19 and 77 x 19
    // in the design. Liberation Sans gives the same line height; its
    // advances may differ by a pixel from the design's font.
    QTest::newRow("E mail") << "E mail :" << int(taLeftJustify) << false << QPoint(72, 176) << QSize(56, 19);
    QTest::newRow("Site Web") << "Site Web :" << int(taLeftJustify) << false << QPoint(58, 198) << QSize(77, 19);
    QTest::newRow("right edge kept") << "E mail :" << int(taRightJustify) << false << QPoint(0, 0) << QSize(56, 19);
    QTest::newRow("wrapping keeps the width") << "Site Web :" << int(taLeftJustify) << true << QPoint(58, 198)
                                              << QSize(60, 38);
}

void TestLabel::autoSize()
{
    QFETCH(QString, caption);
    QFETCH(int, alignment);
    QFETCH(bool, wordWrap);
    QFETCH(QPoint, topLeft);
    QFETCH(QSize, size);
    const int right = 100; // the right edge of the box before sizing
    Surface surface(Ground, {240, 120});
    auto *label = new TLabel(&surface);
    label->SetBounds(topLeft.x(), topLeft.y(), wordWrap ? size.width() : right - topLeft.x(), 5);
    label->SetFont(PixelFont(QStringLiteral("Arial"), 16, fsBold));
    label->SetAlignment(TAlignment(alignment));
    label->SetWordWrap(wordWrap);
    label->SetCaption(caption);
    label->SetAutoSize(true);
    // Sized once shown.
    surface.show();
    const QRect bounds = label->geometry();
    QCOMPARE(bounds.height(), size.height());
    QVERIFY2(qAbs(bounds.width() - size.width()) <= 1, qPrintable(QString::number(bounds.width())));
    if (alignment == taRightJustify) {
        QCOMPARE(bounds.right(), right - 1);
    } else {
        QCOMPARE(bounds.topLeft(), topLeft);
    }
    // A longer caption grows the box with it.
    label->SetCaption(caption + QStringLiteral(" www"));
    QVERIFY(wordWrap ? label->height() > bounds.height() : label->width() > bounds.width());
}

void TestLabel::mouseGoesOnToTheWindow()
{
    Surface surface(Ground, {240, 120});
    auto *label = new TLabel(&surface);
    label->SetBounds(10, 10, 100, 20);
    label->SetCaption(QStringLiteral("Calculer"));

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &menu);
    QCOMPARE(surface.menus, 1);

    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(surface.presses, 1);
    // The left button stays with the label, so nothing beneath is clicked.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(surface.presses, 1);
}

void TestLabel::shadowUnderTheCaption_data()
{
    QTest::addColumn<uint>("shadowColor");
    QTest::newRow("black") << uint(clBlack);
    QTest::newRow("dark grey") << uint(3355443);
}

// First the caption in the shadow colour 3 px right and down, then in the
// font colour at its place: exactly what drawing the two by hand gives.
void TestLabel::shadowUnderTheCaption()
{
    QFETCH(uint, shadowColor);
    Surface surface(Ground, {240, 120});
    surface.resize(400, 120);
    auto *label = new TLabel3D(&surface);
    const QRect box(28, 14, 309, 83);
    label->SetBounds(box.x(), box.y(), box.width(), box.height());
    const QFont font = PixelFont(QStringLiteral("Bookman Old Style"), 64, fsBold);
    label->SetFont(font);
    label->SetFontColor(clWhite);
    label->SetShadowColor(shadowColor);
    label->SetWordWrap(true);
    label->SetCaption(QStringLiteral("QUOBelin"));
    QCOMPARE(label->ShadowSize(), 3);

    // The baseline stands where the served family has it, 94 % of the
    // character height below the top, not at the substitute's own ascent.
    const int ascent = 60;
    QImage expected(box.size(), QImage::Format_RGB32);
    expected.fill(Ground);
    {
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(ToQColor(shadowColor));
        painter.drawText(QPoint(3, 3 + ascent), QStringLiteral("QUOBelin"));
        painter.setPen(Qt::white);
        painter.drawText(QPoint(0, ascent), QStringLiteral("QUOBelin"));
    }
    const QImage actual = part(shot(surface), box);
    QCOMPARE(actual, expected);

    // In a box large enough for both copies, the shadow's edges stand 3 px
    // below and right of the caption's.
    label->SetBounds(box.x(), box.y(), 340, 100);
    const QImage whole = part(shot(surface), label->geometry());
    const QColor shadow = ToQColor(shadowColor);
    QRect white, dark;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            if (whole.pixelColor(x, y) == QColor(Qt::white))
                white |= QRect(x, y, 1, 1);
            else if (whole.pixelColor(x, y) == shadow)
                dark |= QRect(x, y, 1, 1);
        }
    QVERIFY(!white.isEmpty() && !dark.isEmpty());
    QCOMPARE(dark.bottom() - white.bottom(), 3);
    QCOMPARE(dark.right() - white.right(), 3);
}

void TestLabel::shadowedCaptionWraps()
{
    Surface surface(Ground, {240, 120});
    auto *label = new TLabel3D(&surface);
    label->SetBounds(0, 0, 240, 120);
    label->SetFont(PixelFont(QStringLiteral("Arial"), 24));
    label->SetWordWrap(true);
    label->SetCaption(QStringLiteral("Calcul de la masse grasse"));
    const QVector<TLabel::CaptionLine> lines = label->CaptionLayout();
    QVERIFY(lines.size() >= 2);
    // Arial 24 px: ascent 21.7 and descent 5.1 make 28 px lines.
    QCOMPARE(lines.at(1).baseline.y() - lines.at(0).baseline.y(), 28);
    const QStringList words = label->Caption().split(QLatin1Char(' '));
    QStringList joined;
    for (const auto &line : lines)
        joined += line.text.split(QLatin1Char(' '));
    QCOMPARE(joined, words);
}

// A label given a picture of itself shows the picture, not its caption, as
// long as nothing about the caption changes; after any change it draws the
// caption again. A path with nothing behind it leaves the caption drawn.
void TestLabel::captionPicture_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("pictureShown");
    QTest::newRow("none") << "" << true;
    QTest::newRow("caption") << "caption" << false;
    QTest::newRow("font") << "font" << false;
    QTest::newRow("colour") << "colour" << false;
    QTest::newRow("alignment") << "alignment" << false;
    QTest::newRow("layout") << "layout" << false;
    QTest::newRow("shadow colour") << "shadow" << false;
    QTest::newRow("no picture at the path") << "missing" << false;
}

void TestLabel::captionPicture()
{
    QFETCH(QString, change);
    QFETCH(bool, pictureShown);
    if (!qFuzzyCompare(qApp->devicePixelRatio(), qreal(1)))
        QSKIP("the picture is drawn for a screen at 100 %");
    Surface surface(Ground, {120, 40});
    auto *label = new TLabel3D(&surface);
    label->SetBounds(10, 5, 100, 30);
    label->SetFont(PixelFont(QStringLiteral("Arial"), 16));
    label->SetFontColor(clWhite);
    label->SetCaption(QStringLiteral("Nom"));
    const QImage drawn = part(shot(surface), label->geometry());

    QImage picture(label->size(), QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("caption.png"));
    QVERIFY(picture.save(path));
    label->SetCaptionPicture(change == QLatin1String("missing") ? dir.filePath(QStringLiteral("none.png")) : path);

    if (change == QLatin1String("caption"))
        label->SetCaption(QStringLiteral("Prénom"));
    else if (change == QLatin1String("font"))
        label->SetFont(PixelFont(QStringLiteral("Arial"), 11));
    else if (change == QLatin1String("colour"))
        label->SetFontColor(clBlack);
    else if (change == QLatin1String("alignment"))
        label->SetAlignment(taRightJustify);
    else if (change == QLatin1String("layout"))
        label->SetLayout(tlBottom);
    else if (change == QLatin1String("shadow"))
        label->SetShadowColor(clMaroon);
    const QImage seen = part(shot(surface), label->geometry());
    QCOMPARE(seen == picture, pictureShown);
    if (change.isEmpty() || change == QLatin1String("missing"))
        QCOMPARE(seen == drawn, !pictureShown);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    InstallFontSubstitutions();
    TestLabel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_label.moc"
