// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for the start-up, idle and click figures: a bare Qt program
// that shows one frameless 633 x 472 window and nothing else. With "--text"
// the window also shows one line of text, which makes Qt start fontconfig
// and load a font: the floor of any window that shows words. With
// "--button" it shows a flat push button and a line of text that each
// click changes: the floor of a click that writes a result.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare baseline"));
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(633, 472);
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "--text") == 0)
        new QLabel(QStringLiteral("Calcul de la masse grasse"), &window);
    if (std::strcmp(mode, "--button") == 0) {
        auto *button = new QPushButton(QStringLiteral("Calculer"), &window);
        button->setFlat(true);
        button->setGeometry(391, 96, 48, 25);
        auto *label = new QLabel(QStringLiteral("Masse grasse : 24,3 %"), &window);
        label->setGeometry(152, 374, 200, 21);
        QObject::connect(button, &QPushButton::clicked, label, [label] {
            label->setText(label->text().endsWith(QLatin1String("24,3 %")) ? QStringLiteral("Masse grasse : 17,4 %")
                                                                           : QStringLiteral("Masse grasse : 24,3 %"));
        });
    }
    window.show();
    return app.exec();
}
