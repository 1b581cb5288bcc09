// SPDX-License-Identifier: GPL-3.0-or-later
#include "Propos.h"

#include "Accessibility.h"
#include "BuildSettings.h"
#include "Design.h"
#include "Pictures.h"
#include "Regions.h"

TProposForm *ProposForm = nullptr;

namespace {

constexpr TColor ShadowColor = 3355443; // dark grey, 51 51 51

const QString Arial = QStringLiteral("Arial");
constexpr int CaptionText = 16; // the labels' and links' character height in pixels
constexpr int CreditText = 21;  // the author's name

// The fading line: one line every 1.25 s, in the box's own small font.
constexpr int FaderLeft = 8, FaderTop = 152, FaderWidth = 377, FaderHeight = 25;
constexpr int FaderLineDelay = 1250; // milliseconds
constexpr int SmallText = 11;

constexpr int LogoLeft = 166, LogoTop = 14;

// The author's titles and diplomas, in the order the fading line shows them.
const char *const Titles[] = {
    "Docteur en médecine, lauréat de la Faculté",
    "Capacité de médecine et biologie du sport",
    "Diplôme universitaire de traumatologie du sport",
    "Diplôme interuniversitaire de nutrition du sportif",
    "Attestation d'études en anthropométrie & morphologie",
    "Diplôme universitaire d'évaluation de la condition physique",
    "Médecin fédéral, suivi des sportifs de haut niveau",
    "Ancien attaché des hôpitaux, service de médecine du sport",
    "Membre d'une société savante de médecine du sport",
};

// A white caption of the box, in Arial.
struct CaptionRow {
    TLabel *TProposForm::*member;
    int left, top, width, height;
    const char *text;
    int pixels, styles;
    TAlignment alignment;
};

// The credit, centred over the fading line.
const CaptionRow Credits[] = {
    {&TProposForm::Label6, 55, 88, 289, 22, "Logiciel développé par le", CaptionText, fsBold, taCenter},
    {&TProposForm::Label5, 55, 108, 289, 22, "Docteur Vardosse", CreditText, fsRegular, taCenter},
    {&TProposForm::Label2, 55, 132, 289, 22, "Médecin du sport", CaptionText, fsRegular, taCenter},
};
// The links' captions, sized to their text.
const CaptionRow MailCaption = {&TProposForm::Label1, 72, 176, 56, 19, "E mail :", CaptionText, fsBold,
                                taLeftJustify};
const CaptionRow WebCaption = {&TProposForm::Label4, 58, 198, 77, 19, "Site Web :", CaptionText, fsBold,
                               taLeftJustify};

// A link shows its address, and the same address underlined in pale yellow
// while the mouse is over it.
struct LinkRow {
    TAsUrlLabel *TProposForm::*member;
    int left, top, width, height;
    TTextLayout layout;
};
const LinkRow MailLink = {&TProposForm::AsUrlLabel2, 133, 176, 200, 18, tlCenter};
const LinkRow WebLink = {&TProposForm::AsUrlLabel3, 141, 198, 206, 18, tlTop};

// The product's name in relief over the logo. The box is one row taller
// than designed (77): with FreeType 2.13 and Qt 6.8 the faint lowest row of
// the Q's tail and its shadow falls on row 77, one below where FreeType 2.12
// and Qt 6.4 put it; the label draws nothing but its text, so the row more
// changes nothing where the ink ends higher.
struct TitleRow {
    int left, top, width, height;
    int pixels;
    int shadowSize;
};
constexpr TitleRow Title = {46, 8, 309, 78, 64, 3};

} // namespace

TProposForm::TProposForm()
{
    SetCaption(QStringLiteral(" A propos"));
    SetClientSize(design::AboutWidth, design::AboutHeight);
    SetBorderStyle(bsNone);
    Position = poScreenCenter;
    setFont(PixelFont(QString::fromLatin1(design::WindowFontFamily), design::WindowFontHeight));

    const auto caption = [](auto *label, const CaptionRow &row) {
        label->SetBounds(row.left, row.top, row.width, row.height);
        label->SetCaption(QString::fromUtf8(row.text));
        label->SetFont(PixelFont(Arial, row.pixels, row.styles));
        label->SetFontColor(clWhite);
        label->SetAlignment(row.alignment);
        return label;
    };
    const auto label = [&](const CaptionRow &row) { this->*row.member = caption(new TLabel(this), row); };
    const auto link = [this](const LinkRow &row, const QString &address, const QString &url) {
        auto *l = new TAsUrlLabel(this);
        l->SetBounds(row.left, row.top, row.width, row.height);
        l->SetCaption(address);
        l->SetUrl(url);
        l->SetFont(PixelFont(Arial, CaptionText));
        l->SetFontColor(clWhite);
        l->SetAlignment(taLeftJustify);
        l->SetLayout(row.layout);
        l->HoverCaption = address;
        l->HoverFont = PixelFont(Arial, CaptionText, fsUnderline);
        l->HoverFontColor = design::LinkHoverColor;
        l->HoverAlignment = taLeftJustify;
        l->HoverLayout = row.layout;
        this->*row.member = l;
    };

    // Created in painting order.
    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, design::AboutWidth, design::AboutHeight);
    Image1->SetPicture(QString::fromLatin1(Pictures::Propos));

    for (const CaptionRow &row : Credits)
        label(row);

    TextFader1 = new TTextFader(this);
    TextFader1->setGeometry(FaderLeft, FaderTop, FaderWidth, FaderHeight);
    for (const char *title : Titles)
        TextFader1->Lines << QString::fromUtf8(title);
    TextFader1->LineDelay = FaderLineDelay;
    TextFader1->SetTransparent(true);
    TextFader1->setFont(PixelFont("MS Sans Serif", SmallText));
    TextFader1->SetFontColor(clWhite);

    label(MailCaption);
    Label1->SetAutoSize(true);

    const QString email = QStringLiteral(QUOBELIN_AUTHOR_EMAIL);
    const QString web = QStringLiteral(QUOBELIN_AUTHOR_WEB);
    link(MailLink, email, QStringLiteral("mailto:") + email);
    link(WebLink, web, web);

    // Tab moves between the two links, and Return opens the one that holds
    // the focus. The box itself holds it at each opening (and after a
    // click): a focused link looks no different, and Return or Space would
    // follow one the user cannot see is chosen.
    setFocusPolicy(Qt::ClickFocus);
    AsUrlLabel2->setFocusPolicy(Qt::TabFocus);
    AsUrlLabel3->setFocusPolicy(Qt::TabFocus);
    setTabOrder(AsUrlLabel2, AsUrlLabel3);

    label(WebCaption);
    Label4->SetAutoSize(true);
    Label1->SetFocusControl(AsUrlLabel2);
    Label4->SetFocusControl(AsUrlLabel3);

    Image6 = new TImage(this);
    Image6->SetBounds(LogoLeft, LogoTop, design::LogoSize, design::LogoSize);
    Image6->SetPicture(QString::fromLatin1(Pictures::Logo));
    Image6->SetTransparent(true);

    Label3D4 = new TLabel3D(this);
    Label3D4->SetBounds(Title.left, Title.top, Title.width, Title.height);
    Label3D4->SetCaption(QStringLiteral("QUOBelin"));
    Label3D4->SetFont(PixelFont("Bookman Old Style", Title.pixels, fsBold));
    Label3D4->SetFontColor(clWhite);
    Label3D4->SetAlignment(taLeftJustify);
    Label3D4->SetLayout(tlTop);
    Label3D4->SetWordWrap(true);
    Label3D4->SetBevel(bvShadow);
    Label3D4->SetShadowSize(Title.shadowSize);
    Label3D4->SetShadowColor(ShadowColor);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->OnPopup = Bind(this, &TProposForm::PopupMenu1Popup);
    // The box has no button: Escape closes it, as a right click and the
    // Menu key do, and a reader says how.
    AddShortCut(QKeySequence(Qt::Key_Escape), [this](QObject *) { Close(); });
    setAccessibleDescription(QStringLiteral("Pour fermer : Échap, clic droit ou touche Menu"));
    // The credit is one phrase on two lines.
    Label5->SetContinues(Label6);
    PopupMenu = PopupMenu1;
    OnCreate = Bind(this, &TProposForm::FormCreate);

    // The line cycles from start-up on, whether the box is shown or not.
    TextFader1->SetActive(true);
}

void TProposForm::FormCreate(QObject *)
{
    const QRegion rgn = CreateRoundRectRgn(design::AboutOutlineLeft, design::AboutOutlineTop, ClientWidth(),
                                           ClientHeight(), design::AboutOutlineCorner, design::AboutOutlineCorner);
    SetWindowRgn(this, rgn, true);
}

void TProposForm::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    AnnounceBoxLines(this);
}

void TProposForm::PopupMenu1Popup(QObject *)
{
    Close();
}
