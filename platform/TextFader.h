// SPDX-License-Identifier: GPL-3.0-or-later
// A line of text that cycles through its lines, cross-fading from one to the
// next, drawn over whatever lies beneath it.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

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

    // Starts the cycle's timer (first tick after StartInterval) or stops it.
    void SetActive(bool active);
    bool Active() const;
    // Transparent: drawn over what lies beneath; otherwise over Color.
    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }
    void SetColor(TColor color);
    TColor Color() const { return color_; }
    void SetFontColor(TColor color);
    TColor FontColor() const { return fontColor_; }

    // One step of the cycle, as the timer runs it; returns the interval the
    // timer waits before the next one.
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
    void timerTick();

    QTimer *timer_;
    int interval_ = StartInterval;
    int index_ = -1;
    int passes_ = 0;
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
