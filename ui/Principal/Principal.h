// SPDX-License-Identifier: GPL-3.0-or-later
// The main window.
//
// State is the text of the fields. "Calculer" and the first activation run
// the assessment over Edit2, Edit1, Edit5 and ComboBox1, which writes Edit13,
// Edit12 and the hidden Edit15 and refills Series1; the chart redraws from
// Series1, and the printed sheet's series follows it as its data source.
#pragma once

#include "Forms.h"
#include "Menus.h"
#include "Series.h"
#include "StdCtrls.h"

class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    // Entry fields.
    TEdit *EditNOM;
    TEdit *EditPRENOM;
    TEdit *EditNAISSANCE;
    TEdit *EditEXAMEN;
    TComboBox *ComboBox1;
    TEdit *Edit2;
    TEdit *Edit1;
    TEdit *Edit5;
    TEdit *Edit13;
    TEdit *Edit12;
    TEdit *Edit15;
    TButton *Button1;
    TButton *Image9; // "Calculer"

    TPieSeries *Series1;
    TPopupMenu *PopupMenu1;

    // Handlers, bound as designed.
    void FormCreate(QObject *Sender);
    void Image1Click(QObject *Sender);
    void Image9Click(QObject *Sender);
    void Image11Click(QObject *Sender);
    void Image3Click(QObject *Sender);
    void Image7Click(QObject *Sender);
    void PopupMenu1Popup(QObject *Sender);
};

extern TForm1 *Form1;
