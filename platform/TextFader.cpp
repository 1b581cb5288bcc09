// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFader.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

#include "AccessibleEvents.h"

// Shows a cycle of text lines that cross-fade over a cached background, with one tick count
// deciding the whole state. followClock turns the clock's reading into a tick, goTo derives the
// two texts and the mix percentage from it and repaints, and paintEvent draws what ComposeFrame
// returns. ComposeFrame reuses its pictures as long as their flags and texts match, so a change to
// the background, font or colours must clear the right flags. An event filter on the parent and
// its children notices repaints underneath and drops the captured background.
int FaderTextTop(int areaHeight, int textHeight)
{
    // C++ integer division truncates toward zero, as wanted.
    return (areaHeight - textHeight) / 2;
}

TFaderTextLayout FaderTextLayout(const QFontMetrics &metrics, const QSize &area, const QString &text,
                                 Qt::Alignment alignment, bool wordWrap)
{
    TFaderTextLayout layout;
    // Vertical alignment bits are masked out because the rectangle below is already centred;
    // AlignTop then puts the text exactly at its top.
    layout.flags = int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop
                   | (wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    // Measured in a box as wide as the area and tall enough for any text.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, area.width(), 1 << 20), layout.flags, text);
    const int textHeight = bounds.height();
    // Text taller than the area gets a negative top and overflows at both ends: area 20 and text
    // 31 give -11 / 2 = -5.
    layout.rect = QRect(0, FaderTextTop(area.height(), textHeight), area.width(), textHeight);
    return layout;
}

void MixFrames(const QImage &current, const QImage &previous, int progress, QImage &result)
{
    Q_ASSERT(current.size() == result.size() && previous.size() == result.size());
    Q_ASSERT(current.format() == QImage::Format_RGB32 && previous.format() == QImage::Format_RGB32
             && result.format() == QImage::Format_RGB32);
    // Outside 0 to 100 one weight would turn negative and the channel sums could leave the range 0
    // to 255.
    progress = std::clamp(progress, 0, 100);
    // Both truncated quotients for every channel value, once per frame.
    std::array<int, 256> fromCurrent;
    std::array<int, 256> fromPrevious;
    // The two weights add up to 100, so a sum cannot pass 255 and needs no clamp. Truncation can
    // lose one: 255 over 255 at 33 % gives 84 + 170 = 254.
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

// ----------------------------------------------------------- TFaderTiming

int TFaderTiming::Steps() const
{
    // Division rounded up, so that a step that does not divide 100 still reaches it: 30 gives 129
    // / 30 = 4 ticks. The minimum of 1 keeps the divisor from being zero.
    const int step = std::max(FadeStep, 1);
    return (100 + step - 1) / step;
}

int TFaderTiming::Cycle() const
{
    // A change has one gap fewer than it has ticks, and the hold follows its last tick: by default
    // 24 * 30 + 1250 = 1970 ms.
    return (Steps() - 1) * FadeDelay + LineDelay;
}

qint64 TFaderTiming::TimeOfTick(qint64 ticks) const
{
    if (ticks <= 0)
        return 0;
    // Ticks count from 1, hence the subtraction. By default tick 25 ends the first change at 5 +
    // 24 * 30 = 725 ms, and tick 26 opens the second at 1975 ms.
    const qint64 change = (ticks - 1) / Steps();
    const qint64 step = (ticks - 1) % Steps();
    return StartInterval + change * Cycle() + step * FadeDelay;
}

qint64 TFaderTiming::TicksAt(qint64 elapsed) const
{
    if (elapsed < StartInterval)
        return 0;
    const qint64 sinceFirst = elapsed - StartInterval;
    // Delays of zero would otherwise make this a division by zero.
    const qint64 cycle = std::max(Cycle(), 1);
    const qint64 change = sinceFirst / cycle;
    const qint64 intoChange = sinceFirst % cycle;
    // The cap keeps the count still during the hold: 1000 ms into a change gives 33, cut to 24,
    // which is tick 25. Without a delay between steps the whole change falls at one instant, so
    // its last step counts.
    const qint64 step = FadeDelay > 0 ? std::min<qint64>(intoChange / FadeDelay, Steps() - 1) : Steps() - 1;
    return change * Steps() + step + 1;
}

// ----------------------------------------------------------- TTextFader

qint64 TTextFader::MonotonicClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TTextFader::TTextFader(QWidget *parent) : QWidget(parent), timer_(new QTimer(this)), clock_(MonotonicClock)
{
    timer_->setTimerType(Qt::PreciseTimer);
    // followClock works out each wait anew, since fade steps and holds differ in length and
    // lateness must not add up.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TTextFader::followClock);
    // Clicks and the context-menu request belong to the window beneath.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Needed here because the base constructor sets the parent before this class's event() can
    // receive any ParentChange.
    watchParent();
}

TFaderTiming TTextFader::timing() const
{
    TFaderTiming t;
    t.StartInterval = StartInterval;
    t.FadeDelay = FadeDelay;
    t.FadeStep = FadeStep;
    t.LineDelay = LineDelay;
    return t;
}

void TTextFader::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // Resuming keeps ticks_ and shifts the origin, so what was left of a hold is skipped. After
    // tick 25 with the defaults, the origin becomes now - 1970 and tick 26 falls due in 5 ms.
    if (active) {
        // The next tick comes StartInterval from now.
        origin_ = clock_() - (timing().TimeOfTick(ticks_ + 1) - StartInterval);
        interval_ = StartInterval;
        if (isVisible())
            followClock();
    } else {
        timer_->stop();
    }
}

void TTextFader::SetClock(Clock clock)
{
    // The time elapsed carries over, not the reading: 1000 ms elapsed and a new clock at 20 put
    // the origin at -980.
    const qint64 elapsed = clock_() - origin_;
    clock_ = std::move(clock);
    origin_ = clock_() - elapsed;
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
    // The captured background holds no text of the fader, so it stays valid.
    currentPictureValid_ = previousPictureValid_ = false;
    update();
}

qint64 TTextFader::lastTick() const
{
    if (RepeatCount <= 0 || Lines.isEmpty())
        return -1;
    // The tick that would start the change after the last line.
    return qint64(RepeatCount) * Lines.size() * timing().Steps() + 1;
}

void TTextFader::goTo(qint64 ticks)
{
    // A late wake-up may ask for a tick far past the end. With 3 lines, 2 passes and 25 steps the
    // limit is 151, so the state settles on tick 150, the last line at 100 %.
    const qint64 last = lastTick();
    if (last >= 0 && ticks >= last) {
        // The last line stays.
        ticks = last - 1;
        active_ = false;
        timer_->stop();
    }
    if (ticks == ticks_ || Lines.isEmpty())
        return;
    ticks_ = ticks;
    const TFaderTiming t = timing();
    const qint64 change = (ticks - 1) / t.Steps();
    const int step = int((ticks - 1) % t.Steps());
    const qsizetype lines = Lines.size();
    index_ = int(change % lines);
    current_ = Lines.at(index_);
    // The very first line fades in from the empty text.
    previous_ = change == 0 ? QString() : Lines.at((change - 1) % lines);
    progress_ = std::min((step + 1) * t.FadeStep, 100);
    interval_ = progress_ >= 100 ? LineDelay : FadeDelay;
    // Whatever the window system paints beneath during this repaint is our
    // own doing, not a change of the background.
    selfRepaint_ = true;
    // repaint() paints before it returns, while the flag is still set. With update() the paint
    // would come later, and eventFilter would discard the background at every step.
    repaint();
    selfRepaint_ = false;
}

int TTextFader::Tick()
{
    if (!Lines.isEmpty()) {
        goTo(ticks_ + 1);
        // The cycle goes on from this tick.
        origin_ = clock_() - timing().TimeOfTick(ticks_);
        // The pending wait was measured from the old origin, so it is started afresh; a stopped
        // timer stays stopped.
        if (timer_->isActive())
            followClock();
    }
    return interval_;
}

void TTextFader::followClock()
{
    if (!active_ || Lines.isEmpty())
        return;
    const TFaderTiming t = timing();
    const qint64 elapsed = clock_() - origin_;
    // The maximum keeps the cycle from stepping back when the clock gives an earlier tick than the
    // one already shown.
    goTo(std::max(ticks_, t.TicksAt(elapsed)));
    // Checked again because goTo clears active_ when the last pass ends.
    if (!active_ || !isVisible()) {
        timer_->stop();
        return;
    }
    // The clock is read again since the repaint took time. If tick 3 is due at 65 ms and 40 have
    // passed, the wait is 25; an overdue tick waits 0.
    const qint64 wait = t.TimeOfTick(ticks_ + 1) - (clock_() - origin_);
    timer_->start(int(std::clamp<qint64>(wait, 0, std::numeric_limits<int>::max())));
}

void TTextFader::InvalidateBackground()
{
    backgroundValid_ = false;
    currentPictureValid_ = previousPictureValid_ = false;
}

const QImage &TTextFader::ComposeFrame()
{
    // Composed in the screen's pixels, so that the text stays sharp above
    // 100 %; the pictures carry the ratio and are drawn at the element's size.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (background_.size() != pixels || background_.devicePixelRatio() != ratio) {
        for (QImage *picture : {&background_, &currentPicture_, &previousPicture_, &frame_}) {
            *picture = QImage(pixels, QImage::Format_RGB32);
            picture->setDevicePixelRatio(ratio);
        }
        InvalidateBackground();
    }
    // An element without area has null pictures, which must not reach the painter or the pixel
    // copy.
    if (frame_.isNull())
        return frame_;
    // eventFilter clears just this flag, so the text pictures, which contain a copy of the old
    // background, are dropped here.
    if (!backgroundValid_) {
        captureBackground();
        backgroundValid_ = true;
        currentPictureValid_ = previousPictureValid_ = false;
    }
    const bool mixing = progress_ < 100;
    if (mixing && !(previousPictureValid_ && previousPictureText_ == previous_)) {
        // After a change of line the old current picture is the new previous one.
        if (currentPictureValid_ && currentPictureText_ == previous_) {
            // Swapping saves a drawing. With two alternating lines it even saves both, as the old
            // previous picture already shows the new current text.
            std::swap(currentPicture_, previousPicture_);
            std::swap(currentPictureText_, previousPictureText_);
            std::swap(currentPictureValid_, previousPictureValid_);
        } else {
            drawTextPicture(previousPicture_, previous_);
            previousPictureText_ = previous_;
            previousPictureValid_ = true;
        }
    }
    // Must follow the block above: drawing here first would overwrite the picture that the swap
    // hands on.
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
    // render() sends paint events to the parent and siblings, and eventFilter sees them; the flag
    // marks them as the fader's own.
    capturing_ = true;
    QPainter painter(&background_);
    // The window's own background, then every element beneath this one.
    parent->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    for (QObject *child : parent->children()) {
        // Children are listed from bottom to top, so whatever comes after this one lies above it
        // and stays out.
        if (child == this)
            break;
        auto *element = qobject_cast<QWidget *>(child);
        if (!element || element->isWindow() || !element->isVisibleTo(parent))
            continue;
        const QRect overlap = element->geometry() & area;
        if (overlap.isEmpty())
            continue;
        // The target is relative to the fader, the region to the sibling: with the fader at
        // (50,10) and the sibling at (30,0), its point (20,10) lands at (0,0).
        element->render(&painter, overlap.topLeft() - area.topLeft(),
                        QRegion(overlap.translated(-element->pos())), QWidget::DrawChildren);
    }
    painter.end();
    capturing_ = false;
}

void TTextFader::drawTextPicture(QImage &picture, const QString &text)
{
    // Relies on ComposeFrame having created both pictures with the same size and format.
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
        // Recorded so that the remaining steps of the same fade send no further event.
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
    // A lower index means lower in the stack, as in captureBackground.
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
    case QEvent::Show:
        // Before the first paint of the window: the frame shows the place
        // the clock gives.
        followClock();
        break;
    case QEvent::Hide:
        // The origin stays, so the cycle's time runs on while hidden and followClock catches up at
        // the next Show.
        timer_->stop();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TTextFader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded && watched == parentWidget()) {
        // The child may still be under construction, so it is used as a plain QObject here.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child != this)
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Paint && !capturing_ && !selfRepaint_ && backgroundValid_
               && liesBeneath(watched)) {
        // Something beneath repainted part of our area: it may have changed.
        QRegion painted = static_cast<QPaintEvent *>(event)->region();
        // The region is in the sibling's coordinates, geometry() in the parent's: (25,12) in a
        // sibling at (30,0) becomes (55,12).
        if (watched != parentWidget())
            painted.translate(static_cast<QWidget *>(watched)->pos());
        if (painted.intersects(geometry()))
            backgroundValid_ = false;
    }
    return QObject::eventFilter(watched, event);
}
