// SPDX-License-Identifier: GPL-3.0-or-later
// The link label: a label that changes its look while the mouse is over it
// and opens its address on a left click.
#pragma once

#include "Click.h"

#include <QUrl>

#include <functional>
#include <stdexcept>

#include "Label.h"

// Nothing on the desktop could open the address; the message names it.
class EUrlOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TAsUrlLabel : public TLabel {
    Q_OBJECT
public:
    explicit TAsUrlLabel(QWidget *parent = nullptr);

    QString Url() const { return url_; }
    void SetUrl(const QString &url) { url_ = url; }

    // The settings shown while the mouse is over the link. An empty
    // HoverCaption keeps the caption.
    QString HoverCaption;
    QFont HoverFont;
    TColor HoverFontColor = 8454143; // pale yellow
    TAlignment HoverAlignment = taLeftJustify;
    TTextLayout HoverLayout = tlTop;

    bool Hovered() const { return hovered_; }

    // Opens the address as a left click does, through the error display.
    void Click();

    // Url without its leading and trailing blanks and control characters.
    static QString TrimmedUrl(const QString &url);

    // How an address is handed to the desktop; replaceable for tests.
    // Defaults to OpenOnDesktop. When it reports failure, the click raises
    // EUrlOpenError for the error display.
    static std::function<bool(const QUrl &)> UrlOpener;

    // Hands the address to the desktop's opener (xdg-open, found on PATH)
    // and returns at once; when the opener cannot start or ends in failure
    // (no mail program or browser behind it, say), the error display names
    // the address then. Without xdg-open, Qt's own search for a browser
    // (QDesktopServices::openUrl); false when that found nothing.
    static bool OpenOnDesktop(const QUrl &url);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Return, Enter or Space on a link that holds the focus opens it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Open();

    struct Look {
        QString caption;
        QFont font;
        TColor fontColor;
        TAlignment alignment;
        TTextLayout layout;
    };
    QString url_;
    bool hovered_ = false;
    TLeftClick click_;
    Look normal_;
};
