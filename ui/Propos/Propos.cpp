// SPDX-License-Identifier: GPL-3.0-or-later
#include "Propos.h"

#include "BuildSettings.h"
#include "Pictures.h"
#include "Regions.h"

TProposForm *ProposForm = nullptr;

namespace {

constexpr TColor kShadowColor = 3355443; // dark grey, 51 51 51
constexpr TColor kLinkHoverColor = 8454143; // pale yellow, 255 255 128

// The author's titles and diplomas, in the order the fading line shows them.
const char *const kTitles[] = {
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

template <class Label>
Label *caption(Label *label, int left, int top, int width, int height, const char *text,
                const QFont &font, TAlignment alignment)
{
    label->SetBounds(left, top, width, height);
    label->SetCaption(QString::fromUtf8(text));
    label->SetFont(font);
    label->SetFontColor(clWhite);
    label->SetAlignment(alignment);
    return label;
}

// A link shows its address, and the same address underlined in pale yellow
// while the mouse is over it.
void link(TAsUrlLabel *label, int left, int top, int width, int height, const QString &address,
          const QString &url, TTextLayout layout)
{
    label->SetBounds(left, top, width, height);
    label->SetCaption(address);
    label->SetUrl(url);
    label->SetFont(PixelFont("Arial", 16));
    label->SetFontColor(clWhite);
    label->SetAlignment(taLeftJustify);
    label->SetLayout(layout);
    label->HoverCaption = address;
    label->HoverFont = PixelFont("Arial", 16, fsUnderline);
    label->HoverFontColor = kLinkHoverColor;
    label->HoverAlignment = taLeftJustify;
    label->HoverLayout = layout;
}

} // namespace

TProposForm::TProposForm()
{
    SetCaption(QStringLiteral(" A propos"));
    SetClientSize(402, 236);
    SetBorderStyle(bsNone);
    Position = poScreenCenter;
    setFont(PixelFont("MS Sans Serif", 11));

    // Created in painting order.
    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, 402, 236);
    Image1->SetPicture(QString::fromLatin1(Pictures::Propos));

    Label6 = caption(new TLabel(this), 55, 88, 289, 22, "Logiciel développé par le",
                     PixelFont("Arial", 16, fsBold), taCenter);
    Label5 = caption(new TLabel(this), 55, 108, 289, 22, "Docteur Vardosse", PixelFont("Arial", 21), taCenter);
    Label2 = caption(new TLabel(this), 55, 132, 289, 22, "Médecin du sport", PixelFont("Arial", 16), taCenter);

    TextFader1 = new TTextFader(this);
    TextFader1->setGeometry(8, 152, 377, 25);
    for (const char *title : kTitles)
        TextFader1->Lines << QString::fromUtf8(title);
    TextFader1->LineDelay = 1250;
    TextFader1->SetTransparent(true);
    TextFader1->setFont(PixelFont("MS Sans Serif", 11));
    TextFader1->SetFontColor(clWhite);

    Label1 = caption(new TLabel(this), 72, 176, 56, 19, "E mail :", PixelFont("Arial", 16, fsBold),
                     taLeftJustify);
    Label1->SetAutoSize(true);

    const QString email = QStringLiteral(QUOBELIN_AUTHOR_EMAIL);
    const QString web = QStringLiteral(QUOBELIN_AUTHOR_WEB);
    AsUrlLabel2 = new TAsUrlLabel(this);
    link(AsUrlLabel2, 133, 176, 200, 18, email, QStringLiteral("mailto:") + email, tlCenter);
    AsUrlLabel3 = new TAsUrlLabel(this);
    link(AsUrlLabel3, 141, 198, 206, 18, web, web, tlTop);

    Label4 = caption(new TLabel(this), 58, 198, 77, 19, "Site Web :", PixelFont("Arial", 16, fsBold),
                     taLeftJustify);
    Label4->SetAutoSize(true);
    Label1->SetFocusControl(AsUrlLabel2);
    Label4->SetFocusControl(AsUrlLabel3);

    Image6 = new TImage(this);
    Image6->SetBounds(166, 14, 70, 70);
    Image6->SetPicture(QString::fromLatin1(Pictures::Logo));
    Image6->SetTransparent(true);

    Label3D4 = caption(new TLabel3D(this), 46, 8, 309, 77, "QUOBelin",
                       PixelFont("Bookman Old Style", 64, fsBold), taLeftJustify);
    Label3D4->SetLayout(tlTop);
    Label3D4->SetWordWrap(true);
    Label3D4->SetBevel(bvShadow);
    Label3D4->SetShadowSize(3);
    Label3D4->SetShadowColor(kShadowColor);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->OnPopup = Bind(this, &TProposForm::PopupMenu1Popup);
    // The box has no button: a reader says how to close it.
    setAccessibleDescription(QStringLiteral("Pour fermer : clic droit ou touche Menu"));
    PopupMenu = PopupMenu1;
    OnCreate = Bind(this, &TProposForm::FormCreate);

    // The line cycles from start-up on, whether the box is shown or not.
    TextFader1->SetActive(true);
}

void TProposForm::FormCreate(QObject *)
{
    const QRegion rgn = CreateRoundRectRgn(3, 2, ClientWidth(), ClientHeight(), 85, 85);
    SetWindowRgn(this, rgn, true);
}

void TProposForm::PopupMenu1Popup(QObject *)
{
    Close();
}
