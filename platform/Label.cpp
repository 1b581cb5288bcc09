// SPDX-License-Identifier: GPL-3.0-or-later
#include "Label.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include "AccessibleEvents.h"

#include <cmath>

#include "ExtCtrls.h"
#include "StoredPicture.h"
#include "Fonts.h"

namespace {

// Breaks a label's caption into lines, measures them and paints them with its own layout, leaving
// QLabel's text unused. Setters that can alter the size go through Changed, which fits the bounds
// and then repaints; those that alter only the look go straight to Restyled. Both discard the
// caption picture, so SetCaptionPicture has to come after them. CaptionSize and CaptionLayout wrap
// with the same function and width, which keeps the measured size and the painted lines in step.
// Sizing asked for while the label is hidden waits for its Show event.
QString withoutTrailingBlanks(const QString &text)
{
    int end = int(text.size());
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString withoutLeadingBlanks(const QString &text)
{
    int start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

// Fills lines greedily, token by token. If "ab cd" fits the width and "ab cd  ef" does not, the
// lines are "ab cd" and "ef": the blanks at the break vanish. A single word wider than the width
// is not split and sticks out.
void wrapParagraph(const QString &paragraph, const QFontMetrics &metrics, int width, QStringList &lines)
{
    QString line;
    int pos = 0;
    const int n = int(paragraph.size());
    while (pos < n) {
        // A token is a run of blanks followed by a word.
        const int start = pos;
        while (pos < n && paragraph.at(pos) == QLatin1Char(' '))
            ++pos;
        while (pos < n && paragraph.at(pos) != QLatin1Char(' '))
            ++pos;
        const QString token = paragraph.mid(start, pos - start);
        const QString candidate = line + token;
        // Without the first test, an overlong word at the start would leave an empty line before
        // it.
        if (!withoutTrailingBlanks(line).isEmpty()
            && metrics.horizontalAdvance(withoutTrailingBlanks(candidate)) > width) {
            lines << withoutTrailingBlanks(line);
            line = withoutLeadingBlanks(token);
        } else {
            line = candidate;
        }
    }
    // Reached for an empty paragraph too, so a blank line in the caption keeps its height. This
    // last line keeps its trailing blanks, which then count in its width.
    lines << line;
}

// A line is as high as the font's ascent and descent, each rounded up to
// whole pixels, as the classic text output measures it.
struct LineMetrics {
    int ascent;
    int height;
};

// A substitute ascent of zero or more replaces the font's own; the descent is the font's in either
// case. An ascent of 10.2 and a descent of 2.6 give 11 + 3 = 14 pixels.
LineMetrics lineMetrics(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const int substituteAscent = SubstituteAscent(font);
    const int ascent = substituteAscent >= 0 ? substituteAscent : int(std::ceil(metrics.ascent()));
    return {ascent, ascent + int(std::ceil(metrics.descent()))};
}

} // namespace

QStringList WrapCaption(const QString &caption, const QFontMetrics &metrics, int width, bool wordWrap)
{
    // The pair comes first in the pattern, so that "\r\n" counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList paragraphs = caption.split(lineBreak);
    if (!wordWrap)
        return paragraphs;
    QStringList lines;
    for (const QString &paragraph : paragraphs)
        wrapParagraph(paragraph, metrics, width, lines);
    return lines;
}

TLabel::TLabel(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(false);
}

void TLabel::SetCaption(const QString &caption)
{
    // An unchanged caption keeps its picture and announces nothing to assistive technology.
    if (caption == caption_)
        return;
    caption_ = caption;
    Changed();
    NotifyAccessible(this, QAccessible::NameChanged);
}

void TLabel::SetFont(const QFont &font)
{
    setFont(font);
    Changed();
}

void TLabel::SetFontColor(TColor color)
{
    fontColor_ = color;
    Restyled();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Changed();
}

void TLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    Restyled();
}

void TLabel::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    Changed();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    Changed();
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    // The width must be in place first, because wrapping measures against it; with auto-size, the
    // given height then gives way to the caption's.
    setGeometry(left, top, width, height);
    AdjustBounds();
}

void TLabel::SetCaptionPicture(const QString &path)
{
    // None drawn (in the program that draws them): the caption is drawn.
    int scale = 1;
    const StoredPicture::Packed stored = StoredForScreen(path, devicePixelRatioF(), scale);
    // A null pixmap makes paintEvent draw the text.
    captionPicture_ = !stored.isNull() ? PictureFromStored(stored, scale)
        : QFile::exists(path)          ? PictureForScreen(path, devicePixelRatioF())
                                       : QPixmap();
    update();
}

void TLabel::Changed()
{
    AdjustBounds();
    Restyled();
}

void TLabel::Restyled()
{
    captionPicture_ = QPixmap();
    update();
}

QSize TLabel::CaptionSize() const
{
    const QFontMetrics metrics(font());
    const QSize extra = ExtraSize();
    const QStringList lines = WrapCaption(caption_, metrics, width() - extra.width(), wordWrap_);
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return {widest + extra.width(), int(lines.size()) * lineMetrics(font()).height + extra.height()};
}

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    // Measuring the caption loads its font: a label not shown (its window
    // hidden, as the About box is from start-up on) is sized when it is.
    if (!isVisible()) {
        // However many changes come while hidden, one measurement on Show serves them.
        sizePending_ = true;
        return;
    }
    sizePending_ = false;
    const QSize needed = CaptionSize();
    QRect bounds = geometry();
    // The width is what the lines were wrapped to, so only the height follows the caption.
    if (wordWrap_) {
        bounds.setHeight(needed.height());
    } else {
        // The right edge stays put. QRect::right() is left + width - 1, hence the 1: from left 10
        // and width 100, a needed width of 60 gives left 109 + 1 - 60 = 50.
        if (alignment_ == taRightJustify)
            bounds.setLeft(bounds.right() + 1 - needed.width());
        else
            bounds.setWidth(needed.width());
        bounds.setHeight(needed.height());
    }
    if (bounds != geometry())
        setGeometry(bounds);
}

QVector<TLabel::CaptionLine> TLabel::CaptionLayout() const
{
    const QFontMetrics metrics(font());
    const QSize extra = ExtraSize();
    const QStringList lines = WrapCaption(caption_, metrics, width() - extra.width(), wordWrap_);
    const LineMetrics cell = lineMetrics(font());
    const int lineHeight = cell.height;
    const int textHeight = int(lines.size()) * lineHeight + extra.height();

    // Integer division truncates toward zero, also when the text is taller
    // than the box.
    int top = 0;
    // A text 15 high in a box of 10 starts at -5 / 2 = -2.
    if (layout_ == tlCenter)
        top = (height() - textHeight) / 2;
    else if (layout_ == tlBottom)
        top = height() - textHeight;

    QVector<CaptionLine> result;
    result.reserve(lines.size());
    for (const QString &line : lines) {
        const int lineWidth = metrics.horizontalAdvance(line) + extra.width();
        int left = 0;
        if (alignment_ == taCenter)
            left = (width() - lineWidth) / 2;
        else if (alignment_ == taRightJustify)
            left = width() - lineWidth;
        // drawText places text by its baseline, so the ascent is added to the line's top.
        result.push_back({line, QPoint(left, top + cell.ascent)});
        top += lineHeight;
    }
    return result;
}

void TLabel::DrawLines(QPainter &painter, const QVector<CaptionLine> &lines, TColor color,
                       QPoint offset) const
{
    painter.setPen(ToQColor(color));
    for (const CaptionLine &line : lines)
        painter.drawText(line.baseline + offset, line.text);
}

void TLabel::DrawCaption(QPainter &painter, const QVector<CaptionLine> &lines)
{
    DrawLines(painter, lines, fontColor_);
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture must cover the label exactly at the present pixel ratio: at ratio 2, a label of
    // 100 by 20 needs 200 by 40 pixels. After a resize or a move to another screen that breaks
    // this, the text is drawn instead.
    if (!captionPicture_.isNull() && captionPicture_.devicePixelRatio() == devicePixelRatioF()
        && captionPicture_.deviceIndependentSize() == QSizeF(size())) {
        painter.drawPixmap(0, 0, captionPicture_);
        return;
    }
    painter.setFont(font());
    DrawCaption(painter, CaptionLayout());
}

bool TLabel::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    // Qt marks the widget visible before it sends Show, so AdjustBounds no longer postpones here.
    if (event->type() == QEvent::Show && sizePending_)
        AdjustBounds();
    return handled;
}

// The label takes the left button so that whatever lies beneath it is not
// clicked through it; it does nothing with it.
void TLabel::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are left unaccepted, and Qt passes them on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // Ignored, the event goes on to the parent, which can show its own menu.
    event->ignore();
}
