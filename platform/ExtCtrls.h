// SPDX-License-Identifier: GPL-3.0-or-later
// The picture element: a picture at its own size from the top-left corner,
// opaque or with one colour see-through, clickable when given a handler.
#pragma once

#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <stdexcept>

#include "Classes.h"
#include "Click.h"
#include "Graphics.h"
#include "StoredPicture.h"

enum TCursor { crDefault, crArrow, crHandPoint };

// A picture file that cannot be read.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The picture at path, from its decoded copy beside it (path.pixels, see
// StoredPicture.h) when there is one, else decoded from the file. A picture
// that cannot be read is an error.
QImage ReadPicture(const QString &path);

// The picture at path as a screen of the given device pixel ratio shows it:
// above 1, the drawing at twice the size beside it (name@2x.ext) when there
// is one, else the picture itself; the pixmap's own device pixel ratio says
// which. Only the chosen file is read. A picture that cannot be read is an
// error. This is the one place that picks a picture for a screen.
QPixmap PictureForScreen(const QString &path, qreal devicePixelRatio);

// The stored form (StoredPicture.h) of the drawing a screen of that ratio
// shows for path, as PictureForScreen picks it, and its drawing scale; null
// when that drawing is not stored. A damaged one is an error.
StoredPicture::Packed StoredForScreen(const QString &path, qreal devicePixelRatio, int &scale);

// The stored picture unpacked, drawn at `scale`; a picture that cannot be
// unpacked is an error.
QPixmap PictureFromStored(const StoredPicture::Packed &picture, int scale);

// Paints an opaque stored picture drawn at `scale`, where `region` (the
// painter's coordinates) says, straight from its packed pixels into the
// image the painter paints on, when that is a plain copy of its words (a
// widget painted into its window's buffer at the picture's scale); false,
// with nothing painted, otherwise.
bool PaintStored(QPainter &painter, const StoredPicture::Packed &picture, int scale, const QRegion &region);

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    // Loads a JPEG, PNG or BMP picture, from a resource path or a file,
    // drawn for the screen the element is on (PictureForScreen); it is read
    // again if the element moves to a screen of another density. A picture
    // that cannot be read is an error, not an empty element. A compiled-in
    // picture without a decoded copy (see ReadPicture) is read when the
    // element is first shown or asked for its picture.
    void SetPicture(const QString &path);
    void SetPicture(const QImage &picture);
    // The picture as drawn, with its device pixel ratio.
    QImage Picture() const;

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
    // Raised by the left button's press on the picture, before its click.
    TNotifyEvent OnMouseDown;
    // Runs OnClick as a click does, through the error display; nothing while
    // a modal window other than the picture's own is up. The shortcuts and
    // assistive technology's press action come here.
    void Click();

    // Keys that click the picture from anywhere in its window (not while a
    // modal window is up); a key held down clicks once. They are also its
    // accessible description.
    void SetShortCuts(const QList<QKeySequence> &keys);
    QList<QKeySequence> ShortCuts() const { return shortCuts_; }
    // The keys as the user reads them, for instance "Ctrl+N".
    QString ShortCutText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Prepare();
    const QPixmap &picture() const;
    const QPixmap &shown();
    QSize pictureSize() const;

    // Empty while unread_: a picture read on first use. A stored one is
    // painted from stored_ and unpacked only when asked for.
    mutable QPixmap picture_;
    StoredPicture::Packed stored_;
    int storedScale_ = 1;
    mutable bool unread_ = false;
    // The file the picture came from, empty for one given as an image, and
    // the drawing scale it was read for.
    QString path_;
    int pathScale_ = 1;
    // The picture as it is drawn, made once per change of picture or mode.
    QPixmap shown_;
    bool shownMade_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
    TLeftClick click_;
    QList<QKeySequence> shortCuts_;
};
