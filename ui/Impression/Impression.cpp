// SPDX-License-Identifier: GPL-3.0-or-later
#include "Impression.h"

#include "BuildSettings.h"
#include "Design.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Pictures.h"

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

// The sheet's chart is laid out at 401 x 319 pixels, then scaled to its box.
constexpr int ChartTemplateWidth = 401;
constexpr int ChartTemplateHeight = 319;

// Each row names its element once: the member, and the element's name
// spelled from it.
#define ELEMENT(member) &TQuickReportImage::member, #member

// A text box in Arial, black on white unless changed after.
struct LabelRow {
    TQRLabel *TQuickReportImage::*member;
    const char *name;
    const char *caption; // UTF-8
    double left, top, width, height;
    double points;
    int styles;
    TQRAlignment alignment;
};
// A caption or a unit: its text on its line.
struct LineRow {
    TQRLabel *TQuickReportImage::*member;
    const char *name;
    const char *text; // UTF-8
    double top;
};
// A value box, filled by the print command: its line and its width.
struct ValueRow {
    TQRLabel *TQuickReportImage::*member;
    const char *name;
    double top, width;
};
// A grey rule across the text column.
struct RuleRow {
    TQRShape *TQuickReportImage::*member;
    const char *name;
    double top;
};

// In the order they are printed.
const RuleRow RuleAboveTitle = {ELEMENT(QRShape3), 8.47};
const LabelRow Title = {ELEMENT(QRLabel1), "Calcul de la masse grasse", 66.15, 10.58, 97.90, 9.79,
                        TitlePoints, fsRegular, taCenter};
const RuleRow RuleBelowTitle = {ELEMENT(QRShape1), 21.70};
const LineRow FirstCaptions[] = {
    {ELEMENT(QRLabel14), "Nom", IdentityTops[0]},
    {ELEMENT(QRLabel15), "Prénom", IdentityTops[1]},
    {ELEMENT(QRLabel16), "Date de naissance", IdentityTops[3]},
    {ELEMENT(QRLabel17), "Date de l' examen", IdentityTops[4]},
    {ELEMENT(QRLabel21), "Pli tricipital", MeasureTops[0]},
    {ELEMENT(QRLabel22), "Pli supra iliaque", MeasureTops[2]},
    {ELEMENT(QRLabel23), "Total des plis", MeasureTops[3]},
};
const ValueRow FirstValues[] = {
    {ELEMENT(QRLabel2), IdentityTops[0], ValueWidth},     // surname
    {ELEMENT(QRLabel3), IdentityTops[1], ValueWidth},     // first name
    {ELEMENT(QRLabel4), IdentityTops[3], ValueWidth},     // birth date
    {ELEMENT(QRLabel5), IdentityTops[4], ValueWidth},     // examination date
    {ELEMENT(QRLabel6), IdentityTops[2], SexValueWidth},  // sex
    {ELEMENT(QRLabel7), MeasureTops[0], NumberValueWidth}, // triceps
};
const LineRow FatCaption = {ELEMENT(QRLabel9), "Masse grasse", MeasureTops[4]};
const ValueRow MoreValues[] = {
    {ELEMENT(QRLabel10), MeasureTops[2], NumberValueWidth}, // suprailiac
    {ELEMENT(QRLabel12), MeasureTops[3], NumberValueWidth}, // total
    {ELEMENT(QRLabel18), MeasureTops[4], NumberValueWidth}, // body-fat percentage
};
const LabelRow RemarksBar = {ELEMENT(QRLabel19), "Remarques", WideLeft, 198.70, WideWidth, 9.00,
                             RemarksPoints, fsRegular, taCenter};
constexpr double RemarksTextTop = 215.90, RemarksTextHeight = 41.80;
constexpr double ChartLeft = 63.50, ChartTop = 67.73, ChartWidth = 106.10, ChartHeight = 84.40;
const LineRow LastCaptions[] = {
    {ELEMENT(QRLabel26), "Sexe", IdentityTops[2]},
    {ELEMENT(QRLabel27), "Pli sous scapulaire", MeasureTops[1]},
};
const LineRow Units[] = {
    {ELEMENT(QRLabel28), "mm", MeasureTops[0]}, {ELEMENT(QRLabel29), "mm", MeasureTops[1]},
    {ELEMENT(QRLabel30), "mm", MeasureTops[2]}, {ELEMENT(QRLabel31), "mm", MeasureTops[3]},
    {ELEMENT(QRLabel32), "%", MeasureTops[4]},
};
const LabelRow Credits[] = {
    {ELEMENT(QRLabel11), "Logiciel développé par le Docteur Vardosse", WideLeft, 264.32, WideWidth, LineHeight,
     TextPoints, fsRegular, taCenter},
    {ELEMENT(QRLabel13), "Version 2.0 , " QUOBELIN_MAKER_NOTICE, WideLeft, 270.67, WideWidth, LineHeight,
     TextPoints, fsRegular, taCenter},
};
const ValueRow LastValue = {ELEMENT(QRLabel8), MeasureTops[1], NumberValueWidth}; // subscapular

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
    // A4 portrait, 210 x 297 mm; one column, printed with no data source and
    // without a progress window, as every report of the kit is.
    Page.PaperSize = A4;
    Page.Orientation = poPortrait;
    Page.TopMargin = Page.BottomMargin = Page.LeftMargin = Page.RightMargin = 10.0;
    ReportTitle = QStringLiteral(" Aperçu avant impression");
    PrinterSettings.Copies = 1;
    PrinterSettings.Duplex = false;
    PrinterSettings.OutputBin = Auto;
    Spooler.TimeLimitMs = QUOBELIN_PRINT_TIME_LIMIT * 1000;
    Spooler.FollowLimitMs = QUOBELIN_FOLLOW_LIMIT * 1000;

    // Puts a new element into its member and names it.
    const auto place = [this](auto member, const char *name, auto *element) {
        element->setObjectName(QLatin1String(name));
        this->*member = element;
        return element;
    };

    TQRBand *band = place(ELEMENT(DetailBand1), new TQRBand(this));
    band->BandType = rbDetail;
    band->Size = QSizeF(189.97, 286.28);
    band->Color = clWhite;

    const auto label = [&](const LabelRow &row) {
        TQRLabel *l = place(row.member, row.name, new TQRLabel(band));
        l->SetCaption(QString::fromUtf8(row.caption));
        l->Bounds = QRectF(row.left, row.top, row.width, row.height);
        l->Font = PointFont(QStringLiteral("Arial"), row.points, row.styles);
        l->Color = clWindowText;
        l->BackColor = clWhite;
        l->Alignment = row.alignment;
        return l;
    };
    const auto caption = [&](const LineRow &row) {
        label({row.member, row.name, row.text, CaptionLeft, row.top, CaptionWidth, LineHeight, TextPoints,
               fsRegular, taLeftJustify});
    };
    // A value box holds the placeholder "Nom" until the print command fills it.
    const auto value = [&](const ValueRow &row) {
        label({row.member, row.name, "Nom", ValueLeft, row.top, row.width, ValueHeight, TextPoints, fsBold,
               taLeftJustify});
    };
    const auto unit = [&](const LineRow &row) {
        label({row.member, row.name, row.text, UnitLeft, row.top, UnitWidth, ValueHeight, TextPoints, fsRegular,
               taLeftJustify});
    };
    const auto rule = [&](const RuleRow &row) {
        TQRShape *shape = place(row.member, row.name, new TQRShape(band));
        shape->Shape = qrsRectangle;
        shape->Bounds = QRectF(WideLeft, row.top, WideWidth, RuleHeight);
        shape->BrushColor = clGray;
        shape->PenColor = clGray;
    };

    TQRImage *banner = place(ELEMENT(QRImage1), new TQRImage(band));
    banner->Bounds = QRectF(0, 0, 37.57, 285.49);
    banner->SetPicture(QString::fromLatin1(Pictures::Banner));
    banner->Center = true;

    rule(RuleAboveTitle);
    TQRLabel *title = label(Title);
    title->Color = clBlack;
    title->AutoSize = true;
    rule(RuleBelowTitle);

    for (const LineRow &row : FirstCaptions)
        caption(row);
    for (const ValueRow &row : FirstValues)
        value(row);
    caption(FatCaption);
    for (const ValueRow &row : MoreValues)
        value(row);

    TQRLabel *remarks = label(RemarksBar);
    remarks->Color = clWhite;
    remarks->BackColor = RemarksBarColor;

    TQRRichText *text = place(ELEMENT(QRRichText1), new TQRRichText(band));
    text->Bounds = QRectF(WideLeft, RemarksTextTop, WideWidth, RemarksTextHeight);
    text->Font = PointFont(QStringLiteral("Arial"), TextPoints);
    text->Alignment = taLeftJustify;

    // White, no title, no axes, no frame, flat, the legend below the pie.
    TQRDBChart *chart = place(ELEMENT(QRDBChart1), new TQRDBChart(this));
    chart->Settings = SheetChartSettings();
    TQRChart *chartBox = place(ELEMENT(QRChart1), new TQRChart(band));
    chartBox->Bounds = QRectF(ChartLeft, ChartTop, ChartWidth, ChartHeight);
    chartBox->TemplateSize = QSize(ChartTemplateWidth, ChartTemplateHeight);
    chartBox->Chart = chart;

    for (const LineRow &row : LastCaptions)
        caption(row);
    for (const LineRow &row : Units)
        unit(row);
    for (const LabelRow &row : Credits)
        label(row);

    // The pie follows the main window's series (Form1.Series1) from start-up
    // on, found on the main form by its name; its settings are the series'
    // own.
    TPieSeries *series = place(ELEMENT(Series1), new TPieSeries(this));
    chart->SetSeries(series);
    series->RotationAngle = design::PieRotationAngle;
    series->ExplodeBiggest = design::PieExplodeBiggest;
    series->PiePenVisible = true;
    series->PiePenColor = clBlack;
    if (const TForm *mainForm = Application ? Application->MainForm() : nullptr)
        series->SetDataSource(mainForm->findChild<TPieSeries *>(QString::fromLatin1(design::MainSeriesName),
                                                                 Qt::FindDirectChildrenOnly));

    value(LastValue);
}

#undef ELEMENT
