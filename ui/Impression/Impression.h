// SPDX-License-Identifier: GPL-3.0-or-later
// The printed assessment sheet: a report object, never shown, only printed.
#pragma once

#include <QObject>

#include "Series.h"

class TQuickReportImage : public QObject {
    Q_OBJECT
public:
    TQuickReportImage();

    // The sheet's own pie series, following the main window's.
    TPieSeries *Series1;
};

extern TQuickReportImage *QuickReportImage;
