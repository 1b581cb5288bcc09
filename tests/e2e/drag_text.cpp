// SPDX-License-Identifier: GPL-3.0-or-later
// A drag source for the end-to-end tests, standing for another program: a
// small window named "drag_text" at the screen's top-left corner; a press on
// it starts dragging the text given as argument. Once the drop is over (the
// target has taken the text or refused it), it prints "dropped" or
// "refused" and ends.
//   drag_text <text>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget {
public:
    explicit Source(const QString &text) : text_(text)
    {
        setWindowTitle(QStringLiteral("drag_text"));
        setGeometry(0, 0, 80, 40);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setText(text_);
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction);
        std::printf("%s\n", done == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
        QCoreApplication::quit();
    }

private:
    QString text_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Source source(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    source.show();
    return application.exec();
}
