// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExtCtrls.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintEngine>
#include <QMouseEvent>
#include <QPainter>
#include <QResource>
#include <QShowEvent>

#include <cmath>
#include <stdexcept>

#include "Dispatch.h"
#include "StoredPicture.h"
#include "WindowKeys.h"

namespace {

// Screens above 100 % get the double-size drawing: at 150 % Qt scales it
// down, which stays sharper than the single-size one scaled up.
int drawingScale(qreal devicePixelRatio)
{
    return devicePixelRatio > 1 ? 2 : 1;
}

QString doubleSizePath(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + QLatin1String("@2x") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

} // namespace

namespace {

EInvalidGraphic damaged(const QString &path)
{
    return EInvalidGraphic(QStringLiteral("Impossible de lire l'image %1 : données altérées").arg(path).toStdString());
}

// The stored form of path, null when it has none; a damaged one is an
// error.
StoredPicture::Packed storedForm(const QString &path)
{
    QResource stored(StoredPicture::PathFor(path));
    if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression)
        return {};
    const StoredPicture::Packed parts = StoredPicture::Parse(stored.data(), stored.size());
    if (parts.isNull())
        throw damaged(path);
    return parts;
}

} // namespace

QImage ReadPicture(const QString &path)
{
    // Stored decoded beside it: no decoder to load.
    const StoredPicture::Packed stored = storedForm(path);
    if (!stored.isNull()) {
        QImage picture = StoredPicture::Unpacked(stored);
        if (picture.isNull())
            throw damaged(path);
        return picture;
    }
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull())
        throw EInvalidGraphic(QStringLiteral("Impossible de lire l'image %1 : %2")
                                  .arg(path, reader.errorString())
                                  .toStdString());
    return picture;
}

StoredPicture::Packed StoredForScreen(const QString &path, qreal devicePixelRatio, int &scale)
{
    // One look-up where the drawing for the screen is stored, as the first
    // paint's all are.
    scale = drawingScale(devicePixelRatio);
    if (scale == 2) {
        const StoredPicture::Packed stored = storedForm(doubleSizePath(path));
        if (!stored.isNull())
            return stored;
        if (QFile::exists(doubleSizePath(path)))
            return {};
        scale = 1;
    }
    return storedForm(path);
}

bool PaintStored(QPainter &painter, const StoredPicture::Packed &picture, int scale, const QRegion &region)
{
    // A widget's painter paints on its window's buffer, which Qt's raster
    // buffers keep as a QImage, and QPaintEngine::paintDevice names it while
    // painting. That is Qt's way, not its promise: Qt 6.4.2,
    // src/gui/painting/qpainter.cpp lines 1705-1707 (QPainter::begin takes
    // the widget's redirected device) and 1789 (the engine's device), the
    // window's device from src/widgets/kernel/qwidgetrepaintmanager.cpp
    // line 895, a QImage in src/plugins/platforms/xcb/qxcbbackingstore.cpp
    // lines 756-761 and src/plugins/platforms/offscreen/qoffscreencommon.cpp
    // lines 121-124 (and qtwayland's QWaylandShmBackingStore::paintDevice).
    // tst_image (storedPictureUnpackedIntoTheWindow, at 100 % and 200 %)
    // fails when Qt stops doing so. Anything else (a scale that is not
    // whole, another pixel format, a clip or an opacity set) is painted as
    // Qt paints a picture.
    QPaintEngine *engine = painter.paintEngine();
    if (picture.isNull() || picture.header.format != QImage::Format_RGB32 || !engine
        || engine->type() != QPaintEngine::Raster || painter.hasClipping() || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto *image = dynamic_cast<QImage *>(engine->paintDevice());
    if (!image
        || (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied
            && image->format() != QImage::Format_ARGB32))
        return false;
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != scale || device.m22() != scale
        || device.dx() != std::floor(device.dx()) || device.dy() != std::floor(device.dy()))
        return false;
    // An RGB32 pixel is 0xffRRGGBB, the same word opaque in the three
    // formats: the copy is Qt's own for an unscaled opaque picture
    // (qt_blend_rgb32_on_rgb32), rows of words.
    const QPoint at(int(device.dx()), int(device.dy()));
    QRegion covered = QTransform::fromScale(scale, scale).map(region)
        & QRect(0, 0, int(picture.header.width), int(picture.header.height)) & image->rect().translated(-at);
    if (!engine->systemClip().isEmpty())
        covered &= engine->systemClip().translated(-at);
    StoredPicture::UnpackInto(picture, covered, image->bits(), image->bytesPerLine(), at);
    return true;
}

namespace {

// The file a screen of that ratio shows for path, and its drawing scale.
QString fileForScreen(const QString &path, qreal devicePixelRatio, int &scale)
{
    scale = drawingScale(devicePixelRatio);
    if (scale == 2) {
        const QString file = doubleSizePath(path);
        if (QFile::exists(file) || QFile::exists(StoredPicture::PathFor(file)))
            return file;
        scale = 1;
    }
    return path;
}

// A compiled-in picture without a decoded copy is decoded when it is first
// shown: the build has decoded it once already, and start-up loads no
// decoder for a picture it does not show.
bool decodedWhenShown(const QString &path, qreal devicePixelRatio)
{
    int scale = 1;
    const QString file = fileForScreen(path, devicePixelRatio, scale);
    return file.startsWith(QLatin1String(":/")) && QFile::exists(file)
        && !QResource(StoredPicture::PathFor(file)).isValid();
}

} // namespace

QPixmap PictureFromStored(const StoredPicture::Packed &picture, int scale)
{
    QImage unpacked = StoredPicture::Unpacked(picture);
    if (unpacked.isNull())
        throw EInvalidGraphic("Impossible de lire une image : mémoire insuffisante");
    unpacked.setDevicePixelRatio(scale);
    return QPixmap::fromImage(std::move(unpacked));
}

QPixmap PictureForScreen(const QString &path, qreal devicePixelRatio)
{
    int scale = 1;
    const StoredPicture::Packed stored = StoredForScreen(path, devicePixelRatio, scale);
    if (!stored.isNull())
        return PictureFromStored(stored, scale);
    QImage picture = ReadPicture(fileForScreen(path, devicePixelRatio, scale));
    picture.setDevicePixelRatio(scale);
    return QPixmap::fromImage(std::move(picture));
}

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void TImage::SetPicture(const QString &path)
{
    path_ = path;
    pathScale_ = drawingScale(devicePixelRatioF());
    picture_ = QPixmap();
    stored_ = StoredForScreen(path, devicePixelRatioF(), storedScale_);
    unread_ = stored_.isNull() && decodedWhenShown(path, devicePixelRatioF());
    if (stored_.isNull() && !unread_)
        picture_ = PictureForScreen(path, devicePixelRatioF());
    Prepare();
}

void TImage::SetPicture(const QImage &picture)
{
    picture_ = QPixmap::fromImage(picture);
    stored_ = {};
    path_.clear();
    unread_ = false;
    Prepare();
}

const QPixmap &TImage::picture() const
{
    if (unread_) {
        unread_ = false;
        picture_ = PictureForScreen(path_, devicePixelRatioF());
    } else if (picture_.isNull() && !stored_.isNull()) {
        // Checked when set: only memory can fail here, and it leaves the
        // element empty.
        QImage unpacked = StoredPicture::Unpacked(stored_);
        unpacked.setDevicePixelRatio(storedScale_);
        picture_ = QPixmap::fromImage(std::move(unpacked));
    }
    return picture_;
}

QImage TImage::Picture() const
{
    return picture().toImage();
}

QSize TImage::pictureSize() const
{
    return picture().deviceIndependentSize().toSize();
}

void TImage::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    Prepare();
}

QColor TImage::TransparentColor() const
{
    if (picture().isNull())
        return {};
    const QImage image = picture().toImage();
    return image.pixelColor(0, image.height() - 1);
}

void TImage::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_ && !picture().isNull())
        resize(pictureSize());
}

void TImage::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    if (autoSize_ && !picture().isNull())
        resize(pictureSize());
}

void TImage::SetCursor(TCursor cursor)
{
    switch (cursor) {
    case crDefault:
        unsetCursor();
        break;
    case crArrow:
        setCursor(Qt::ArrowCursor);
        break;
    case crHandPoint:
        setCursor(Qt::PointingHandCursor);
        break;
    }
}

// The picture as it is drawn is made once per change of picture or mode, on
// its first paint.
void TImage::Prepare()
{
    shownMade_ = false;
    shown_ = QPixmap();
    if (autoSize_ && !picture().isNull())
        resize(pictureSize());
    update();
}

const QPixmap &TImage::shown()
{
    if (shownMade_)
        return shown_;
    shownMade_ = true;
    if (picture().isNull()) {
        shown_ = QPixmap();
    } else if (!transparent_) {
        shown_ = picture_;
    } else {
        // An opaque picture's pixels are already premultiplied: keyed in
        // that format, the pixmap takes them as they are; one with alpha is
        // keyed on its colours before they are premultiplied. The same
        // pixels either way.
        QImage keyed = picture_.toImage();
        keyed.convertTo(keyed.format() == QImage::Format_RGB32 ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_ARGB32);
        const QRgb key = keyed.pixel(0, keyed.height() - 1) & RGB_MASK;
        const int width = keyed.width();
        for (int y = 0; y < keyed.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
            for (int x = 0; x < width; ++x)
                if ((line[x] & RGB_MASK) == key)
                    line[x] = 0;
        }
        shown_ = QPixmap::fromImage(std::move(keyed));
    }
    return shown_;
}

// A picture decoded when shown is read here, before its first paint; one
// that fails is reported by the error display, once, and leaves the element
// empty.
void TImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (unread_)
        Dispatch([this] { picture(); });
}

void TImage::paintEvent(QPaintEvent *event)
{
    // Moved to a screen of another density: the drawing for that one.
    if (!path_.isEmpty() && drawingScale(devicePixelRatioF()) != pathScale_)
        SetPicture(path_);
    if (unread_) // painted without being shown, as a grab does
        Dispatch([this] { picture(); });
    QPainter painter(this);
    // An opaque stored picture is unpacked straight into the window's
    // buffer, only where it shows (PaintStored): no picture of its own to
    // fill first and copy from (at 200 % the background is 4.8 MB).
    if (!transparent_ && PaintStored(painter, stored_, storedScale_, event->region() & rect()))
        return;
    if (shown().isNull())
        return;
    // Only a screen between two drawing sizes (150 %) scales the picture.
    if (!qFuzzyCompare(shown_.devicePixelRatio(), devicePixelRatioF())) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(0, 0, shown_);
        return;
    }
    // Unscaled, the picture is copied rectangle by rectangle of what the
    // elements above leave uncovered: a copy clipped to one rectangle is a
    // plain copy of rows, where one clipped to the whole uncovered shape is
    // filled span by span, and Qt hands a fill of 96 spans or more to its
    // thread pool and waits for it. That is Qt's behaviour, not its promise:
    // Qt 6.4.2, src/gui/painting/qdrawhelper.cpp lines 3779-3782, the macro
    // QT_THREAD_PARALLEL_FILLS (segments = (count + 32) / 64, parallel when
    // segments > 1); the rectangle clip's plain copy is
    // src/gui/painting/qpaintengine_raster.cpp lines 2123-2129 (blitImage).
    // tst_image (uncoveredShapeCopiedWithoutPoolThreads) fails when Qt stops
    // doing so; the gain is in docs/performance.md.
    for (const QRect &rect : event->region()) {
        painter.setClipRect(rect);
        painter.drawPixmap(0, 0, shown_);
    }
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    click_.Press(event);
    if (event->isAccepted() && OnMouseDown)
        Dispatch([this] { OnMouseDown(this); });
}

void TImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    click_.DoubleClick(event);
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (click_.Release(event, rect()))
        Click();
}

void TImage::Click()
{
    if (!OnClick || BlockedByModal(this))
        return;
    Dispatch([this] { OnClick(this); });
}

void TImage::SetShortCuts(const QList<QKeySequence> &keys)
{
    TWindowKeys *windowKeys = TWindowKeys::Of(window());
    windowKeys->RemoveFor(this);
    shortCuts_ = keys;
    for (const QKeySequence &key : keys)
        windowKeys->Add(this, key, [this] { Click(); });
    const QString text = ShortCutText();
    setAccessibleDescription(text.isEmpty() ? QString() : QStringLiteral("Raccourci : ") + text);
}

QString TImage::ShortCutText() const
{
    QStringList texts;
    for (const QKeySequence &key : shortCuts_)
        texts << key.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(" ou "));
}

void TImage::contextMenuEvent(QContextMenuEvent *event)
{
    event->ignore();
}
