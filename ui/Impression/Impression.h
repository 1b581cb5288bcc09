// SPDX-License-Identifier: GPL-3.0-or-later
// The printed assessment sheet: a report object, never shown, only printed.
// It is design data only: the page, its one band and the band's elements,
// placed in millimetres from the band's corner. The print command fills the
// ten value boxes and prints it.
#pragma once

#include "QuickRpt.h"
#include "Series.h"

class TQuickReportImage : public TQuickRep {
    Q_OBJECT
public:
    TQuickReportImage();

    TQRBand *DetailBand1;
    TQRImage *QRImage1;     // side banner
    TQRShape *QRShape3;     // rule above the title
    TQRLabel *QRLabel1;     // title
    TQRShape *QRShape1;     // rule below the title
    TQRLabel *QRLabel14;    // "Nom"
    TQRLabel *QRLabel15;    // "Prénom"
    TQRLabel *QRLabel16;    // "Date de naissance"
    TQRLabel *QRLabel17;    // "Date de l' examen"
    TQRLabel *QRLabel21;    // "Pli tricipital"
    TQRLabel *QRLabel22;    // "Pli supra iliaque"
    TQRLabel *QRLabel23;    // "Total des plis"
    TQRLabel *QRLabel2;     // surname
    TQRLabel *QRLabel3;     // first name
    TQRLabel *QRLabel4;     // birth date
    TQRLabel *QRLabel5;     // examination date
    TQRLabel *QRLabel6;     // sex
    TQRLabel *QRLabel7;     // triceps
    TQRLabel *QRLabel9;     // "Masse grasse"
    TQRLabel *QRLabel10;    // suprailiac
    TQRLabel *QRLabel12;    // total
    TQRLabel *QRLabel18;    // body-fat percentage
    TQRLabel *QRLabel19;    // "Remarques" on its bar
    TQRRichText *QRRichText1;
    TQRDBChart *QRDBChart1;
    TQRChart *QRChart1;
    TQRLabel *QRLabel26;    // "Sexe"
    TQRLabel *QRLabel27;    // "Pli sous scapulaire"
    TQRLabel *QRLabel28;    // "mm"
    TQRLabel *QRLabel29;    // "mm"
    TQRLabel *QRLabel30;    // "mm"
    TQRLabel *QRLabel31;    // "mm"
    TQRLabel *QRLabel32;    // "%"
    TQRLabel *QRLabel11;    // credit line
    TQRLabel *QRLabel13;    // version and maker's notice
    // The sheet's own pie series, following the main window's.
    TPieSeries *Series1;
    TQRLabel *QRLabel8;     // subscapular
};

extern TQuickReportImage *QuickReportImage;

// The settings of QRDBChart1, at 401 x 319: no title, outlined slices, and
// the chart's own defaults for everything else.
TChartSettings SheetChartSettings();
