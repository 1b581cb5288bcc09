// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFader.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "Accessibility.h"

int FaderTextTop(int areaHeight, int textHeight)
{
    // C++ integer division truncates toward zero, as wanted.
    return (areaHeight - textHeight) / 2;
}

TFaderTextLayout FaderTextLayout(const QFontMetrics &metrics, const QSize &area, const QString &text,
                                 Qt::Alignment alignment, bool wordWrap)
{
    TFaderTextLayout layout;
    layout.flags = int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop
                   | (wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    // Measured in a box as wide as the area and tall enough for any text.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, area.width(), 1 << 20), layout.flags, text);
    const int textHeight = bounds.height();
    layout.rect = QRect(0, FaderTextTop(area.height(), textHeight), area.width(), textHeight);
    return layout;
}

void MixFrames(const QImage &current, const QImage &previous, int progress, QImage &result)
{
    Q_ASSERT(current.size() == result.size() && previous.size() == result.size());
    Q_ASSERT(current.format() == QImage::Format_RGB32 && previous.format() == QImage::Format_RGB32
             && result.format() == QImage::Format_RGB32);
    progress = std::clamp(progress, 0, 100);
    // Both truncated quotients for every channel value, once per frame.
    std::array<int, 256> fromCurrent;
    std::array<int, 256> fromPrevious;
    for (std::size_t v = 0; v < fromCurrent.size(); ++v) {
        fromCurrent[v] = int(v) * progress / 100;
        fromPrevious[v] = int(v) * (100 - progress) / 100;
    }
    const auto blend = [&](int currentValue, int previousValue) {
        return fromCurrent[std::size_t(currentValue)] + fromPrevious[std::size_t(previousValue)];
    };
    const int width = result.width();
    for (int y = 0; y < result.height(); ++y) {
        const auto *c = reinterpret_cast<const QRgb *>(current.constScanLine(y));
        const auto *p = reinterpret_cast<const QRgb *>(previous.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            out[x] = qRgb(blend(qRed(c[x]), qRed(p[x])), blend(qGreen(c[x]), qGreen(p[x])),
                          blend(qBlue(c[x]), qBlue(p[x])));
        }
    }
}

// ----------------------------------------------------------- TTextFader

TTextFader::TTextFader(QWidget *parent) : QWidget(parent), timer_(new QTimer(this))
{
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &TTextFader::timerTick);
    // Clicks and the context-menu request belong to the window beneath.
    setContextMenuPolicy(Qt::NoContextMenu);
    watchParent();
}

void TTextFader::SetActive(bool active)
{
    if (active == timer_->isActive())
        return;
    if (active) {
        interval_ = StartInterval;
        timer_->start(interval_);
    } else {
        timer_->stop();
    }
}

bool TTextFader::Active() const
{
    return timer_->isActive();
}

void TTextFader::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    InvalidateBackground();
    update();
}

void TTextFader::SetColor(TColor color)
{
    color_ = color;
    InvalidateBackground();
    update();
}

void TTextFader::SetFontColor(TColor color)
{
    fontColor_ = color;
    currentPictureValid_ = previousPictureValid_ = false;
    update();
}

int TTextFader::Tick()
{
    if (progress_ >= 100) {
        if (Lines.isEmpty())
            return interval_;
        int next = index_ + 1;
        if (next >= Lines.size()) {
            ++passes_;
            if (RepeatCount > 0 && passes_ >= RepeatCount) {
                SetActive(false); // the last line stays
                return interval_;
            }
            next = 0;
        }
        previous_ = current_;
        index_ = next;
        current_ = Lines.at(next);
        progress_ = 0;
        interval_ = FadeDelay;
    }
    progress_ = std::min(progress_ + FadeStep, 100);
    // Whatever the window system paints beneath during this repaint is our
    // own doing, not a change of the background.
    selfRepaint_ = true;
    repaint();
    selfRepaint_ = false;
    if (progress_ >= 100)
        interval_ = LineDelay;
    return interval_;
}

void TTextFader::timerTick()
{
    const int next = Tick();
    if (timer_->isActive() && timer_->interval() != next)
        timer_->setInterval(next);
}

void TTextFader::InvalidateBackground()
{
    backgroundValid_ = false;
    currentPictureValid_ = previousPictureValid_ = false;
}

const QImage &TTextFader::ComposeFrame()
{
    if (background_.size() != size()) {
        background_ = QImage(size(), QImage::Format_RGB32);
        currentPicture_ = QImage(size(), QImage::Format_RGB32);
        previousPicture_ = QImage(size(), QImage::Format_RGB32);
        frame_ = QImage(size(), QImage::Format_RGB32);
        InvalidateBackground();
    }
    if (frame_.isNull())
        return frame_;
    if (!backgroundValid_) {
        captureBackground();
        backgroundValid_ = true;
        currentPictureValid_ = previousPictureValid_ = false;
    }
    const bool mixing = progress_ < 100;
    if (mixing && !(previousPictureValid_ && previousPictureText_ == previous_)) {
        // After a change of line the old current picture is the new previous one.
        if (currentPictureValid_ && currentPictureText_ == previous_) {
            std::swap(currentPicture_, previousPicture_);
            std::swap(currentPictureText_, previousPictureText_);
            std::swap(currentPictureValid_, previousPictureValid_);
        } else {
            drawTextPicture(previousPicture_, previous_);
            previousPictureText_ = previous_;
            previousPictureValid_ = true;
        }
    }
    if (!(currentPictureValid_ && currentPictureText_ == current_)) {
        drawTextPicture(currentPicture_, current_);
        currentPictureText_ = current_;
        currentPictureValid_ = true;
    }
    if (!mixing)
        return currentPicture_;
    MixFrames(currentPicture_, previousPicture_, progress_, frame_);
    return frame_;
}

void TTextFader::captureBackground()
{
    QWidget *parent = parentWidget();
    if (!transparent_ || !parent) {
        background_.fill(ToQColor(color_));
        return;
    }
    const QRect area = geometry();
    capturing_ = true;
    QPainter painter(&background_);
    // The window's own background, then every element beneath this one.
    parent->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    for (QObject *child : parent->children()) {
        if (child == this)
            break;
        auto *element = qobject_cast<QWidget *>(child);
        if (!element || element->isWindow() || !element->isVisibleTo(parent))
            continue;
        const QRect overlap = element->geometry() & area;
        if (overlap.isEmpty())
            continue;
        element->render(&painter, overlap.topLeft() - area.topLeft(),
                        QRegion(overlap.translated(-element->pos())), QWidget::DrawChildren);
    }
    painter.end();
    capturing_ = false;
}

void TTextFader::drawTextPicture(QImage &picture, const QString &text)
{
    std::memcpy(picture.bits(), background_.constBits(), size_t(background_.sizeInBytes()));
    if (text.isEmpty())
        return;
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setPen(ToQColor(fontColor_));
    const TFaderTextLayout layout = FaderTextLayout(QFontMetrics(font()), size(), text, Alignment, WordWrap);
    painter.drawText(layout.rect, layout.flags, text);
}

void TTextFader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, ComposeFrame());
    // Whatever moved the cycle on, a new line on screen is a new name.
    if (announced_ != current_) {
        announced_ = current_;
        NotifyAccessible(this, QAccessible::NameChanged);
    }
}

void TTextFader::watchParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    parent->installEventFilter(this);
    for (QObject *child : parent->children()) {
        if (child != this)
            child->installEventFilter(this);
    }
}

bool TTextFader::liesBeneath(const QObject *object) const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return false;
    if (object == parent)
        return true;
    if (object->parent() != parent)
        return false;
    const QObjectList &siblings = parent->children();
    return siblings.indexOf(const_cast<QObject *>(object)) < siblings.indexOf(const_cast<TTextFader *>(this));
}

bool TTextFader::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchParent();
        InvalidateBackground();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        InvalidateBackground();
        break;
    case QEvent::FontChange:
        currentPictureValid_ = previousPictureValid_ = false;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TTextFader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded && watched == parentWidget()) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child != this)
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Paint && !capturing_ && !selfRepaint_ && backgroundValid_
               && liesBeneath(watched)) {
        // Something beneath repainted part of our area: it may have changed.
        QRegion painted = static_cast<QPaintEvent *>(event)->region();
        if (watched != parentWidget())
            painted.translate(static_cast<QWidget *>(watched)->pos());
        if (painted.intersects(geometry()))
            backgroundValid_ = false;
    }
    return QObject::eventFilter(watched, event);
}
