// SPDX-License-Identifier: GPL-3.0-or-later
#include "Impression.h"

#include "Principal.h"

TQuickReportImage *QuickReportImage = nullptr;

TQuickReportImage::TQuickReportImage()
{
    Series1 = new TPieSeries(this);
    if (Form1)
        Series1->SetDataSource(Form1->Series1);
}
