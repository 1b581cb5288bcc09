// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for the start-up and idle figures: a bare Qt program that
// shows one frameless 633 x 472 window and nothing else. With "--text" the
// window also shows one line of text, which makes Qt start fontconfig and
// load a font: the floor of any window that shows words.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare baseline"));
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(633, 472);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        new QLabel(QStringLiteral("Calcul de la masse grasse"), &window);
    window.show();
    return app.exec();
}
