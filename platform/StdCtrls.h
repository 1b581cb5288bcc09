// SPDX-License-Identifier: GPL-3.0-or-later
// Standard controls: edit field, pick-only list, push button.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "Classes.h"
#include "Graphics.h"

enum TEditCharCase { ecNormal, ecUpperCase };
enum TDragMode { dmManual, dmAutomatic };

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString &text) { setText(text); }
    void SetMaxLength(int length) { setMaxLength(length > 0 ? length : 32767); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    void SetColor(TColor color);
    void SetCharCase(TEditCharCase charCase) { charCase_ = charCase; }

    // Raised for each typed character before the field sees it.
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TEditCharCase charCase_ = ecNormal;
};

// A drop-down list the user picks from; nothing can be typed.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);

    void SetItems(const QStringList &items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    // The selected item's text; empty while none is selected.
    QString Text() const { return currentIndex() < 0 ? QString() : currentText(); }
};

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget *parent = nullptr) : QPushButton(parent) {}
};
