// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cstring>
#include <stdexcept>

#include "ExtCtrls.h"
#include "Forms.h"
#include "QueuedCalls.h"
#include "StoredPicture.h"
#include "StdCtrls.h"
#include "Surface.h"
#include "TryWait.h"

namespace {

// The surface behind the pictures. No colour in buttonPicture equals it, so a Ground pixel in a
// shot shows that the picture left that place alone.
const QColor Ground(20, 60, 140);
const QColor Magenta(255, 0, 255);

const QColor TopRow(128, 128, 128);

// A picture file in a test: missing, a picture, or garbage.
enum FileState { Absent, Readable, Broken };

// A button picture: a white page on a key colour, 48 x 25, with a little
// glyph inside the page; its top row is grey, so that only the bottom-left
// pixel can give the key.
QImage buttonPicture(QColor key, QColor glyph)
{
    // RGB32 has no alpha channel, so see-through pixels in a shot can come from the key colour
    // alone, not from the picture's own transparency.
    QImage picture(48, 25, QImage::Format_RGB32);
    picture.fill(key);
    QPainter painter(&picture);
    // Row 0 loses the key colour in both top corners, while pixel (0, 24) keeps it. Code that took
    // the key from a top corner would find grey and fail the tests.
    painter.fillRect(0, 0, 48, 1, TopRow);
    // The page covers x 16 to 31 and y 3 to 21, which leaves key colour on all four sides of it.
    painter.fillRect(16, 3, 16, 19, Qt::white);
    painter.fillRect(20, 8, 8, 8, glyph);
    return picture;
}

QImage shot(QWidget &widget)
{
    // Converting to one opaque format lets pixels be compared with plain colours, whatever format
    // the grab came in.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestImage : public QObject {
    Q_OBJECT
private slots:
    // First: once Qt's pool threads exist they stay for half a minute.
    void uncoveredShapeCopiedWithoutPoolThreads();
    void storedPictureUnpackedIntoTheWindow();
    void keyColourSeeThrough_data();
    void keyColourSeeThrough();
    void opaqueAtItsOwnSize();
    void tallPictureDrawnWholeUnderFields();
    void loadsPictureFiles_data();
    void loadsPictureFiles();
    void unreadablePictureIsAnError();
    void pictureForScreen_data();
    void pictureForScreen();
    void clickRunsOnClick();
    void handlerErrorGoesToTheErrorDisplay();
    void withoutHandlerAndRightClick();
    void shortCuts_data();
    void shortCuts();
    void shortCutAfterKeysTypedAhead_data();
    void shortCutAfterKeysTypedAhead();
};

namespace {

// The threads of Qt's thread pools in this process.
int pooledThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

} // namespace

// The main window's background repainted around its fields: the shape left
// uncovered is many rectangles. Qt 6.4.2's raster engine hands a picture
// filled into such a shape to its thread pool and waits for it
// (qdrawhelper.cpp, QT_THREAD_PARALLEL_FILLS); TImage copies the picture
// rectangle by rectangle, which starts no thread and gives the same pixels.
// The second half checks that Qt still does so: when it fails, the copy by
// rectangles no longer avoids anything and can go (docs/performance.md).
void TestImage::uncoveredShapeCopiedWithoutPoolThreads()
{
    QImage picture(633, 472, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
    QRegion uncovered(picture.rect());
    for (int field = 0; field < 10; ++field)
        uncovered -= QRect(152, 20 + 25 * field, 105, 21);
    QVERIFY(uncovered.rectCount() > 20);
    QCOMPARE(pooledThreads(), 0);

    TImage image;
    image.SetBounds(0, 0, picture.width(), picture.height());
    image.SetPicture(picture);
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(Qt::black);
    image.render(&drawn, QPoint(), uncovered);
    QCOMPARE(pooledThreads(), 0);
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    for (const QRect &rect : uncovered)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::memcpy(expected.scanLine(y) + 4 * rect.left(), picture.constScanLine(y) + 4 * rect.left(),
                        size_t(4 * rect.width()));
    QCOMPARE(drawn, expected);

    QImage filled(picture.size(), QImage::Format_RGB32);
    {
        QPainter painter(&filled);
        painter.setClipRegion(uncovered);
        painter.drawImage(0, 0, picture);
    }
    QVERIFY2(pooledThreads() > 0, "Qt no longer fills a picture clipped to many rectangles on its thread pool");
}

namespace {

// Paints a stored picture with PaintStored alone, and says whether it could.
struct StoredPainter : QWidget {
    StoredPicture::Packed parts;
    int scale = 1;
    int paints = 0;
    bool unpacked = false;
    explicit StoredPainter(QWidget *parent) : QWidget(parent) {}
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        unpacked = PaintStored(painter, parts, scale, event->region());
        ++paints;
    }
};

} // namespace

// Shown in a window at the screen's scale (100 %, and 200 % in
// tst_image_scale2), a stored opaque picture is unpacked straight into the
// window's buffer, where the opaque element over it leaves it uncovered.
// That the widget's painter paints on the window's buffer as an image is
// Qt's way, not its promise (ExtCtrls.cpp, PaintStored): the test says so
// when it goes.
void TestImage::storedPictureUnpackedIntoTheWindow()
{
    const int scale = int(qApp->devicePixelRatio());
    QImage picture(160 * scale, 100 * scale, QImage::Format_RGB32);
    picture.fill(QColor(60, 30, 10));
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = y % 50; x < picture.width(); x += 2)
            picture.setPixelColor(x, y, QColor(x % 256, y % 256, 90));
    const QByteArray stored = StoredPicture::Store(picture);

    Surface window(Ground, {200, 140});
    auto *element = new StoredPainter(&window);
    element->parts = StoredPicture::Parse(reinterpret_cast<const uchar *>(stored.constData()), stored.size());
    element->scale = scale;
    element->setGeometry(20, 20, 160, 100);
    auto *cover = new QWidget(element);
    cover->setAutoFillBackground(true);
    QPalette red = cover->palette();
    red.setColor(QPalette::Window, Qt::red);
    cover->setPalette(red);
    cover->setGeometry(20, 10, 30, 20);
    QVERIFY(!element->parts.isNull());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TRY_VERIFY(element->paints > 0);
    QVERIFY2(element->unpacked, "the element's painter no longer paints on its window's buffer as an image: "
                                "a stored picture is unpacked into memory of its own, then copied");

    QImage expected(window.size() * scale, QImage::Format_RGB32);
    expected.fill(Ground);
    {
        QPainter painter(&expected);
        painter.drawImage(20 * scale, 20 * scale, picture);
        painter.fillRect(40 * scale, 30 * scale, 30 * scale, 20 * scale, Qt::red);
    }
    const auto *buffer = dynamic_cast<const QImage *>(window.backingStore()->paintDevice());
    QVERIFY(buffer);
    QImage seen = buffer->convertToFormat(QImage::Format_RGB32);
    seen.setDevicePixelRatio(1);
    QCOMPARE(seen.size(), expected.size());
    QCOMPARE(seen, expected);

    // Grabbed, it is painted into the pixmap's own image, at its place there.
    element->paints = 0;
    QImage grabbed = element->grab().toImage().convertToFormat(QImage::Format_RGB32);
    grabbed.setDevicePixelRatio(1);
    QCOMPARE(element->paints, 1);
    QVERIFY(element->unpacked);
    QCOMPARE(grabbed, expected.copy(20 * scale, 20 * scale, 160 * scale, 100 * scale));
}

void TestImage::keyColourSeeThrough_data()
{
    QTest::addColumn<QColor>("key");
    QTest::addColumn<QColor>("glyph");
    QTest::newRow("magenta key") << Magenta << QColor(Qt::green);
    // The key is the bottom-left pixel's colour, not magenta as such.
    QTest::newRow("green key, magenta kept") << QColor(Qt::green) << Magenta;
}

void TestImage::keyColourSeeThrough()
{
    QFETCH(QColor, key);
    QFETCH(QColor, glyph);
    Surface surface(Ground, {200, 100});
    auto *image = new TImage(&surface);
    image->SetPicture(buttonPicture(key, glyph));
    image->SetAutoSize(true);
    // The 10 x 10 size must lose to the automatic size set before it: the element is expected to
    // stay at the picture's 48 x 25, with just the position taken from here.
    image->SetBounds(335 - 300, 46, 10, 10);
    image->SetTransparent(true);
    QCOMPARE(image->size(), QSize(48, 25));
    QCOMPARE(image->TransparentColor(), key);

    // Cut to the element's geometry, so the coordinates below are the picture's own.
    const QImage seen = shot(surface).copy(image->geometry());
    QCOMPARE(seen.pixelColor(0, 24), Ground);  // the key's own pixel
    QCOMPARE(seen.pixelColor(47, 1), Ground);  // any key-coloured pixel
    QCOMPARE(seen.pixelColor(0, 0), TopRow);
    QCOMPARE(seen.pixelColor(17, 4), QColor(Qt::white));
    QCOMPARE(seen.pixelColor(24, 12), glyph);
    // The samples above could miss a stray pixel; this goes over the whole picture. In the second
    // row it also shows that the magenta glyph is not mistaken for the key.
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            QVERIFY2(seen.pixelColor(x, y) != key, qPrintable(QStringLiteral("key at %1,%2").arg(x).arg(y)));

    // Back to opaque: the key colour shows again.
    image->SetTransparent(false);
    QCOMPARE(shot(surface).copy(image->geometry()).pixelColor(0, 24), key);
}

void TestImage::opaqueAtItsOwnSize()
{
    Surface surface(Ground, {200, 100});
    auto *image = new TImage(&surface);
    // The element covers x 10 to 129 and y 10 to 69, the picture just x 10 to 57 and y 10 to 34.
    // The Ground checks below take the first column to the right of the picture, the first row
    // under it and the element's last pixel.
    image->SetBounds(10, 10, 120, 60);
    image->SetPicture(buttonPicture(Magenta, Qt::green));

    const QImage seen = shot(surface);
    // Drawn from the top-left corner, not stretched to the element.
    QCOMPARE(seen.pixelColor(10, 10), TopRow);
    QCOMPARE(seen.pixelColor(10, 11), Magenta);
    QCOMPARE(seen.pixelColor(10 + 47, 10 + 24), Magenta);
    QCOMPARE(seen.pixelColor(10 + 17, 10 + 4), QColor(Qt::white));
    QCOMPARE(seen.pixelColor(10 + 48, 10), Ground);
    QCOMPARE(seen.pixelColor(10, 10 + 25), Ground);
    QCOMPARE(seen.pixelColor(129, 69), Ground);
}

// A tall picture under opaque fields, which cut its rows into several
// spans of the clip: every pixel around them is the picture's.
void TestImage::tallPictureDrawnWholeUnderFields()
{
    QImage picture(300, 400, QImage::Format_RGB32);
    // Red follows the column and green the row, so a piece drawn up to 255 pixels off its place in
    // either direction shows wrong colours.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + 3 * y) % 256));
    Surface surface(Ground, {320, 420});
    auto *image = new TImage(&surface);
    image->SetBounds(0, 0, 300, 400);
    image->SetPicture(picture);
    // Opaque elements over it, four in a row as the windows' fields can be,
    // leave the picture a clip of five spans on each of their rows.
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    // Fields start at x 20, 90, 160 and 230 and are 50 wide. The picture stays visible at 0 to 19,
    // 70 to 89, 140 to 159, 210 to 229 and 280 to 299.
    for (int left = 20; left < 280; left += 70) {
        auto *field = new QWidget(&surface);
        field->setGeometry(left, 40, 50, 60);
        // A plain child widget does not fill its background by itself; without this the picture
        // would show through and the clip would stay in one piece.
        field->setAutoFillBackground(true);
        field->setPalette(white);
    }

    // Into the format of a window's backing store.
    QImage seen(surface.size(), QImage::Format_RGB32);
    surface.render(&seen);
    QImage expected = picture;
    QPainter fields(&expected);
    for (int left = 20; left < 280; left += 70)
        fields.fillRect(left, 40, 50, 60, Qt::white);
    // Painting must be finished before the image is compared.
    fields.end();
    QCOMPARE(seen.copy(0, 0, 300, 400), expected);
    QCOMPARE(seen.pixelColor(300, 399), Ground);
}

void TestImage::loadsPictureFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("PNG") << "png";
    QTest::newRow("BMP") << "bmp";
    QTest::newRow("JPEG") << "jpg";
}

void TestImage::loadsPictureFiles()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("picture.") + format);
    // With no format given, save goes by the file's suffix. Quality 100 keeps the JPEG's colours
    // near enough for the corner check below.
    QVERIFY(buttonPicture(Magenta, Qt::green).save(path, nullptr, 100));

    TImage image;
    image.SetAutoSize(true);
    image.SetPicture(path);
    QCOMPARE(image.size(), QSize(48, 25));
    const QColor corner = image.TransparentColor();
    // A JPEG is lossy: the corner is close to magenta, not exactly it.
    QVERIFY2(corner.red() > 240 && corner.green() < 16 && corner.blue() > 240, qPrintable(corner.name()));
}

void TestImage::unreadablePictureIsAnError()
{
    TImage image;
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, image.SetPicture(QStringLiteral(":/no/such/picture.jpg")));
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("broken.jpg")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The file exists and has a picture's suffix, so this fails on the content, whereas the path
    // above fails because nothing is there. Both must raise the same exception.
    bad.write("not a picture");
    bad.close();
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, image.SetPicture(bad.fileName()));
}

// Which drawing a screen's device pixel ratio gets. The drawing not chosen
// is broken in each row, so a row passes only if that file is never read.
void TestImage::pictureForScreen_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("twice");
    QTest::addColumn<QSize>("pixels");
    // Pixels divided by this ratio must give 48 x 25 in each row: 96 x 50 at 2.0 takes the same
    // room as 48 x 25 at 1.0.
    QTest::addColumn<qreal>("pictureRatio");
    QTest::newRow("100 %: single size, double size unread") << 1.0 << int(Readable) << int(Broken) << QSize(48, 25) << 1.0;
    QTest::newRow("125 %: double size scaled down") << 1.25 << int(Broken) << int(Readable) << QSize(96, 50) << 2.0;
    QTest::newRow("150 %: double size scaled down") << 1.5 << int(Broken) << int(Readable) << QSize(96, 50) << 2.0;
    QTest::newRow("200 %: double size, single unread") << 2.0 << int(Broken) << int(Readable) << QSize(96, 50) << 2.0;
    QTest::newRow("300 %: double size scaled up") << 3.0 << int(Broken) << int(Readable) << QSize(96, 50) << 2.0;
    // With no double-size file, the single one is used and keeps ratio 1.0, so its size on the
    // window does not shrink.
    QTest::newRow("200 % without a double size") << 2.0 << int(Readable) << int(Absent) << QSize(48, 25) << 1.0;
}

void TestImage::pictureForScreen()
{
    QFETCH(qreal, ratio);
    QFETCH(int, single);
    QFETCH(int, twice);
    QFETCH(QSize, pixels);
    QFETCH(qreal, pictureRatio);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("button.png"));
    const auto write = [](const QString &file, const QImage &picture, int state) {
        // Writing nothing counts as success here, so the caller can verify all three states alike.
        if (state == Absent)
            return true;
        if (state == Readable)
            return picture.save(file);
        QFile broken(file);
        return broken.open(QIODevice::WriteOnly) && broken.write("not a picture") > 0;
    };
    const QImage picture = buttonPicture(Magenta, Qt::green);
    QVERIFY(write(path, picture, single));
    // The double-size drawing sits beside the single one under the same name with @2x before the
    // suffix; PictureForScreen is given just the single one's path.
    QVERIFY(write(dir.filePath(QStringLiteral("button@2x.png")), picture.scaled(96, 50), twice));

    const QPixmap shown = PictureForScreen(path, ratio);
    QCOMPARE(shown.size(), pixels);
    QCOMPARE(shown.devicePixelRatio(), pictureRatio);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(48, 25));
}

void TestImage::clickRunsOnClick()
{
    Surface surface(Ground, {200, 100});
    auto *image = new TImage(&surface);
    image->SetBounds(391 - 300, 46, 48, 25);
    image->SetPicture(buttonPicture(Magenta, Qt::green));
    image->SetTransparent(true);
    image->SetCursor(crHandPoint);
    QCOMPARE(image->cursor().shape(), Qt::PointingHandCursor);
    QList<QObject *> senders;
    image->OnClick = [&](QObject *sender) { senders << sender; };

    // On a see-through pixel too: the whole picture is the button.
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(1, 23));
    QCOMPARE(senders, QList<QObject *>{image});

    // A double click runs it once more, not twice.
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(24, 12));
    // The click before this is the first half of the double click. The double-click event and the
    // release after it must add nothing, so the count goes from 1 to 2.
    QTest::mouseDClick(image, Qt::LeftButton, {}, QPoint(24, 12));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(24, 12));
    QCOMPARE(senders.size(), 2);

    // Released off the picture: no click.
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(24, 12));
    // x 60 is past the element's width of 48. The press alone must not run the handler.
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(60, 12));
    QCOMPARE(senders.size(), 2);
    QCOMPARE(surface.presses, 0);
}

void TestImage::handlerErrorGoesToTheErrorDisplay()
{
    QStringList shown;
    // Collects the text instead of showing a box that would wait for the user.
    Application->ErrorBox = [&](const QString &, const QString &text) { shown << text; };
    TImage image;
    image.resize(48, 25);
    image.OnClick = [](QObject *) { throw std::runtime_error("'' n'est pas une valeur entière correcte"); };
    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
    // Reset before the comparison: QCOMPARE leaves the function on failure, and the handler would
    // then refer to a list that no longer exists.
    Application->ErrorBox = nullptr;
    // The text is the exception's own message with a full stop added.
    QCOMPARE(shown, QStringList{"'' n'est pas une valeur entière correcte."});
}

void TestImage::withoutHandlerAndRightClick()
{
    Surface surface(Ground, {200, 100});
    auto *logo = new TImage(&surface);
    logo->SetBounds(10, 10, 70, 70);
    logo->SetPicture(buttonPicture(Magenta, Qt::green));
    // Even with no handler set, the left press stays with the picture and does not reach the
    // surface.
    QTest::mouseClick(logo, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(surface.presses, 0);

    int clicks = 0;
    logo->OnClick = [&](QObject *) { ++clicks; };
    QTest::mouseClick(logo, Qt::RightButton, {}, QPoint(5, 5));
    // QTest's right click sends press and release but no menu request, so that event is made and
    // sent by hand.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), logo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(logo, &menu);
    QCOMPARE(clicks, 0);
    QCOMPARE(surface.presses, 1);
    QCOMPARE(surface.menus, 1);
}

// Keys that click the picture from anywhere in its window: once for a key
// held down, never while a modal window is up, and only the keys last set.
void TestImage::shortCuts_data()
{
    QTest::addColumn<QString>("keys");
    // Empty means the first keys stay; "-" means they are replaced by an empty list.
    QTest::addColumn<QString>("replacedBy");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<int>("clicks");
    // The keys as the user reads them, in French and joined by "ou"; empty once no key is left.
    QTest::addColumn<QString>("description");

    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("its key") << "Ctrl+N" << "" << int(Qt::Key_N) << ctrl << false << false << 1
                             << "Raccourci : Ctrl+N";
    QTest::newRow("the second of two keys") << "Ctrl+Return, F9" << "" << int(Qt::Key_F9) << 0 << false << false
                                            << 1 << "Raccourci : Ctrl+Retour ou F9";
    QTest::newRow("the letter without Ctrl") << "Ctrl+N" << "" << int(Qt::Key_N) << 0 << false << false << 0
                                             << "Raccourci : Ctrl+N";
    QTest::newRow("held down: once") << "Ctrl+N" << "" << int(Qt::Key_N) << ctrl << true << false << 1
                                     << "Raccourci : Ctrl+N";
    QTest::newRow("under a modal window") << "Ctrl+N" << "" << int(Qt::Key_N) << ctrl << false << true << 0
                                          << "Raccourci : Ctrl+N";
    QTest::newRow("a key replaced") << "Ctrl+N" << "Ctrl+P" << int(Qt::Key_N) << ctrl << false << false << 0
                                    << "Raccourci : Ctrl+P";
    QTest::newRow("keys taken away") << "Ctrl+N" << "-" << int(Qt::Key_N) << ctrl << false << false << 0 << "";
}

void TestImage::shortCuts()
{
    QFETCH(QString, keys);
    QFETCH(QString, replacedBy);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, held);
    QFETCH(bool, modal);
    QFETCH(int, clicks);
    QFETCH(QString, description);
    const auto sequences = [](const QString &text) {
        QList<QKeySequence> list;
        for (const QString &part : text.split(QStringLiteral(", "), Qt::SkipEmptyParts))
            if (part != QLatin1String("-"))
                list << QKeySequence::fromString(part, QKeySequence::PortableText);
        return list;
    };

    Surface window(Ground, {200, 100});
    auto *image = new TImage(&window);
    image->SetBounds(10, 10, 48, 25);
    int clicked = 0;
    image->OnClick = [&](QObject *) { ++clicked; };
    image->SetShortCuts(sequences(keys));
    if (!replacedBy.isEmpty())
        image->SetShortCuts(sequences(replacedBy));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QWidget box;
    if (modal) {
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        TRY_VERIFY(QApplication::activeModalWidget() == &box);
        window.activateWindow();
    }
    const auto mods = Qt::KeyboardModifiers(modifiers);
    QTest::simulateEvent(&window, true, key, mods, QString(), false);
    if (held)
        for (int repeat = 0; repeat < 3; ++repeat)
            QTest::simulateEvent(&window, true, key, mods, QString(), true);
    QTest::simulateEvent(&window, false, key, mods, QString(), false);
    QVERIFY(RunQueuedCalls(2));
    QCOMPARE(clicked, clicks);
    QCOMPARE(image->accessibleDescription(), description);
}

namespace {

// Holds the keys typed, as a screen reader's bridge does until the reader
// has said whether it takes each one, then hands them on in their order.
class HeldKeys : public QObject {
public:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        held.emplace_back(target, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text()));
        return true;
    }
    void release()
    {
        auto keys = std::move(held);
        for (auto &[target, key] : keys)
            if (target)
                QApplication::sendEvent(target, key.get());
    }
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held;
};

} // namespace

// A key of the window runs its command after the keys typed before it have
// reached the field, also while a reader's bridge holds them: the command
// reads what was typed.
void TestImage::shortCutAfterKeysTypedAhead_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F9") << int(Qt::Key_F9) << 0;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
}

void TestImage::shortCutAfterKeysTypedAhead()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Surface window(Ground, {200, 100});
    auto *field = new TEdit(&window);
    field->setGeometry(10, 50, 80, 20);
    auto *image = new TImage(&window);
    image->SetBounds(10, 10, 48, 25);
    QStringList read;
    image->OnClick = [&](QObject *) { read << field->Text(); };
    image->SetShortCuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::Key_F9)});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    HeldKeys bridge;
    qApp->installEventFilter(&bridge);
    QTest::keyClick(field, Qt::Key_1);
    QTest::keyClick(field, Qt::Key_2);
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(read, QStringList());
    bridge.release();
    qApp->removeEventFilter(&bridge);
    QCOMPARE(read, QStringList{"12"});
    QCOMPARE(field->Text(), QStringLiteral("12"));
}

int main(int argc, char **argv)
{
    // The application object must exist before the first widget, and
    // handlerErrorGoesToTheErrorDisplay sets its ErrorBox, so main is written out here instead of
    // using QTest's macro.
    TApplication app(argc, argv);
    TestImage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_image.moc"
