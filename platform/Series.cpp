// SPDX-License-Identifier: GPL-3.0-or-later
#include "Series.h"

// Holds a pie's points and can mirror another series: the source's Clear and Add emit signals that
// run the same methods here, so later changes pass down a chain of followers.
void TPieSeries::Clear()
{
    points_.clear();
    emit cleared();
    emit changed();
}

int TPieSeries::Add(double value, const QString &label, TColor color)
{
    points_.push_back({value, label, color});
    const int index = int(points_.size()) - 1;
    emit pointAdded(index);
    emit changed();
    return index;
}

void TPieSeries::SetDataSource(TPieSeries *source)
{
    // Without this, setting the same source twice would add each new point twice. A null source
    // ends the link but keeps the points already here.
    disconnect(clearLink_);
    disconnect(addLink_);
    source_ = source;
    if (!source)
        return;
    // Start from the source's content, then follow it point for point.
    points_.clear();
    for (const TChartPoint &p : source->Points())
        points_.push_back(p);
    emit changed();
    clearLink_ = connect(source, &TPieSeries::cleared, this, &TPieSeries::Clear);
    addLink_ = connect(source, &TPieSeries::pointAdded, this, [this, source](int index) {
        const TChartPoint &p = source->Point(index);
        Add(p.Value, p.Label, p.Color);
    });
}
