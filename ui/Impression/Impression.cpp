// SPDX-License-Identifier: GPL-3.0-or-later
#include "Impression.h"

#include "BuildSettings.h"
#include "Design.h"
#include "Pictures.h"
#include "Principal.h"

TQuickReportImage *QuickReportImage = nullptr;

namespace {

// Millimetres from the band's top-left corner.
constexpr double CaptionLeft = 52.92;
constexpr double ValueLeft = 124.88;
constexpr double UnitLeft = 146.05;
constexpr double WideLeft = 46.57; // rules, heading bar, text area, credits
constexpr double WideWidth = 135.73;
constexpr double CaptionWidth = 53.18;
constexpr double LineHeight = 5.03;      // captions and credits
constexpr double ValueHeight = 5.29;     // value boxes and units
constexpr double ValueWidth = 53.18;
constexpr double SexValueWidth = 29.90;
constexpr double NumberValueWidth = 17.20;
constexpr double UnitWidth = 19.31;
constexpr double RuleHeight = 0.53;
// The two blocks of lines, 6.35 mm apart.
constexpr double IdentityTops[] = {31.49, 37.84, 44.19, 50.54, 56.89};
constexpr double MeasureTops[] = {158.49, 164.84, 171.19, 177.54, 183.89};

constexpr TColor RemarksBarColor = 211318; // dark brown, 0x033976
constexpr double TextPoints = 12;
constexpr double TitlePoints = 24;
constexpr double RemarksPoints = 20;

TQRLabel *label(TQRBand *band, const char *name, const QString &caption, const QRectF &bounds,
                double points, int styles = fsRegular, TQRAlignment alignment = taLeftJustify)
{
    auto *l = new TQRLabel(band);
    l->setObjectName(QLatin1String(name));
    l->SetCaption(caption);
    l->Bounds = bounds;
    l->Font = PointFont(QStringLiteral("Arial"), points, styles);
    l->Color = clWindowText;
    l->BackColor = clWhite;
    l->Alignment = alignment;
    return l;
}

TQRLabel *caption(TQRBand *band, const char *name, const QString &text, double top)
{
    return label(band, name, text, QRectF(CaptionLeft, top, CaptionWidth, LineHeight), TextPoints);
}

// A value box holds the placeholder "Nom" until the print command fills it.
TQRLabel *value(TQRBand *band, const char *name, double top, double width)
{
    return label(band, name, QStringLiteral("Nom"), QRectF(ValueLeft, top, width, ValueHeight), TextPoints,
                 fsBold);
}

TQRLabel *unit(TQRBand *band, const char *name, const QString &text, double top)
{
    return label(band, name, text, QRectF(UnitLeft, top, UnitWidth, ValueHeight), TextPoints);
}

TQRShape *rule(TQRBand *band, const char *name, double top)
{
    auto *s = new TQRShape(band);
    s->setObjectName(QLatin1String(name));
    s->Shape = qrsRectangle;
    s->Bounds = QRectF(WideLeft, top, WideWidth, RuleHeight);
    s->BrushColor = clGray;
    s->PenColor = clGray;
    return s;
}

} // namespace

TChartSettings SheetChartSettings()
{
    TChartSettings s = DefaultChartSettings();
    s.Title.Visible = false;
    s.Pie.RotationAngle = design::PieRotationAngle;
    s.Pie.ExplodeBiggest = design::PieExplodeBiggest;
    return s;
}

TQuickReportImage::TQuickReportImage()
{
    setObjectName(QStringLiteral("QuickReportImage"));
    Page.PaperSize = A4;
    Page.Width = 210.0;
    Page.Length = 297.0;
    Page.Orientation = poPortrait;
    Page.TopMargin = Page.BottomMargin = Page.LeftMargin = Page.RightMargin = 10.0;
    Page.Columns = 1;
    Page.ColumnSpace = 0;
    PrintIfEmpty = true;
    ShowProgress = false;
    ReportTitle = QStringLiteral(" Aperçu avant impression");
    PrinterSettings.Copies = 1;
    PrinterSettings.Duplex = false;
    PrinterSettings.FirstPage = PrinterSettings.LastPage = 0;
    PrinterSettings.OutputBin = Auto;
    Spooler.TimeLimitMs = QUOBELIN_PRINT_TIME_LIMIT * 1000;

    DetailBand1 = new TQRBand(this);
    DetailBand1->setObjectName(QStringLiteral("DetailBand1"));
    DetailBand1->BandType = rbDetail;
    DetailBand1->Size = QSizeF(189.97, 286.28);
    DetailBand1->Color = clWhite;
    TQRBand *band = DetailBand1;

    QRImage1 = new TQRImage(band);
    QRImage1->setObjectName(QStringLiteral("QRImage1"));
    QRImage1->Bounds = QRectF(0, 0, 37.57, 285.49);
    QRImage1->Picture = QImage(QString::fromLatin1(Pictures::Banner));
    QRImage1->Center = true;

    QRShape3 = rule(band, "QRShape3", 8.47);
    QRLabel1 = label(band, "QRLabel1", QStringLiteral("Calcul de la masse grasse"),
                     QRectF(66.15, 10.58, 97.90, 9.79), TitlePoints, fsRegular, taCenter);
    QRLabel1->Color = clBlack;
    QRLabel1->AutoSize = true;
    QRShape1 = rule(band, "QRShape1", 21.70);

    QRLabel14 = caption(band, "QRLabel14", QStringLiteral("Nom"), IdentityTops[0]);
    QRLabel15 = caption(band, "QRLabel15", QStringLiteral("Prénom"), IdentityTops[1]);
    QRLabel16 = caption(band, "QRLabel16", QStringLiteral("Date de naissance"), IdentityTops[3]);
    QRLabel17 = caption(band, "QRLabel17", QStringLiteral("Date de l' examen"), IdentityTops[4]);
    QRLabel21 = caption(band, "QRLabel21", QStringLiteral("Pli tricipital"), MeasureTops[0]);
    QRLabel22 = caption(band, "QRLabel22", QStringLiteral("Pli supra iliaque"), MeasureTops[2]);
    QRLabel23 = caption(band, "QRLabel23", QStringLiteral("Total des plis"), MeasureTops[3]);

    QRLabel2 = value(band, "QRLabel2", IdentityTops[0], ValueWidth);
    QRLabel3 = value(band, "QRLabel3", IdentityTops[1], ValueWidth);
    QRLabel4 = value(band, "QRLabel4", IdentityTops[3], ValueWidth);
    QRLabel5 = value(band, "QRLabel5", IdentityTops[4], ValueWidth);
    QRLabel6 = value(band, "QRLabel6", IdentityTops[2], SexValueWidth);
    QRLabel7 = value(band, "QRLabel7", MeasureTops[0], NumberValueWidth);
    QRLabel9 = caption(band, "QRLabel9", QStringLiteral("Masse grasse"), MeasureTops[4]);
    QRLabel10 = value(band, "QRLabel10", MeasureTops[2], NumberValueWidth);
    QRLabel12 = value(band, "QRLabel12", MeasureTops[3], NumberValueWidth);
    QRLabel18 = value(band, "QRLabel18", MeasureTops[4], NumberValueWidth);

    QRLabel19 = label(band, "QRLabel19", QStringLiteral("Remarques"), QRectF(WideLeft, 198.70, WideWidth, 9.00),
                      RemarksPoints, fsRegular, taCenter);
    QRLabel19->Color = clWhite;
    QRLabel19->BackColor = RemarksBarColor;

    QRRichText1 = new TQRRichText(band);
    QRRichText1->setObjectName(QStringLiteral("QRRichText1"));
    QRRichText1->Bounds = QRectF(WideLeft, 215.90, WideWidth, 41.80);
    QRRichText1->Font = PointFont(QStringLiteral("Arial"), TextPoints);
    QRRichText1->Alignment = taLeftJustify;

    // White, no title, no axes, no frame, flat, the legend below the pie.
    QRDBChart1 = new TQRDBChart(this);
    QRDBChart1->setObjectName(QStringLiteral("QRDBChart1"));
    QRDBChart1->Settings = SheetChartSettings();
    QRChart1 = new TQRChart(band);
    QRChart1->setObjectName(QStringLiteral("QRChart1"));
    QRChart1->Bounds = QRectF(63.50, 67.73, 106.10, 84.40);
    QRChart1->TemplateSize = QSize(401, 319);
    QRChart1->Chart = QRDBChart1;

    QRLabel26 = caption(band, "QRLabel26", QStringLiteral("Sexe"), IdentityTops[2]);
    QRLabel27 = caption(band, "QRLabel27", QStringLiteral("Pli sous scapulaire"), MeasureTops[1]);
    QRLabel28 = unit(band, "QRLabel28", QStringLiteral("mm"), MeasureTops[0]);
    QRLabel29 = unit(band, "QRLabel29", QStringLiteral("mm"), MeasureTops[1]);
    QRLabel30 = unit(band, "QRLabel30", QStringLiteral("mm"), MeasureTops[2]);
    QRLabel31 = unit(band, "QRLabel31", QStringLiteral("mm"), MeasureTops[3]);
    QRLabel32 = unit(band, "QRLabel32", QStringLiteral("%"), MeasureTops[4]);

    QRLabel11 = label(band, "QRLabel11", QStringLiteral("Logiciel développé par le Docteur Vardosse"),
                      QRectF(WideLeft, 264.32, WideWidth, LineHeight), TextPoints, fsRegular, taCenter);
    QRLabel13 = label(band, "QRLabel13",
                      QStringLiteral("Version 2.0 , ") + QStringLiteral(QUOBELIN_MAKER_NOTICE),
                      QRectF(WideLeft, 270.67, WideWidth, LineHeight), TextPoints, fsRegular, taCenter);

    // The pie follows the main window's series from start-up on; its
    // settings are the series' own.
    Series1 = new TPieSeries(this);
    Series1->setObjectName(QStringLiteral("Series1"));
    QRDBChart1->SetSeries(Series1);
    Series1->RotationAngle = design::PieRotationAngle;
    Series1->ExplodeBiggest = design::PieExplodeBiggest;
    Series1->PiePenVisible = true;
    Series1->PiePenColor = clBlack;
    if (Form1)
        Series1->SetDataSource(Form1->Series1);

    QRLabel8 = value(band, "QRLabel8", MeasureTops[1], NumberValueWidth);
}
