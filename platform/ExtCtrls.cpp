// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExtCtrls.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QResource>
#include <QShowEvent>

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

QImage ReadPicture(const QString &path)
{
    // Stored decoded beside it: no decoder to load.
    QResource stored(StoredPicture::PathFor(path));
    if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression) {
        QImage picture = StoredPicture::Read(stored.data(), stored.size());
        if (picture.isNull())
            throw EInvalidGraphic(
                QStringLiteral("Impossible de lire l'image %1 : données altérées").arg(path).toStdString());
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

QPixmap PictureForScreen(const QString &path, qreal devicePixelRatio)
{
    int scale = 1;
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
    unread_ = decodedWhenShown(path, devicePixelRatioF());
    picture_ = unread_ ? QPixmap() : PictureForScreen(path, devicePixelRatioF());
    Prepare();
}

void TImage::SetPicture(const QImage &picture)
{
    picture_ = QPixmap::fromImage(picture);
    path_.clear();
    unread_ = false;
    Prepare();
}

const QPixmap &TImage::picture() const
{
    if (unread_) {
        unread_ = false;
        picture_ = PictureForScreen(path_, devicePixelRatioF());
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
        QImage keyed = picture_.toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb key = keyed.pixel(0, keyed.height() - 1) & RGB_MASK;
        for (int y = 0; y < keyed.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if ((line[x] & RGB_MASK) == key)
                    line[x] = 0;
        }
        shown_ = QPixmap::fromImage(keyed);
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
    if (shown().isNull())
        return;
    QPainter painter(this);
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
