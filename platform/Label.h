// SPDX-License-Identifier: GPL-3.0-or-later
// The text label: a caption painted over whatever lies beneath it.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "Classes.h"
#include "Graphics.h"

class QFontMetrics;

enum TTextLayout { tlTop, tlCenter, tlBottom };

// The lines of a caption: explicit line breaks always split it; with
// wordWrap, a line is also broken between words before it grows wider than
// width (a single word wider than that stays whole). Blanks at a break are
// dropped.
QStringList WrapCaption(const QString &caption, const QFontMetrics &metrics, int width, bool wordWrap);

// A transparent label. It paints no background, only its caption, so the
// parent and the elements stacked beneath it show around the letters. "&" is
// drawn as itself. A left click on it is taken and does nothing, so an
// element beneath is not clicked through it; a right click and the keyboard's
// context-menu request go on to the window.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    QFont Font() const { return font(); }
    void SetFont(const QFont &font);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    // Sized to its caption: width and height, or only the height when the
    // caption wraps. A right-justified label keeps its right edge. A label
    // that is not shown is sized when it is shown.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    void SetBounds(int left, int top, int width, int height);

    // The label as the build drew it over what lies beneath it (a picture
    // path, see ReadPicture), shown in place of the drawn caption on a
    // screen of the picture's pixel ratio when it fills the label: the font
    // of a title is then never loaded. Set it last; any change of the
    // caption or its look drops it; a path with no picture behind it leaves
    // the caption drawn.
    void SetCaptionPicture(const QString &path);

    // The element the label names: assistive technology reads the label as
    // its label. A picture named by a label reads the caption itself.
    QWidget *FocusControl() const { return buddy(); }
    void SetFocusControl(QWidget *control) { setBuddy(control); }

    // A caption that ends, on the next line, the phrase another label
    // begins: assistive technology reads the two as one phrase, through the
    // first, and leaves this one out.
    TLabel *Continues() const { return continues_; }
    void SetContinues(TLabel *first) { continues_ = first; }

    // One line of the caption and the point of its baseline's left end, in
    // the label's coordinates.
    struct CaptionLine {
        QString text;
        QPoint baseline;
    };
    // Where the caption's lines go for the current settings and size; the
    // painting and the automatic size both use it.
    QVector<CaptionLine> CaptionLayout() const;

protected:
    // Room the caption needs beyond its lines (a shadow, for instance).
    virtual QSize ExtraSize() const { return {0, 0}; }
    // Draws the laid-out caption; derived labels draw more copies of it.
    virtual void DrawCaption(QPainter &painter, const QVector<CaptionLine> &lines);
    // Draws the lines once, in one colour, shifted by offset.
    void DrawLines(QPainter &painter, const QVector<CaptionLine> &lines, TColor color,
                   QPoint offset = {}) const;
    // Re-applies the automatic size after a setting changed, then repaints.
    void Changed();
    // Repaints after a change of the caption's look.
    void Restyled();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QSize CaptionSize() const;
    void AdjustBounds();

    QString caption_;
    QPixmap captionPicture_;
    TColor fontColor_ = clWindowText;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool autoSize_ = false;
    bool sizePending_ = false; // sized once shown
    QPointer<TLabel> continues_;
};
