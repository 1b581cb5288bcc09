// SPDX-License-Identifier: GPL-3.0-or-later
#include "Propos.h"

TProposForm *ProposForm = nullptr;

TProposForm::TProposForm()
{
    SetCaption(QStringLiteral(" A propos"));
    SetClientSize(402, 236);
    SetBorderStyle(bsNone);
    Position = poScreenCenter;
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->OnPopup = Bind(this, &TProposForm::PopupMenu1Popup);
    PopupMenu = PopupMenu1;
    OnCreate = Bind(this, &TProposForm::FormCreate);
}

void TProposForm::FormCreate(QObject *)
{
}

void TProposForm::PopupMenu1Popup(QObject *)
{
    Close();
}
