// SPDX-License-Identifier: GPL-3.0-or-later
#include "Principal.h"

#include <QDate>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include <iterator>
#include <map>

#include "Announcer.h"
#include "Assessment.h"
#include "BuildSettings.h"
#include "Design.h"
#include "Dialogs.h"
#include "Impression.h"
#include "Pictures.h"
#include "PrintMessages.h"
#include "Propos.h"
#include "Regions.h"
#include "SheetFileName.h"
#include "SysUtils.h"
#include "Title.h"

TForm1 *Form1 = nullptr;

namespace {

// The computation's view of the window: field texts and the pie series.
class WindowFields : public assessment::Fields {
public:
    explicit WindowFields(TForm1 &form) : form_(form) {}

    std::string text(assessment::Field field) const override
    {
        if (field == assessment::Field::Sex)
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
        case assessment::Field::Triceps: return form_.Edit2;
        case assessment::Field::Subscapular: return form_.Edit1;
        case assessment::Field::Suprailiac: return form_.Edit5;
        case assessment::Field::Total: return form_.Edit13;
        case assessment::Field::BodyFat: return form_.Edit12;
        case assessment::Field::Lean: return form_.Edit15;
        case assessment::Field::Sex: break;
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

// The computation run apart, as the window would run it: it reads the
// window's texts and what it wrote itself, and writes nothing to the window.
class DraftFields : public WindowFields {
public:
    using WindowFields::WindowFields;
    std::string text(assessment::Field field) const override
    {
        const auto written = written_.find(field);
        return written != written_.end() ? written->second : WindowFields::text(field);
    }
    void setText(assessment::Field field, const std::string &text) override { written_[field] = text; }

private:
    std::map<assessment::Field, std::string> written_;
};

class DraftSeries : public assessment::PieSeries {
public:
    void Clear() override { points.clear(); }
    void Add(double value, const std::string &label, uint32_t color) override
    {
        points.append(TChartPoint{value, QString::fromStdString(label), TColor(color)});
    }
    QVector<TChartPoint> points;
};

void runAssessment(TForm1 &form)
{
    WindowFields fields(form);
    WindowSeries series(*form.Series1);
    assessment::compute(fields, series, FrenchFormatSettings());
}

constexpr TColor Ivory = 15269887;      // 255, 255, 232
constexpr TColor PaleYellow = 10223615; // 255, 255, 155: the fields that stand out

// The chart, 340 x 260: wide margins, a maroon title line, a shadowed
// legend, slices without outlines.
constexpr int ChartMargin = 10; // percent, on every side
constexpr int ChartTitleGap = 5; // pixels from the title line to the pie's area
constexpr int ChartLegendColorWidth = 15;
constexpr TColor ChartLegendShadowColor = 4210816; // red 128, green 64, blue 64
constexpr int ChartLegendVertMargin = 10;
constexpr TColor ChartPiePenColor = 4210816; // kept, but the outlines are hidden

// The entry fields: all at x 152, 105 x 21, each on its caption's line.
constexpr int FieldLeft = 152;
constexpr int FieldWidth = 105;
constexpr int FieldHeight = 21;

const QString Arial = QStringLiteral("Arial");
constexpr int SmallText = 11; // the labels' character height in pixels

// A small label of the window: Arial 11 px, white, vertically centred.
struct LabelRow {
    TLabel *TForm1::*member;
    const char *name;
    int left, top, width, height;
    const char *caption;
    TAlignment alignment;
};

// Field captions (left) and unit labels (right, all ending at x 137).
const LabelRow Captions[] = {
    {&TForm1::Label2, "Label2", 30, 150, 63, 20, "Nom", taLeftJustify},
    {&TForm1::Label3, "Label3", 30, 175, 99, 20, "Prénom", taLeftJustify},
    {&TForm1::Label4, "Label4", 30, 200, 99, 20, "Date de naissance", taLeftJustify},
    {&TForm1::Label5, "Label5", 30, 225, 99, 20, "Date de l' examen", taLeftJustify},
    {&TForm1::Label6, "Label6", 30, 250, 87, 20, "Sexe", taLeftJustify},
    {&TForm1::Label7, "Label7", 30, 274, 87, 20, "Pli tricipital", taLeftJustify},
    {&TForm1::Label8, "Label8", 30, 299, 87, 20, "Pli scapulaire", taLeftJustify},
    {&TForm1::Label9, "Label9", 30, 324, 87, 20, "Pli supra iliaque", taLeftJustify},
    {&TForm1::Label10, "Label10", 30, 349, 87, 20, "Total des plis", taLeftJustify},
    {&TForm1::Label11, "Label11", 30, 374, 87, 20, "Masse grasse", taLeftJustify},
};
const LabelRow Units[] = {
    {&TForm1::Label13, "Label13", 112, 274, 25, 20, "mm", taRightJustify},
    {&TForm1::Label14, "Label14", 104, 299, 33, 20, "mm", taRightJustify},
    {&TForm1::Label15, "Label15", 104, 324, 33, 20, "mm", taRightJustify},
    {&TForm1::Label16, "Label16", 112, 344, 33, 20, " ", taRightJustify},
    {&TForm1::Label17, "Label17", 104, 374, 33, 20, "%", taRightJustify},
};
const LabelRow NouveauCaption = {&TForm1::Label18, "Label18", 331, 120, 57, 18, "Nouveau", taCenter};
const LabelRow TotalUnit = {&TForm1::Label12, "Label12", 104, 349, 33, 20, "mm", taRightJustify};
const LabelRow CommandCaptions[] = {
    {&TForm1::Label26, "Label26", 555, 120, 55, 18, "Quitter", taCenter},
    {&TForm1::Label25, "Label25", 498, 120, 55, 18, "A propos", taCenter},
    {&TForm1::Label27, "Label27", 443, 120, 55, 18, "Imprimer", taCenter},
};
const LabelRow CalculerCaption = {&TForm1::Label28, "Label28", 383, 120, 63, 18, "Calculer", taCenter};

// The picture buttons' captions and keys. F1 stays free: there is no help.
struct CommandKeys {
    TImage *TForm1::*picture;
    TLabel *TForm1::*caption;
    QList<QKeySequence> keys;
};
const CommandKeys Commands[] = {
    {&TForm1::Image3, &TForm1::Label18, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
    {&TForm1::Image9, &TForm1::Label28, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::Key_F9)}},
    {&TForm1::Image11, &TForm1::Label27, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
    {&TForm1::Image7, &TForm1::Label25, {QKeySequence(Qt::CTRL | Qt::Key_I)}},
    {&TForm1::Image8, &TForm1::Label26, {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
};

const QKeySequence SaveSheetPdfKey(Qt::CTRL | Qt::Key_S);

void digitFilter(char16_t &key)
{
    if (key != 8 && (key < u'0' || key > u'9'))
        key = 0;
}

} // namespace

TChartSettings MainChartSettings()
{
    TChartSettings s = DefaultChartSettings();
    s.MarginLeft = s.MarginRight = s.MarginTop = s.MarginBottom = ChartMargin;

    s.Title.Text = QStringList{QStringLiteral(" ")};
    s.Title.FontColor = clMaroon;
    s.Title.Gap = ChartTitleGap;

    s.Legend.ColorWidth = ChartLegendColorWidth;
    s.Legend.ShadowColor = ChartLegendShadowColor;
    s.Legend.VertMargin = ChartLegendVertMargin;

    s.Pie.RotationAngle = design::PieRotationAngle;
    s.Pie.ExplodeBiggest = design::PieExplodeBiggest;
    s.Pie.PenVisible = false;
    s.Pie.PenColor = ChartPiePenColor;
    return s;
}

TForm1::TForm1()
{
    SetCaption(QStringLiteral("QUOBelin Version 2.0 ") + QStringLiteral(QUOBELIN_MAKER_NOTICE));
    SetClientSize(design::MainWidth, design::MainHeight);
    SetColor(clWhite);
    setFont(PixelFont(QString::fromLatin1(design::WindowFontFamily), design::WindowFontHeight));
    Position = poScreenCenter;

    Series1 = new TPieSeries(this);
    Series1->setObjectName(QString::fromLatin1(design::MainSeriesName));
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->OnPopup = Bind(this, &TForm1::PopupMenu1Popup);
    PopupMenu = PopupMenu1;

    // Creation order is painting order; the windowed elements come last, so
    // they lie over every painted one.
    createPaintedElements();
    createWindowedElements();
    ShowDrawnLabels();
    OnCreate = Bind(this, &TForm1::FormCreate);
    OnActivate = Bind(this, &TForm1::Image1Click);
}

QList<TLabel *> TForm1::DrawnLabels() const
{
    QList<TLabel *> labels;
    for (QObject *child : children())
        if (auto *label = qobject_cast<TLabel *>(child); label && label != Label3D4)
            labels << label;
    return labels;
}

QString TForm1::DrawnCaptionPicture(const TLabel &label)
{
    return label.objectName().isEmpty() ? QString() : QStringLiteral(":/ui/") + label.objectName();
}

void TForm1::ShowDrawnLabels()
{
    // The build drew them (draw_captions): at 100 % and 200 % each shows the
    // picture drawn of it, found by its name, and no font of theirs is
    // loaded at start-up. A label without a name, or without a picture,
    // draws its caption.
    for (TLabel *label : DrawnLabels())
        label->SetCaptionPicture(DrawnCaptionPicture(*label));
}

void TForm1::createPaintedElements()
{
    const auto label = [this](const LabelRow &row) {
        TLabel *l = new TLabel(this);
        l->setObjectName(QString::fromLatin1(row.name));
        l->SetBounds(row.left, row.top, row.width, row.height);
        l->SetCaption(QString::fromUtf8(row.caption));
        l->SetFont(PixelFont(Arial, SmallText));
        l->SetFontColor(clWhite);
        l->SetAlignment(row.alignment);
        l->SetLayout(tlCenter);
        this->*row.member = l;
    };
    const auto picture = [this](const char *path, int left, int top, int width, int height) {
        TImage *image = new TImage(this);
        image->SetBounds(left, top, width, height);
        image->SetPicture(QString::fromLatin1(path));
        return image;
    };
    // A picture button: its key colour see-through, the hand pointer, and
    // its command on a click.
    const auto button = [&](const char *path, int left, int top, void (TForm1::*command)(QObject *)) {
        TImage *image = picture(path, left, top, design::ButtonWidth, design::ButtonHeight);
        image->SetTransparent(true);
        image->SetCursor(crHandPoint);
        image->OnClick = Bind(this, command);
        return image;
    };

    Image5 = picture(Pictures::Background, 0, 0, design::MainWidth, design::MainHeight);

    Label3D4 = new TLabel3D(this);
    title::SetUp(*Label3D4);
    // The build drew it (draw_title): no Bookman face is loaded at 100 % or
    // 200 %.
    Label3D4->SetCaptionPicture(QString::fromLatin1(title::Picture));

    Label21 = new TLabel(this);
    Label21->setObjectName(QStringLiteral("Label21"));
    Label21->SetBounds(30, 92, 283, 33);
    Label21->SetCaption(QStringLiteral("Calcul de la masse grasse"));
    Label21->SetFont(PixelFont(Arial, 24));
    Label21->SetFontColor(Ivory);

    for (const LabelRow &row : Captions)
        label(row);

    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetBounds(60, 412, 513, 25);
    Label1->SetCaption(QStringLiteral("Logiciel développé par le Docteur Vardosse"));
    Label1->SetFont(PixelFont(Arial, 16, fsBold));
    Label1->SetFontColor(Ivory);
    Label1->SetAlignment(taCenter);

    AsUrlLabel2 = new TAsUrlLabel(this);
    AsUrlLabel2->setObjectName(QStringLiteral("AsUrlLabel2"));
    AsUrlLabel2->SetBounds(201, 432, 231, 22);
    AsUrlLabel2->SetCaption(QStringLiteral(QUOBELIN_AUTHOR_EMAIL));
    AsUrlLabel2->SetUrl(QStringLiteral("mailto:") + QStringLiteral(QUOBELIN_AUTHOR_EMAIL));
    AsUrlLabel2->SetFont(PixelFont(Arial, 19));
    AsUrlLabel2->SetFontColor(Ivory);
    AsUrlLabel2->SetAlignment(taLeftJustify);
    AsUrlLabel2->SetLayout(tlCenter);
    AsUrlLabel2->HoverFont = PixelFont(Arial, 19, fsUnderline);
    AsUrlLabel2->HoverFontColor = design::LinkHoverColor;
    AsUrlLabel2->HoverAlignment = taLeftJustify;
    AsUrlLabel2->HoverLayout = tlCenter;

    for (const LabelRow &row : Units)
        label(row);
    Image3 = button(Pictures::Nouveau, 335, 96, &TForm1::Image3Click);
    label(NouveauCaption);
    label(TotalUnit);
    Image11 = button(Pictures::Imprimer, 446, 96, &TForm1::Image11Click);
    Image7 = button(Pictures::APropos, 502, 96, &TForm1::Image7Click);
    Image8 = button(Pictures::Quitter, 557, 96, &TForm1::PopupMenu1Popup);
    for (const LabelRow &row : CommandCaptions)
        label(row);
    Image9 = button(Pictures::Calculer, 391, 96, &TForm1::Image9Click);
    Image9->OnMouseDown = Bind(this, &TForm1::Image9MouseDown);
    label(CalculerCaption);

    Image6 = picture(Pictures::Logo, 546, 18, design::LogoSize, design::LogoSize);
    Image6->SetTransparent(true);

    // Each command is read by its caption and reached by its keys; the
    // window's help lists them all: said as the window first opens, and
    // where the user asks for it (the window's status line).
    QStringList keys;
    for (const CommandKeys &command : Commands) {
        (this->*command.caption)->SetFocusControl(this->*command.picture);
        (this->*command.picture)->SetShortCuts(command.keys);
        keys << (this->*command.picture)->ShortCutText() + QLatin1Char(' ') + (this->*command.caption)->Caption();
    }
    // The sheet in PDF has no picture of its own: its key is read with
    // the print command's.
    AddShortCut(SaveSheetPdfKey, Bind(this, &TForm1::SaveSheetPdf));
    Image11->setAccessibleDescription(Image11->accessibleDescription() + QStringLiteral(" ; en PDF : ")
                                      + SaveSheetPdfKey.toString(QKeySequence::NativeText));
    keys << SaveSheetPdfKey.toString(QKeySequence::NativeText) + QStringLiteral(" Enregistrer la fiche en PDF");
    SetWindowHelp(this, QStringLiteral("Raccourcis : ") + keys.join(QStringLiteral(", ")));
}

void TForm1::createWindowedElements()
{
    // Off the visible area, right of the client area: Button1 is first in
    // the tab order, so the first activation gives it the focus.
    // The helpers off the window take the focus on its way to the surname:
    // a reader names them for what they are.
    Button1 = new TButton(this);
    Button1->setAccessibleName(QStringLiteral("Bouton hors de la fenêtre, sans effet"));
    Button1->setGeometry(660, 128, 19, 25);
    Button1->setText(QStringLiteral("Button1"));

    Chart1 = new TChart(MainChartSettings(), this);
    Chart1->setGeometry(272, 142, 340, 260);
    Chart1->SetSeries(Series1);

    Edit9 = new TMaskEdit(this);
    Edit9->setGeometry(650, 432, 73, 20);
    Edit9->SetEditMask(QStringLiteral("!9,0;"));
    Edit9->SetMaxLength(3);
    Edit9->SetReadOnly(true);
    Edit9->SetBorderStyle(bsNone);
    Edit9->SetColor(clWhite);
    Edit9->SetCursorArrow();
    Edit9->SetDragMode(dmAutomatic);
    Edit9->SetText(QStringLiteral("2,0"));
    Edit9->setAccessibleName(QStringLiteral("Champ hors de la fenêtre"));

    Edit15 = new TEdit(this);
    Edit15->setGeometry(650, 408, 73, 19);
    Edit15->SetText(QStringLiteral("FlatEdit"));
    Edit15->SetColor(clWhite);
    Edit15->setAccessibleName(QStringLiteral("Masse non grasse, en pour cent, champ hors de la fenêtre"));

    // Each field is read by its caption, which is its label, and by the
    // unit written beside it.
    const auto field = [](auto *edit, int top, TLabel *caption, const QString &unit = QString()) {
        edit->setGeometry(FieldLeft, top, FieldWidth, FieldHeight);
        edit->setAccessibleName(unit.isEmpty() ? caption->Caption() : caption->Caption() + QStringLiteral(", ") + unit);
        caption->SetFocusControl(edit);
        return edit;
    };
    const QString millimetres = QStringLiteral("en millimètres");
    EditNOM = field(new TEdit(this), 150, Label2);
    EditNOM->SetColor(PaleYellow);
    EditNOM->SetCharCase(ecUpperCase);
    EditNOM->SetText(QStringLiteral("VELMONDE"));

    EditPRENOM = field(new TEdit(this), 175, Label3);
    EditPRENOM->SetColor(clWhite);
    EditPRENOM->SetText(QStringLiteral("Rizararu"));

    EditNAISSANCE = field(new TMaskEdit(this), 200, Label4);
    EditNAISSANCE->SetColor(clWhite);
    EditNAISSANCE->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    EditNAISSANCE->SetText(QStringLiteral("23/04/1982"));

    EditEXAMEN = field(new TMaskEdit(this), 225, Label5);
    EditEXAMEN->SetColor(clWhite);
    EditEXAMEN->SetEditMask(QStringLiteral("!99/99/0000;1;_"));

    ComboBox1 = field(new TComboBox(this), 250, Label6);
    ComboBox1->SetItems({QStringLiteral("Masculin"), QStringLiteral("Féminin")});
    ComboBox1->SetItemHeight(13);

    const auto skinfold = [&](int top, TLabel *caption, const char *text,
                              void (TForm1::*keyPress)(QObject *, char16_t &)) {
        TEdit *edit = field(new TEdit(this), top, caption, millimetres);
        edit->SetColor(clWhite);
        edit->SetMaxLength(2);
        edit->SetText(QString::fromLatin1(text));
        edit->OnKeyPress = Bind(this, keyPress);
        return edit;
    };
    Edit2 = skinfold(274, Label7, "6", &TForm1::Edit2KeyPress);
    Edit1 = skinfold(299, Label8, "10", &TForm1::Edit1KeyPress);
    Edit5 = skinfold(324, Label9, "8", &TForm1::Edit5KeyPress);

    // Written only by the program: the mouse starts a drag instead of
    // placing the caret.
    const auto result = [&](int top, TLabel *caption, const QString &unit) {
        TEdit *edit = field(new TEdit(this), top, caption, unit);
        edit->SetColor(PaleYellow);
        edit->SetMaxLength(6);
        edit->SetReadOnly(true);
        edit->SetCursorArrow();
        edit->SetDragMode(dmAutomatic);
        return edit;
    };
    Edit13 = result(349, Label10, millimetres);
    Edit12 = result(374, Label11, QStringLiteral("en pour cent"));

    QWidget *const tabOrder[] = {Button1, Chart1, Edit9, Edit15, EditNOM, EditPRENOM,
                                 EditNAISSANCE, EditEXAMEN, ComboBox1, Edit2, Edit1,
                                 Edit5, Edit13, Edit12};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TForm1::FormCreate(QObject *)
{
    Form1->SetBorderStyle(bsNone);
    const int corner = design::MainOutlineCorner;
    SetWindowRgn(this, CreateRoundRectRgn(0, 0, ClientWidth(), ClientHeight(), corner, corner), true);
    Chart1->SetTitleLine(0, EditNOM->Text() + QLatin1Char(' ') + EditPRENOM->Text());
    const QDate today = QDate::currentDate();
    EditEXAMEN->SetText(QString::fromStdString(
        DateToStr(today.year(), today.month(), today.day(), FrenchFormatSettings())));
    ComboBox1->SetItemIndex(1);
}

AssessmentInputs TForm1::inputs() const
{
    return {Edit2->Text(), Edit1->Text(), Edit5->Text(), ComboBox1->Text()};
}

// The computation; what it reads is kept once it has succeeded.
void TForm1::compute()
{
    resultsFor_.reset();
    runAssessment(*this);
    resultsFor_ = inputs();
}

void TForm1::Image1Click(QObject *)
{
    compute();
    // The keys of the commands, told once, as the window opens.
    AnnounceDescription(this);
}

void TForm1::Image9Click(QObject *)
{
    compute();
    // A reader hears what the computation wrote, read where it is shown.
    Announce(this, QStringLiteral("Total des plis : %1 mm. Masse grasse : %2 %. Graphique : %3.")
                       .arg(Edit13->Text(), Edit12->Text(), Chart1->accessibleDescription()));
}

void TForm1::Image9MouseDown(QObject *)
{
    // The click that may follow writes these results: the chart draws them
    // now, while the button is held, and the click shows that drawing.
    DraftFields fields(*this);
    DraftSeries series;
    try {
        assessment::compute(fields, series, FrenchFormatSettings());
    } catch (const std::exception &) {
        return; // the click itself reports it
    }
    Chart1->DrawAhead(series.points);
}

namespace {

// The print question is on the screen this long after the click: the sheet
// is drawn then, while the user reads it.
constexpr int DrawWhileAskedMs = 100;

// The report kit's failures are facts; the error display gets them in words.
template <class Work>
auto inWords(Work work)
{
    try {
        return work();
    } catch (const EPrinter &error) {
        throw EPrintFailure(error);
    }
}

} // namespace

void TForm1::Image11Click(QObject *)
{
    // While the question is up the printing library loads, and once the
    // box is on the screen the sheet is drawn, when its results are those
    // of the fields (computing them then would show them before the
    // answer). The drawing serves if the sheet's texts are still the same
    // after "Oui".
    TSpooler::Prepare();
    QByteArray drawn;
    SheetTexts drawnFor;
    QTimer early;
    early.setSingleShot(true);
    connect(&early, &QTimer::timeout, this, [&] {
        if (resultsFor_ != inputs())
            return;
        // The sheet changes only once the answer is "Oui".
        SheetTexts shown = sheetTexts();
        for (auto &[label, text] : shown)
            text = label->Caption();
        fillSheet();
        drawnFor = sheetTexts();
        // A sheet that cannot be drawn now is drawn again after the answer,
        // which tells why.
        try {
            drawn = QuickReportImage->RenderPdf(TSpooler::Resolution);
        } catch (...) {
            drawn.clear();
        }
        for (const auto &[label, text] : shown)
            label->SetCaption(text);
    });
    early.start(DrawWhileAskedMs);
    if (MessageDlg(QStringLiteral("Imprimer le contenu de la fiche en cours ?         "), mtConfirmation)
        != mrYes)
        return;
    early.stop();
    fillSheet();
    if (sheetTexts() != drawnFor)
        drawn.clear();
    // The sheet goes on a thread of its own; the window's input is held
    // until the spooler has it, and what the printer does after is told
    // when it happens.
    connect(QuickReportImage, &TQuickRep::HandedOver, this, &TForm1::printHandedOver, Qt::UniqueConnection);
    connect(QuickReportImage, &TQuickRep::PrintFailed, this, &TForm1::printFailed, Qt::UniqueConnection);
    connect(QuickReportImage, &TQuickRep::JobReported, this, &TForm1::printReported, Qt::UniqueConnection);
    inWords([&] { return QuickReportImage->Print(drawn); });
}

void TForm1::printHandedOver(const THandOver &handed)
{
    if (handed.NoPrinter)
        Application->WhenInputFree([this] { offerPdf(); }, true);
}

void TForm1::printFailed(const EPrinter &error)
{
    const QString text = PrintMessages::Failure(error);
    Application->WhenInputFree([text] { Application->ShowException(text); }, true);
}

// Told once the input held meanwhile has been delivered, in a box over the
// window; a sheet that printed says nothing.
void TForm1::printReported(const TJobReport &report)
{
    const PrintMessages::TTold told = PrintMessages::Report(report);
    if (told.Text.isEmpty())
        return;
    Application->WhenInputFree([told] {
        if (told.Failure)
            Application->ShowException(told.Text);
        else
            MessageDlg(told.Text, mtInformation);
    });
}

void TForm1::SaveSheetPdf(QObject *)
{
    fillSheet();
    savePdf();
}

TForm1::SheetTexts TForm1::sheetTexts() const
{
    const TQuickReportImage &sheet = *QuickReportImage;
    return {{sheet.QRLabel2, EditNOM->Text()},       {sheet.QRLabel3, EditPRENOM->Text()},
            {sheet.QRLabel4, EditNAISSANCE->Text()}, {sheet.QRLabel5, EditEXAMEN->Text()},
            {sheet.QRLabel6, ComboBox1->Text()},     {sheet.QRLabel7, Edit2->Text()},
            {sheet.QRLabel8, Edit1->Text()},         {sheet.QRLabel10, Edit5->Text()},
            {sheet.QRLabel12, Edit13->Text()},       {sheet.QRLabel18, Edit12->Text()}};
}

// The ten texts onto the sheet. The sheet never shows results beside
// skinfolds they do not belong to: a computation that fails ends the
// command before anything is copied.
void TForm1::fillSheet()
{
    if (resultsFor_ != inputs())
        compute();
    for (const auto &[label, text] : sheetTexts())
        label->SetCaption(text);
}

// With no printer, the same page can go to a PDF file.
void TForm1::offerPdf()
{
    if (MessageDlg(QStringLiteral("Aucune imprimante n'est installée. Enregistrer la fiche en PDF ?"),
                   mtConfirmation)
        == mrYes)
        savePdf();
}

// The sheet as it stands into a PDF file, proposed in the documents folder
// under the person's surname and the day of the examination. After an error
// the dialog opens again with the name chosen, until the sheet is saved or
// the user cancels.
void TForm1::savePdf()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    TSaveDialog dialog(QStringLiteral("Enregistrer la fiche en PDF"), folder,
                       SheetFileName(EditNOM->Text(), EditEXAMEN->Text()), QStringLiteral("Documents PDF (*.pdf)"),
                       QStringLiteral("pdf"));
    dialog.ReplaceQuestion = &PrintMessages::ReplaceQuestion;
    for (;;) {
        const QString path = dialog.Execute();
        if (path.isEmpty())
            return;
        try {
            const TWholeFile saved = inWords([&path] { return QuickReportImage->SavePdf(path); });
            const QString notice = PrintMessages::SavedNotice(saved);
            if (!notice.isEmpty())
                MessageDlg(notice, mtInformation);
            return;
        } catch (...) {
            Application->HandleException(std::current_exception());
        }
    }
}

void TForm1::Image3Click(QObject *)
{
    EditNOM->SetText(QString());
    EditPRENOM->SetText(QString());
    EditNAISSANCE->SetText(QStringLiteral("00/00/0000"));
    Edit2->SetText(QStringLiteral("00"));
    Edit1->SetText(QStringLiteral("00"));
    Edit5->SetText(QStringLiteral("00"));
    Edit9->SetText(QString());
    Edit12->SetText(QString());
    ComboBox1->SetItemIndex(0);
    Edit13->SetText(QStringLiteral("00"));
    Series1->Clear();
    SetActiveControl(EditNOM);
    // The blank results belong to what "Nouveau" wrote: printed as they are
    // until a skinfold or the sex changes.
    resultsFor_ = inputs();
}

void TForm1::Image7Click(QObject *)
{
    ProposForm->ShowModal();
}

void TForm1::Edit2KeyPress(QObject *, char16_t &Key)
{
    digitFilter(Key);
}

void TForm1::Edit1KeyPress(QObject *, char16_t &Key)
{
    digitFilter(Key);
}

void TForm1::Edit5KeyPress(QObject *, char16_t &Key)
{
    digitFilter(Key);
}

void TForm1::PopupMenu1Popup(QObject *)
{
    if (MessageDlg(QStringLiteral("Voulez-vous vraiment quitter le programme ?           "),
                   mtConfirmation) == mrYes)
        Application->Terminate();
}
