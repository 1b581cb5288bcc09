// SPDX-License-Identifier: GPL-3.0-or-later
// The main window.
//
// State is the text of the fields. "Calculer" and the first activation run
// the assessment over Edit2, Edit1, Edit5 and ComboBox1, which writes Edit13,
// Edit12 and the hidden Edit15 and refills Series1; Chart1 redraws from
// Series1, and the printed sheet's series follows it as its data source.
// "Imprimer" makes sure the results belong to the skinfolds and the sex on
// screen (computing first when they changed), copies ten field texts onto
// the sheet and prints it; with no printer it offers to save the sheet as
// a PDF file. Ctrl+S fills the sheet the same way and saves it as a PDF
// file straight away.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "AsUrlLabel.h"
#include "Chart.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Label.h"
#include "Label3D.h"
#include "Mask.h"
#include "Menus.h"
#include "Series.h"
#include "Spooler.h"
#include "StdCtrls.h"

class TQRLabel;

// What the computation reads: the three skinfold texts and the sex.
struct AssessmentInputs {
    QString Triceps, Subscapular, Suprailiac, Sex;

    bool operator==(const AssessmentInputs &other) const
    {
        return Triceps == other.Triceps && Subscapular == other.Subscapular && Suprailiac == other.Suprailiac
               && Sex == other.Sex;
    }
    bool operator!=(const AssessmentInputs &other) const { return !(*this == other); }
};

class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    // Painted elements, in painting order.
    TImage *Image5; // background
    TLabel3D *Label3D4;
    TLabel *Label21;
    TLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11;
    TLabel *Label1;
    TAsUrlLabel *AsUrlLabel2;
    TLabel *Label13, *Label14, *Label15, *Label16, *Label17;
    TImage *Image3; // "Nouveau"
    TLabel *Label18;
    TLabel *Label12;
    TImage *Image11; // "Imprimer"
    TImage *Image7;  // "A propos"
    TImage *Image8;  // "Quitter"
    TLabel *Label26, *Label25, *Label27;
    TImage *Image9; // "Calculer"
    TLabel *Label28;
    TImage *Image6; // logo

    // Windowed elements, above every painted one.
    TButton *Button1;
    TChart *Chart1;
    TMaskEdit *Edit9;
    TEdit *Edit15;
    TEdit *EditNOM;
    TEdit *EditPRENOM;
    TMaskEdit *EditNAISSANCE;
    TMaskEdit *EditEXAMEN;
    TComboBox *ComboBox1;
    TEdit *Edit2;
    TEdit *Edit1;
    TEdit *Edit5;
    TEdit *Edit13;
    TEdit *Edit12;

    TPieSeries *Series1;
    TPopupMenu *PopupMenu1;

    // Handlers, bound as designed.
    void FormCreate(QObject *Sender);
    void Image1Click(QObject *Sender);
    void Image3Click(QObject *Sender);
    void Image7Click(QObject *Sender);
    void Image9Click(QObject *Sender);
    // "Calculer" held down: the chart draws ahead what the click will show.
    void Image9MouseDown(QObject *Sender);
    void Image11Click(QObject *Sender);
    // Ctrl+S: the sheet saved as a PDF file, printer or not.
    void SaveSheetPdf(QObject *Sender);
    void PopupMenu1Popup(QObject *Sender);
    void Edit2KeyPress(QObject *Sender, char16_t &Key);
    void Edit1KeyPress(QObject *Sender, char16_t &Key);
    void Edit5KeyPress(QObject *Sender, char16_t &Key);

    // The fixed labels but the title (which has its picture of its own,
    // draw_title), in painting order, and where the picture the build drew
    // of each one is (draw_captions), named after the label's object name
    // (none for a label without one): what lies beneath it and its caption,
    // as the window paints them at 100 % and 200 %. ShowDrawnLabels gives
    // each label its picture, as the window is built. The link's look
    // changes under the mouse: from then on it draws its caption.
    QList<TLabel *> DrawnLabels() const;
    static QString DrawnCaptionPicture(const TLabel &label);
    void ShowDrawnLabels();

private:
    void createPaintedElements();
    void createWindowedElements();
    AssessmentInputs inputs() const;
    void compute();
    // The ten texts of the sheet, each with the sheet's label that shows it.
    using SheetTexts = std::vector<std::pair<TQRLabel *, QString>>;
    SheetTexts sheetTexts() const;
    void fillSheet();
    void offerPdf();
    void printHandedOver(const THandOver &handed);
    void printFailed(const EPrinter &error);
    void printReported(const TJobReport &report);
    void savePdf();

    // The inputs the results on screen belong to: those of the last
    // computation that succeeded, or those "Nouveau" wrote beside its blank
    // results; none while a failed computation left the results half done.
    std::optional<AssessmentInputs> resultsFor_;
};

extern TForm1 *Form1;

// The settings of Chart1, at 340 x 260.
TChartSettings MainChartSettings();
