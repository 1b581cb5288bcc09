// SPDX-License-Identifier: GPL-3.0-or-later
// A line of text that cycles through its lines, cross-fading from one to the
// next, drawn over whatever lies beneath it.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "Graphics.h"

class QFontMetrics;
class QTimer;

// Top of a text block of textHeight centred in an area of areaHeight: half
// the difference, truncated toward zero, so a block taller than the area by
// an odd number of pixels moves up by less than half a pixel more than even.
int FaderTextTop(int areaHeight, int textHeight);

// Where one line of the fader goes in its area and how it is drawn.
struct TFaderTextLayout {
    QRect rect;
    int flags = 0;
};
// "&" is an ordinary character here, never an accelerator mark.
TFaderTextLayout FaderTextLayout(const QFontMetrics &metrics, const QSize &area, const QString &text,
                                 Qt::Alignment alignment, bool wordWrap);

// result = current * progress / 100 + previous * (100 - progress) / 100 per
// 8-bit channel, each quotient truncated. The three images are RGB32 of one
// size; result must already have that size (nothing is allocated).
void MixFrames(const QImage &current, const QImage &previous, int progress, QImage &result);

// The cycle's timing. Tick 1 comes StartInterval after activation and
// starts the first change of line; a change is Steps() ticks FadeDelay
// apart, then the line holds for LineDelay before the next change starts.
struct TFaderTiming {
    int StartInterval = 5;
    int FadeDelay = 30;
    int FadeStep = 4;
    int LineDelay = 1250;

    int Steps() const; // ticks of one change, the last one capped at 100
    int Cycle() const; // ms from the start of one change to the next
    // The time of tick `ticks` (from 1) after activation, in ms.
    qint64 TimeOfTick(qint64 ticks) const;
    // How many ticks a timer keeping exact time has run `elapsed` ms after
    // activation.
    qint64 TicksAt(qint64 elapsed) const;
};

class TTextFader : public QWidget {
    Q_OBJECT
public:
    explicit TTextFader(QWidget *parent = nullptr);

    // The interval of the first tick after activation.
    static constexpr int StartInterval = 5;

    QStringList Lines;
    int LineDelay = 1250; // ms a line stays fully shown
    int FadeDelay = 30;   // ms between two steps of a cross-fade
    int FadeStep = 4;     // percentage points per step
    int RepeatCount = 0;  // passes through the lines; 0 cycles without end
    Qt::Alignment Alignment = Qt::AlignHCenter;
    bool WordWrap = true;

    // Starts the cycle (its next tick after StartInterval) or stops it.
    // Nothing ticks while the fader is not shown: its place in the cycle is
    // worked out from the clock when it is shown, where a timer that had
    // kept ticking would stand; then a timer runs it while it stays shown.
    void SetActive(bool active);
    bool Active() const { return active_; }
    // The monotonic clock the cycle is timed by, in ms; the place in the
    // cycle is kept across a change of clock.
    using Clock = std::function<qint64()>;
    static qint64 MonotonicClock(); // the one used unless told otherwise
    void SetClock(Clock clock);
    // Transparent: drawn over what lies beneath; otherwise over Color.
    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }
    void SetColor(TColor color);
    TColor Color() const { return color_; }
    void SetFontColor(TColor color);
    TColor FontColor() const { return fontColor_; }

    // One step of the cycle, now; returns the interval until the next one.
    // The cycle goes on from there.
    int Tick();
    int Interval() const { return interval_; }
    int CurrentIndex() const { return index_; } // -1 before the first line
    QString CurrentText() const { return current_; }
    QString PreviousText() const { return previous_; }
    int Progress() const { return progress_; }

    // The picture of the fader's area for the present state.
    const QImage &ComposeFrame();
    // Forgets the captured background and the text pictures drawn on it.
    void InvalidateBackground();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void watchParent();
    bool liesBeneath(const QObject *object) const;
    void captureBackground();
    void drawTextPicture(QImage &picture, const QString &text);
    TFaderTiming timing() const;
    qint64 lastTick() const; // the tick that stops the cycle after its last pass, or -1
    // Sets the state after `ticks` ticks and repaints when it changed.
    void goTo(qint64 ticks);
    // Catches up with the clock and waits for the next tick.
    void followClock();

    QTimer *timer_;
    Clock clock_;
    bool active_ = false;
    qint64 ticks_ = 0;  // ticks run since activation
    qint64 origin_ = 0; // the clock's reading where the cycle's time 0 stands
    int interval_ = StartInterval;
    int index_ = -1;
    QString current_;
    QString previous_;
    int progress_ = 100;

    bool transparent_ = false;
    TColor color_ = clBtnFace;
    TColor fontColor_ = clWindowText;

    // The captured background and the two text pictures drawn on it are
    // kept while nothing beneath changes; only the mix is redone per frame.
    QImage background_;
    QImage currentPicture_;
    QImage previousPicture_;
    QImage frame_;
    bool backgroundValid_ = false;
    bool currentPictureValid_ = false;
    bool previousPictureValid_ = false;
    QString currentPictureText_;
    QString previousPictureText_;
    bool capturing_ = false;
    bool selfRepaint_ = false;
    // The line assistive technology was last told about.
    QString announced_;
};
