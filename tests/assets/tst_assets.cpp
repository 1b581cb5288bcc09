// SPDX-License-Identifier: GPL-3.0-or-later
// Every picture compiled into the program decodes from its resource, with its
// exact size; the see-through pictures carry their key colour and no pink
// fringe around what they show.
#include <QtTest>

#include <QImageReader>

#include "Pictures.h"

namespace {

constexpr QRgb Magenta = qRgb(255, 0, 255);

enum class Kind { Opaque, Keyed, Alpha };

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void decodes_data();
    void decodes();
    void keyColour_data();
    void keyColour();
    void samples_data();
    void samples();

private:
    static QImage load(const char *path);
};

QImage TestAssets::load(const char *path)
{
    QImageReader reader{QString::fromLatin1(path)};
    const QImage image = reader.read();
    if (image.isNull())
        qWarning("%s: %s", path, qPrintable(reader.errorString()));
    return image;
}

void TestAssets::initTestCase()
{
    // Without the plugin the windows would open with empty backgrounds and
    // print a sheet without its banner, with nothing but a warning on stderr.
    QVERIFY2(QImageReader::supportedImageFormats().contains("jpeg"),
             "Qt's JPEG image plugin (imageformats/libqjpeg.so, built on libjpeg) is not installed "
             "or not found: the backgrounds and the sheet's banner cannot be decoded. "
             "On Debian it comes with libqt6gui6; check QT_PLUGIN_PATH.");
}

void TestAssets::decodes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Kind>("kind");
    const auto row = [](const char *path, const char *format, QSize size, Kind kind) {
        QTest::newRow(path) << QString::fromLatin1(path) << QByteArray(format) << size << kind;
    };
    row(Pictures::Background, "jpeg", {633, 472}, Kind::Opaque);
    row(Pictures::Propos, "jpeg", {402, 236}, Kind::Opaque);
    row(Pictures::Banner, "jpeg", {140, 1044}, Kind::Opaque);
    row(Pictures::Nouveau, "png", {48, 25}, Kind::Keyed);
    row(Pictures::Calculer, "png", {48, 25}, Kind::Keyed);
    row(Pictures::Imprimer, "png", {48, 25}, Kind::Keyed);
    row(Pictures::APropos, "png", {48, 25}, Kind::Keyed);
    row(Pictures::Quitter, "png", {48, 25}, Kind::Keyed);
    row(Pictures::Logo, "png", {70, 70}, Kind::Keyed);
    row(Pictures::Icon32, "png", {32, 32}, Kind::Alpha);
    row(Pictures::Icon128, "png", {128, 128}, Kind::Alpha);
}

void TestAssets::decodes()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(Kind, kind);

    QVERIFY2(QFile::exists(path), "the picture is not among the compiled-in resources");
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // A key-colour picture must be fully opaque: an alpha channel would be
    // shown as well as, or instead of, the key.
    QCOMPARE(image.hasAlphaChannel(), kind == Kind::Alpha);
}

void TestAssets::keyColour_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path : {Pictures::Nouveau, Pictures::Calculer, Pictures::Imprimer,
                             Pictures::APropos, Pictures::Quitter, Pictures::Logo})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestAssets::keyColour()
{
    QFETCH(QString, path);
    const QImage image = load(qPrintable(path)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!image.isNull());

    // The bottom-left pixel names the see-through colour.
    QCOMPARE(QColor(image.pixel(0, image.height() - 1)), QColor(Magenta));

    // Something shows, and no edge pixel is a blend of the key with the
    // picture: such a pixel stays opaque and draws a pink fringe.
    int shown = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == Magenta)
                continue;
            ++shown;
            const bool pinkish = qRed(p) > 160 && qBlue(p) > 160 && qGreen(p) < qMin(qRed(p), qBlue(p)) - 80;
            QVERIFY2(!pinkish, qPrintable(QStringLiteral("magenta fringe at %1,%2: %3")
                                              .arg(x).arg(y).arg(QColor(p).name())));
        }
    }
    QVERIFY2(shown > image.width() * image.height() / 4, "the picture shows almost nothing");
}

// A few pixels that the windows rely on: the main background is white
// outside its rounded corners, like the window beyond its outline; white
// text stands on the dark middle of both backgrounds; the icon's corners are
// clear.
void TestAssets::samples_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("tolerance");
    const auto row = [](const char *name, const char *path, QPoint at, QColor expected, int tolerance) {
        QTest::newRow(name) << QString::fromLatin1(path) << at << expected << tolerance;
    };
    row("background top-left corner", Pictures::Background, {0, 0}, Qt::white, 8);
    row("background bottom-right corner", Pictures::Background, {632, 471}, Qt::white, 8);
    row("background middle", Pictures::Background, {316, 236}, Qt::black, 24);
    row("About box behind the text", Pictures::Propos, {201, 160}, QColor(40, 20, 8), 40);
    row("icon corner", Pictures::Icon128, {0, 0}, Qt::transparent, 0);
}

void TestAssets::samples()
{
    QFETCH(QString, path);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);
    const QImage image = load(qPrintable(path));
    QVERIFY(!image.isNull());
    const QColor actual = image.pixelColor(at);
    const auto near = [tolerance](int a, int b) { return qAbs(a - b) <= tolerance; };
    QVERIFY2(near(actual.red(), expected.red()) && near(actual.green(), expected.green())
                 && near(actual.blue(), expected.blue()) && near(actual.alpha(), expected.alpha()),
             qPrintable(QStringLiteral("%1 instead of %2").arg(actual.name(QColor::HexArgb),
                                                               expected.name(QColor::HexArgb))));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
