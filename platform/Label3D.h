// SPDX-License-Identifier: GPL-3.0-or-later
// The shadowed label: a copy of the caption in the shadow colour, offset
// down and right, under the caption itself.
#pragma once

#include "Label.h"

enum TBevel3D { bvNone, bvShadow };

class TLabel3D : public TLabel {
    Q_OBJECT
public:
    explicit TLabel3D(QWidget *parent = nullptr);

    TBevel3D Bevel() const { return bevel_; }
    void SetBevel(TBevel3D bevel);
    int ShadowSize() const { return shadowSize_; }
    void SetShadowSize(int size);
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor color);

protected:
    QSize ExtraSize() const override;
    void DrawCaption(QPainter &painter, const QVector<CaptionLine> &lines) override;

private:
    TBevel3D bevel_ = bvShadow;
    int shadowSize_ = 3;
    TColor shadowColor_ = clBlack;
};
