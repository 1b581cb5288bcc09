// SPDX-License-Identifier: GPL-3.0-or-later
// Run by the build: makes the main window off screen at the given scale (1
// or 2), with the window's own code, fonts and background, and stores each
// of its drawn labels (TForm1::DrawnLabels) decoded (StoredPicture.h): what
// the window paints in the label's box up to the label itself, in painting
// order. The window shows those pictures in place of drawing the captions
// at those scales, each label the one named after it. Writes
// <folder>/<name>.pixels (<name>@2x.pixels at scale 2) for each label's
// object name, and <folder>/captions.qrc (captions@2x.qrc), which lists
// them. Fails when a label's font is not installed, which would draw other
// labels, and when a label has no name or another's.
//   draw_captions <folder> 1|2
#include <QDir>
#include <QFile>
#include <QFontInfo>

#include <cstdio>
#include <cstring>

#include "Forms.h"
#include "Principal.h"
#include "StoredPicture.h"

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "draw_captions: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "1") != 0 && std::strcmp(argv[2], "2") != 0)) {
        std::fprintf(stderr, "usage: draw_captions <folder> 1|2\n");
        return 2;
    }
    const int scale = argv[2][0] - '0';
    const QString suffix = scale == 2 ? QStringLiteral("@2x") : QString();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", argv[2]);
    TApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;

    Application->CreateForm(Form1);
    const QList<TLabel *> labels = Form1->DrawnLabels();
    QStringList names;
    for (const TLabel *label : labels) {
        if (label->objectName().isEmpty() || names.contains(label->objectName())) {
            std::fprintf(stderr, "draw_captions: the label \"%s\" has no name of its own (\"%s\")\n",
                         qPrintable(label->Caption()), qPrintable(label->objectName()));
            return 1;
        }
        names << label->objectName();
        // Each label names the served family; Qt names the foundry after a
        // family that two foundries' files share.
        const QString wanted = label->font().family();
        const QString found = QFontInfo(label->font()).family();
        if (found != wanted && !found.startsWith(wanted + QLatin1String(" ["))) {
            std::fprintf(stderr, "draw_captions: the font %s is not installed (found %s)\n", qPrintable(wanted),
                         qPrintable(found));
            return 1;
        }
    }

    const QObjectList elements = Form1->children();
    QByteArray qrc("<RCC><qresource prefix=\"/ui\">\n");
    for (int i = 0; i < labels.size(); ++i) {
        // What is painted after the label is left out: it paints over the
        // label's picture in the window as it does over its caption.
        QList<QWidget *> later;
        for (qsizetype e = elements.indexOf(labels[i]) + 1; e < elements.size(); ++e)
            if (auto *widget = qobject_cast<QWidget *>(elements[e]); widget && !widget->isHidden()) {
                widget->hide();
                later << widget;
            }
        const QImage drawn = Form1->grab(labels[i]->geometry()).toImage();
        for (QWidget *widget : later)
            widget->show();
        if (drawn.size() != labels[i]->size() * scale || drawn.devicePixelRatio() != scale) {
            std::fprintf(stderr, "draw_captions: %s was drawn at %dx%d, ratio %g\n",
                         qPrintable(labels[i]->Caption()), drawn.width(), drawn.height(), drawn.devicePixelRatio());
            return 1;
        }
        const QString name = TForm1::DrawnCaptionPicture(*labels[i]).mid(QStringLiteral(":/ui/").size()) + suffix;
        if (!write(folder.filePath(StoredPicture::PathFor(name)), StoredPicture::Store(drawn)))
            return 1;
        qrc += "<file>" + StoredPicture::PathFor(name).toUtf8() + "</file>\n";
    }
    qrc += "</qresource></RCC>\n";
    return write(folder.filePath(QStringLiteral("captions") + suffix + QStringLiteral(".qrc")), qrc) ? 0 : 1;
}
