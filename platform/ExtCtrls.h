// SPDX-License-Identifier: GPL-3.0-or-later
// The picture element: a picture at its own size from the top-left corner,
// opaque or with one colour see-through, clickable when given a handler.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "Classes.h"
#include "Click.h"
#include "Graphics.h"

enum TCursor { crDefault, crArrow, crHandPoint };

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    // Loads a JPEG, PNG or BMP picture, from a resource path or a file.
    // A picture that cannot be read is an error, not an empty element.
    void SetPicture(const QString &path);
    void SetPicture(const QImage &picture);
    QImage Picture() const { return picture_; }

    // See-through: the colour of the picture's bottom-left pixel is not
    // drawn, whatever lies beneath shows there.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // The see-through colour: the bottom-left pixel's.
    QColor TransparentColor() const;

    // Sized to its picture.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    void SetBounds(int left, int top, int width, int height);
    void SetCursor(TCursor cursor);

    // Raised by a left click: the press and the release over the picture.
    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Prepare();

    QImage picture_;
    // The picture as it is drawn, made once per change of picture or mode.
    QPixmap shown_;
    bool transparent_ = false;
    bool autoSize_ = false;
    TLeftClick click_;
};
