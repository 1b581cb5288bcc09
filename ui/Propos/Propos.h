// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the product's name over its background picture and logo,
// the author's credit and speciality, a line cycling through the author's
// titles, and the author's e-mail and web links. A right click anywhere on
// it closes it.
#pragma once

#include "AsUrlLabel.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Label.h"
#include "Label3D.h"
#include "Menus.h"
#include "TextFader.h"

class TProposForm : public TForm {
    Q_OBJECT
public:
    TProposForm();

    // The elements, in painting order: each is painted over the ones above.
    TImage *Image1;
    TLabel *Label6;
    TLabel *Label5;
    TLabel *Label2;
    TTextFader *TextFader1;
    TLabel *Label1;
    TAsUrlLabel *AsUrlLabel2;
    TAsUrlLabel *AsUrlLabel3;
    TLabel *Label4;
    TImage *Image6;
    TLabel3D *Label3D4;
    TPopupMenu *PopupMenu1;

    void FormCreate(QObject *Sender);
    void PopupMenu1Popup(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
};

extern TProposForm *ProposForm;
