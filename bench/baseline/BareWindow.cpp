// The start-up benchmark's baseline: a bare Qt Widgets program that shows an empty window
// of the given size and ends as soon as the window has been drawn once.
#include "widgets/EndOnFirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    const QStringList args = QApplication::arguments();
    window.resize(args.value(1, "640").toInt(), args.value(2, "480").toInt());
    EndOnFirstPaint endOnFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
