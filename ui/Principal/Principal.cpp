// SPDX-License-Identifier: GPL-3.0-or-later
#include "Principal.h"

#include <QDate>

#include "Assessment.h"
#include "BuildSettings.h"
#include "Dialogs.h"
#include "Impression.h"
#include "Propos.h"
#include "SysUtils.h"

TForm1 *Form1 = nullptr;

namespace {

// The computation's view of the window: field texts and the pie series.
class WindowFields : public assessment::Fields {
public:
    explicit WindowFields(TForm1 &form) : form_(form) {}

    std::string text(assessment::Field field) const override
    {
        if (field == assessment::Field::ComboBox1)
            return form_.ComboBox1->Text().toStdString();
        return edit(field)->Text().toStdString();
    }

    void setText(assessment::Field field, const std::string &text) override
    {
        edit(field)->SetText(QString::fromStdString(text));
    }

private:
    TEdit *edit(assessment::Field field) const
    {
        switch (field) {
        case assessment::Field::Edit2: return form_.Edit2;
        case assessment::Field::Edit1: return form_.Edit1;
        case assessment::Field::Edit5: return form_.Edit5;
        case assessment::Field::Edit13: return form_.Edit13;
        case assessment::Field::Edit12: return form_.Edit12;
        case assessment::Field::Edit15: return form_.Edit15;
        case assessment::Field::ComboBox1: break;
        }
        return nullptr;
    }

    TForm1 &form_;
};

class WindowSeries : public assessment::PieSeries {
public:
    explicit WindowSeries(TPieSeries &series) : series_(series) {}
    void Clear() override { series_.Clear(); }
    void Add(double value, const std::string &label, uint32_t color) override
    {
        series_.Add(value, QString::fromStdString(label), color);
    }

private:
    TPieSeries &series_;
};

void runAssessment(TForm1 &form)
{
    WindowFields fields(form);
    WindowSeries series(*form.Series1);
    assessment::compute(fields, series, FrenchFormatSettings());
}

} // namespace

TForm1::TForm1()
{
    SetCaption(QStringLiteral("QUOBelin Version 2.0 ") + QStringLiteral(QUOBELIN_MAKER_NOTICE));
    SetClientSize(633, 472);
    Position = poScreenCenter;

    EditNOM = new TEdit(this);
    EditNOM->SetText(QStringLiteral("VELMONDE"));
    EditPRENOM = new TEdit(this);
    EditPRENOM->SetText(QStringLiteral("Rizararu"));
    EditNAISSANCE = new TEdit(this);
    EditNAISSANCE->SetText(QStringLiteral("23/04/1982"));
    EditEXAMEN = new TEdit(this);
    ComboBox1 = new TComboBox(this);
    ComboBox1->SetItems({QStringLiteral("Masculin"), QStringLiteral("Féminin")});
    Edit2 = new TEdit(this);
    Edit2->SetMaxLength(2);
    Edit2->SetText(QStringLiteral("6"));
    Edit1 = new TEdit(this);
    Edit1->SetMaxLength(2);
    Edit1->SetText(QStringLiteral("10"));
    Edit5 = new TEdit(this);
    Edit5->SetMaxLength(2);
    Edit5->SetText(QStringLiteral("8"));
    Edit13 = new TEdit(this);
    Edit13->SetMaxLength(6);
    Edit13->SetReadOnly(true);
    Edit12 = new TEdit(this);
    Edit12->SetMaxLength(6);
    Edit12->SetReadOnly(true);
    Edit15 = new TEdit(this);
    Edit15->SetText(QStringLiteral("FlatEdit"));
    Button1 = new TButton(this);
    Image9 = new TButton(this);
    Image9->setText(QStringLiteral("Calculer"));

    const struct {
        QWidget *widget;
        int top;
    } fields[] = {{EditNOM, 150}, {EditPRENOM, 175}, {EditNAISSANCE, 200}, {EditEXAMEN, 225},
                  {ComboBox1, 250}, {Edit2, 274}, {Edit1, 299}, {Edit5, 324},
                  {Edit13, 349}, {Edit12, 374}};
    for (const auto &f : fields)
        f.widget->setGeometry(152, f.top, 105, 21);
    Image9->setGeometry(391, 96, 48, 25);
    Button1->setGeometry(660, 128, 19, 25);
    Edit15->setGeometry(650, 408, 73, 19);

    Series1 = new TPieSeries(this);
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->OnPopup = Bind(this, &TForm1::PopupMenu1Popup);
    PopupMenu = PopupMenu1;

    OnCreate = Bind(this, &TForm1::FormCreate);
    OnActivate = Bind(this, &TForm1::Image1Click);
    connect(Image9, &QPushButton::clicked, this, [this] { Dispatch([this] { Image9Click(Image9); }); });
}

void TForm1::FormCreate(QObject *)
{
    Form1->SetBorderStyle(bsNone);
    const QDate today = QDate::currentDate();
    EditEXAMEN->SetText(QString::fromStdString(
        DateToStr(today.year(), today.month(), today.day(), FrenchFormatSettings())));
    ComboBox1->SetItemIndex(1);
}

void TForm1::Image1Click(QObject *)
{
    runAssessment(*this);
}

void TForm1::Image9Click(QObject *)
{
    runAssessment(*this);
}

void TForm1::Image11Click(QObject *)
{
    if (MessageDlg(QStringLiteral("Imprimer le contenu de la fiche en cours ?         "), mtConfirmation)
        != mrYes)
        return;
    QuickReportImage->QRLabel2->SetCaption(EditNOM->Text());
    QuickReportImage->QRLabel3->SetCaption(EditPRENOM->Text());
    QuickReportImage->QRLabel4->SetCaption(EditNAISSANCE->Text());
    QuickReportImage->QRLabel5->SetCaption(EditEXAMEN->Text());
    QuickReportImage->QRLabel6->SetCaption(ComboBox1->Text());
    QuickReportImage->QRLabel7->SetCaption(Edit2->Text());
    QuickReportImage->QRLabel8->SetCaption(Edit1->Text());
    QuickReportImage->QRLabel10->SetCaption(Edit5->Text());
    QuickReportImage->QRLabel12->SetCaption(Edit13->Text());
    QuickReportImage->QRLabel18->SetCaption(Edit12->Text());
    QuickReportImage->Print();
}

void TForm1::Image3Click(QObject *)
{
    EditNOM->SetText(QString());
    EditPRENOM->SetText(QString());
    EditNAISSANCE->SetText(QStringLiteral("00/00/0000"));
    Edit2->SetText(QStringLiteral("00"));
    Edit1->SetText(QStringLiteral("00"));
    Edit5->SetText(QStringLiteral("00"));
    Edit12->SetText(QString());
    ComboBox1->SetItemIndex(0);
    Edit13->SetText(QStringLiteral("00"));
    Series1->Clear();
    SetActiveControl(EditNOM);
}

void TForm1::Image7Click(QObject *)
{
    ProposForm->ShowModal();
}

void TForm1::PopupMenu1Popup(QObject *)
{
    if (MessageDlg(QStringLiteral("Voulez-vous vraiment quitter le programme ?           "),
                   mtConfirmation) == mrYes)
        Application->Terminate();
}
