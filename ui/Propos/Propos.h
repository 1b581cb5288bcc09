// SPDX-License-Identifier: GPL-3.0-or-later
// The About box.
#pragma once

#include "Forms.h"
#include "Menus.h"

class TProposForm : public TForm {
    Q_OBJECT
public:
    TProposForm();

    TPopupMenu *PopupMenu1;

    void FormCreate(QObject *Sender);
    void PopupMenu1Popup(QObject *Sender);
};

extern TProposForm *ProposForm;
