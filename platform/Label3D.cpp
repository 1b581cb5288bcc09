// SPDX-License-Identifier: GPL-3.0-or-later
#include "Label3D.h"

TLabel3D::TLabel3D(QWidget *parent) : TLabel(parent)
{
}

void TLabel3D::SetBevel(TBevel3D bevel)
{
    bevel_ = bevel;
    Changed();
}

void TLabel3D::SetShadowSize(int size)
{
    shadowSize_ = qMax(0, size);
    Changed();
}

void TLabel3D::SetShadowColor(TColor color)
{
    shadowColor_ = color;
    Restyled();
}

// The shadow needs its offset of room right of and below the caption.
QSize TLabel3D::ExtraSize() const
{
    return bevel_ == bvShadow ? QSize(shadowSize_, shadowSize_) : QSize(0, 0);
}

void TLabel3D::DrawCaption(QPainter &painter, const QVector<CaptionLine> &lines)
{
    if (bevel_ == bvShadow)
        DrawLines(painter, lines, shadowColor_, QPoint(shadowSize_, shadowSize_));
    DrawLines(painter, lines, FontColor());
}
