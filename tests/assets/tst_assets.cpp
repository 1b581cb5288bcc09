// SPDX-License-Identifier: GPL-3.0-or-later
// Every picture compiled into the program decodes from its resource, with its
// exact size; the see-through pictures carry their key colour and no pink
// fringe around what they show.
#include <QtTest>

#include <QImageReader>

#include "Pictures.h"
#include "StoredPicture.h"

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
    void doubleSizeMatches_data();
    void doubleSizeMatches();
    void storedDecoded_data();
    void storedDecoded();
    void packing_data();
    void packing();
    void damagedPacking_data();
    void damagedPacking();
    void unpackedInto_data();
    void unpackedInto();

private:
    static QImage load(const char *path);
};

namespace {

// The pictures the windows show, each with its drawing at twice the size.
const char *const ScreenPictures[] = {Pictures::Background, Pictures::Propos, Pictures::Nouveau,
                                      Pictures::Calculer,   Pictures::Imprimer, Pictures::APropos,
                                      Pictures::Quitter,    Pictures::Logo};

QString doubleSize(const QString &path)
{
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    return path.left(dot) + QLatin1String("@2x") + path.mid(dot);
}

} // namespace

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
    for (const char *path : ScreenPictures) {
        QImageReader reader{QString::fromLatin1(path)};
        const QString twice = doubleSize(QString::fromLatin1(path));
        QTest::newRow(qPrintable(twice)) << twice << reader.format() << reader.size() * 2
                                         << (reader.format() == "png" ? Kind::Keyed : Kind::Opaque);
    }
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
                             Pictures::APropos, Pictures::Quitter, Pictures::Logo}) {
        QTest::newRow(path) << QString::fromLatin1(path);
        QTest::newRow(qPrintable(doubleSize(QString::fromLatin1(path)))) << doubleSize(QString::fromLatin1(path));
    }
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

// The double-size drawing is the same picture: brought down to the single
// size, each pixel is close to the single-size one, and the see-through
// pixels are nearly the same ones. A drawing moved, cut or left at the
// single size in one corner fails this.
void TestAssets::doubleSizeMatches_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path : ScreenPictures)
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestAssets::doubleSizeMatches()
{
    QFETCH(QString, path);
    const QImage single = load(qPrintable(path)).convertToFormat(QImage::Format_RGB32);
    const QImage twice = load(qPrintable(doubleSize(path))).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!single.isNull() && !twice.isNull());
    QCOMPARE(twice.size(), single.size() * 2);

    // Mean difference per channel over the picture, and how many pixels
    // differ by more than a soft edge explains.
    constexpr int EdgeDifference = 96;
    qint64 total = 0;
    int far = 0;
    int keyMismatch = 0;
    for (int y = 0; y < single.height(); ++y) {
        for (int x = 0; x < single.width(); ++x) {
            const QRgb one = single.pixel(x, y);
            const QRgb block[] = {twice.pixel(2 * x, 2 * y), twice.pixel(2 * x + 1, 2 * y),
                                  twice.pixel(2 * x, 2 * y + 1), twice.pixel(2 * x + 1, 2 * y + 1)};
            int keys = 0;
            int r = 0, g = 0, b = 0;
            for (QRgb p : block) {
                keys += p == Magenta;
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
            // A keyed pixel's neighbours at double size may fall either way.
            if ((one == Magenta) != (keys >= 2)) {
                ++keyMismatch;
                continue;
            }
            if (one == Magenta)
                continue;
            const int d = qAbs(qRed(one) - r / 4) + qAbs(qGreen(one) - g / 4) + qAbs(qBlue(one) - b / 4);
            total += d;
            far += d > EdgeDifference;
        }
    }
    const int pixels = single.width() * single.height();
    // Outlines differ by a pixel at most along their length.
    QVERIFY2(keyMismatch <= (single.width() + single.height()) / 2,
             qPrintable(QStringLiteral("%1 pixels see-through at one size only").arg(keyMismatch)));
    QVERIFY2(far <= pixels / 50, qPrintable(QStringLiteral("%1 of %2 pixels far apart").arg(far).arg(pixels)));
    QVERIFY2(total / pixels <= 12, qPrintable(QStringLiteral("mean difference %1").arg(total / pixels)));
}

// The main window's pictures at 100 % and the icon are also stored decoded,
// as the program shows them: the same pixels, format and colours as
// decoding the picture gives, and the checksum the build wrote.
void TestAssets::storedDecoded_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path : {Pictures::Background, Pictures::Nouveau, Pictures::Calculer, Pictures::Imprimer,
                             Pictures::APropos, Pictures::Quitter, Pictures::Logo}) {
        QTest::newRow(path) << QString::fromLatin1(path);
        const QString twice = doubleSize(QString::fromLatin1(path));
        QTest::newRow(qPrintable(twice)) << twice;
    }
    for (const char *path : {Pictures::Icon32, Pictures::Icon128})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestAssets::storedDecoded()
{
    QFETCH(QString, path);
    QResource stored(StoredPicture::PathFor(path));
    QVERIFY2(stored.isValid(), "no stored copy among the resources");
    QCOMPARE(stored.compressionAlgorithm(), QResource::NoCompression);
    StoredPicture::Header header;
    QImage image = StoredPicture::Read(stored.data(), stored.size(), &header);
    QVERIFY(!image.isNull());
    QImageReader reader(path);
    const QImage decoded = reader.read();
    QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
    // The reader takes the ratio from an "@2x" name; the program sets it
    // itself when it picks the drawing for the screen.
    image.setDevicePixelRatio(decoded.devicePixelRatio());
    QCOMPARE(image.format(), decoded.format());
    QCOMPARE(image.colorTable(), decoded.colorTable());
    QCOMPARE(image, decoded);
    QCOMPARE(StoredPicture::Checksum(image), header.checksum);

    // Cut short or with a byte too many, the stored copy is refused.
    const QByteArray bytes(reinterpret_cast<const char *>(stored.data()), qsizetype(stored.size()));
    for (const QByteArray &damaged : {bytes.left(bytes.size() - 1), bytes + '\0', bytes.left(16)})
        QVERIFY(StoredPicture::Read(reinterpret_cast<const uchar *>(damaged.constData()), damaged.size()).isNull());
}

namespace {

using Words = QList<uint32_t>;

QByteArray bytesOf(const Words &words)
{
    return QByteArray(reinterpret_cast<const char *>(words.constData()), words.size() * qsizetype(sizeof(uint32_t)));
}

constexpr uint32_t Run = StoredPicture::RunFlag;

} // namespace

// Runs of three equal words or more are packed, shorter ones stay literal;
// unpacking gives back every word.
void TestAssets::packing_data()
{
    QTest::addColumn<Words>("words");
    QTest::addColumn<Words>("packed");
    QTest::newRow("one word") << Words{7} << Words{1, 7};
    QTest::newRow("all different") << Words{1, 2, 3} << Words{3, 1, 2, 3};
    QTest::newRow("two equal stay literal") << Words{5, 5, 6} << Words{3, 5, 5, 6};
    QTest::newRow("three equal") << Words{5, 5, 5} << Words{Run | 3, 5};
    QTest::newRow("run between literals") << Words{1, 9, 9, 9, 9, 2} << Words{1, 1, Run | 4, 9, 1, 2};
    QTest::newRow("two runs") << Words{4, 4, 4, 0, 0, 0, 0} << Words{Run | 3, 4, Run | 4, 0};
    QTest::newRow("the run flag's bit in a pixel") << Words{Run | 1, Run | 1, Run | 1, Run} << Words{Run | 3, Run | 1, 1, Run};
}

void TestAssets::packing()
{
    QFETCH(Words, words);
    QFETCH(Words, packed);
    const QByteArray bytes = StoredPicture::Pack(words.constData(), words.size());
    QCOMPARE(bytes, bytesOf(packed));
    Words back(words.size(), 0xdeadbeef);
    QVERIFY(StoredPicture::Unpack(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), back.data(),
                                  back.size()));
    QCOMPARE(back, words);
}

// Packed words that do not fill the picture exactly are refused, never
// written beyond it.
void TestAssets::damagedPacking_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a block of no word") << bytesOf({0, Run | 4, 1});
    QTest::newRow("a run of nothing") << bytesOf({Run, 1, Run | 4, 1});
    QTest::newRow("a run past the end") << bytesOf({Run | 5, 1});
    QTest::newRow("literals past the end") << bytesOf({5, 1, 2, 3, 4, 5});
    QTest::newRow("a run without its word") << bytesOf({1, 1, Run | 3});
    QTest::newRow("literals cut short") << bytesOf({4, 1, 2});
    QTest::newRow("short of the end") << bytesOf({Run | 3, 1});
    QTest::newRow("a part word") << bytesOf({Run | 4, 1}) + '\0';
}

void TestAssets::damagedPacking()
{
    QFETCH(QByteArray, packed);
    Words out(5, 0xdeadbeef);
    QVERIFY(!StoredPicture::Unpack(reinterpret_cast<const uchar *>(packed.constData()), packed.size(), out.data(), 4));
    QCOMPARE(out.back(), 0xdeadbeefu);

    // Behind the header of a 4 x 1 picture, the stored form is refused
    // whole before anything is painted from it.
    QImage picture(4, 1, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray stored = StoredPicture::Store(picture);
    StoredPicture::Header header;
    std::memcpy(&header, stored.constData(), sizeof header);
    header.packedBytes = uint32_t(packed.size());
    stored = QByteArray(reinterpret_cast<const char *>(&header), sizeof header) + packed;
    QVERIFY(StoredPicture::Parse(reinterpret_cast<const uchar *>(stored.constData()), stored.size()).isNull());
}

namespace {

// A 9 x 6 picture whose runs cross the ends of its rows, between literals.
QImage crossingRuns()
{
    QImage picture(9, 6, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    for (int x = 0; x < 9; ++x) {
        picture.setPixel(x, 0, qRgb(x * 20, 0, 0));
        picture.setPixel(x, 4, qRgb(0, x * 20, 0));
    }
    picture.setPixel(8, 2, qRgb(200, 200, 0));
    picture.setPixel(0, 3, qRgb(0, 200, 200));
    return picture;
}

// A 9 x 6 picture whose four middle rows are one run.
QImage flatMiddle()
{
    QImage picture(9, 6, QImage::Format_RGB32);
    picture.fill(QColor(70, 80, 90));
    for (int x = 0; x < 9; ++x) {
        picture.setPixel(x, 0, qRgb(x * 20, 0, 0));
        picture.setPixel(x, 5, qRgb(0, 0, x * 20));
    }
    return picture;
}

QRegion withHoles(QRect rect, const QList<QRect> &holes)
{
    QRegion region(rect);
    for (const QRect &hole : holes)
        region -= hole;
    return region;
}

} // namespace

// Unpacked into a larger image at a place, the stored pixels land where the
// region says and nowhere else, as copying the picture would put them.
void TestAssets::unpackedInto_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<QPoint>("at");
    const QImage background = load(Pictures::Background);
    const QImage twice = load(qPrintable(doubleSize(QString::fromLatin1(Pictures::Background))));
    QList<QRect> fields;
    for (int field = 0; field < 10; ++field)
        fields << QRect(152, 150 + 25 * field, 105, 21);
    fields << QRect(270, 150, 340, 260);
    QTest::newRow("background, whole") << background << QRegion(background.rect()) << QPoint(0, 0);
    QTest::newRow("background, round the fields and the chart, elsewhere")
        << background << withHoles(background.rect(), fields) << QPoint(5, 3);
    QTest::newRow("background at 200 %, two bands") << twice
        << (QRegion(0, 300, 1266, 2) + QRegion(400, 700, 9, 100)) << QPoint(2, 0);
    QTest::newRow("runs across rows, whole") << crossingRuns() << QRegion(0, 0, 9, 6) << QPoint(1, 2);
    QTest::newRow("runs across rows, a hole") << crossingRuns() << withHoles({0, 0, 9, 6}, {{2, 1, 4, 3}})
                                              << QPoint(3, 1);
    QTest::newRow("runs across rows, the last row and a column") << crossingRuns()
        << (QRegion(0, 5, 9, 1) + QRegion(8, 0, 1, 6)) << QPoint(0, 0);
    QTest::newRow("one run over rows left out") << flatMiddle()
        << (QRegion(2, 1, 3, 1) + QRegion(0, 3, 4, 1) + QRegion(1, 5, 8, 1)) << QPoint(2, 1);
}

void TestAssets::unpackedInto()
{
    QFETCH(QImage, picture);
    QFETCH(QRegion, region);
    QFETCH(QPoint, at);
    QVERIFY(!picture.isNull());
    const QByteArray stored = StoredPicture::Store(picture);
    const StoredPicture::Packed parts =
        StoredPicture::Parse(reinterpret_cast<const uchar *>(stored.constData()), stored.size());
    QVERIFY(!parts.isNull());

    const QSize size = picture.size() + QSize(at.x() + 4, at.y() + 3);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(0xdeadbeef);
    QImage expected = target.copy();
    for (const QRect &rect : region)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::memcpy(expected.scanLine(y + at.y()) + 4 * (rect.left() + at.x()),
                        picture.constScanLine(y) + 4 * rect.left(), size_t(4 * rect.width()));
    StoredPicture::UnpackInto(parts, region, target.bits(), target.bytesPerLine(), at);
    QCOMPARE(target, expected);
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
