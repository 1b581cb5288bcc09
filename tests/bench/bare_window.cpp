// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for the start-up and idle figures: a bare Qt program that
// shows one frameless 633 x 472 window and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare baseline"));
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(633, 472);
    window.show();
    return app.exec();
}
