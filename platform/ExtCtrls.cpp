// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExtCtrls.h"

#include <QContextMenuEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

#include "Forms.h"

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void TImage::SetPicture(const QString &path)
{
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull())
        throw std::runtime_error(QStringLiteral("Impossible de lire l'image %1 : %2")
                                     .arg(path, reader.errorString())
                                     .toStdString());
    SetPicture(picture);
}

void TImage::SetPicture(const QImage &picture)
{
    picture_ = picture;
    Prepare();
}

void TImage::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    Prepare();
}

QColor TImage::TransparentColor() const
{
    if (picture_.isNull())
        return {};
    return picture_.pixelColor(0, picture_.height() - 1);
}

void TImage::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
}

void TImage::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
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

// Decodes the picture for drawing once, here, rather than on every paint.
void TImage::Prepare()
{
    if (picture_.isNull()) {
        shown_ = QPixmap();
    } else if (!transparent_) {
        shown_ = QPixmap::fromImage(picture_);
    } else {
        QImage keyed = picture_.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = keyed.pixel(0, keyed.height() - 1) & RGB_MASK;
        for (int y = 0; y < keyed.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if ((line[x] & RGB_MASK) == key)
                    line[x] = 0;
        }
        shown_ = QPixmap::fromImage(keyed);
    }
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (shown_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, shown_);
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    click_.Press(event);
}

void TImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    click_.DoubleClick(event);
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (click_.Release(event, rect()) && OnClick)
        Dispatch([this] { OnClick(this); });
}

void TImage::contextMenuEvent(QContextMenuEvent *event)
{
    event->ignore();
}
