// SPDX-License-Identifier: GPL-3.0-or-later
// A pie series: points with a value, a label and a colour.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include "Graphics.h"

struct TChartPoint {
    double Value = 0;
    QString Label;
    TColor Color = clBlack;
};

class TPieSeries : public QObject {
    Q_OBJECT
public:
    explicit TPieSeries(QObject *owner = nullptr) : QObject(owner) {}

    // Removes every point.
    void Clear();
    // Appends a point after the others; returns its index.
    int Add(double value, const QString &label, TColor color);

    int Count() const { return int(points_.size()); }
    const TChartPoint &Point(int index) const { return points_[index]; }
    const QVector<TChartPoint> &Points() const { return points_; }

    // Follows another series: emptied when it is emptied, each point added
    // to it added here. The link lasts until another source is set.
    void SetDataSource(TPieSeries *source);
    TPieSeries *DataSource() const { return source_; }

    // Pie settings read by the chart that draws the series.
    double RotationAngle = 0;  // degrees, counter-clockwise from three o'clock
    int ExplodeBiggest = 0;    // percent of the radius
    bool PiePenVisible = true; // slice outlines
    TColor PiePenColor = clBlack;

signals:
    void changed();
    void cleared();
    void pointAdded(int index);

private:
    QVector<TChartPoint> points_;
    QPointer<TPieSeries> source_;
    QMetaObject::Connection clearLink_, addLink_;
};
