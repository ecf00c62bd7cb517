// The start-up benchmark's baselines: a bare Qt Widgets program that shows an empty window
// of the given size and ends as soon as the window has been drawn once. Given a count, the
// window also holds that many labelled buttons in the dialog font: what any window that
// shows text pays for its fonts, with none of Orvan-Rivuze's own work.
#include "widgets/DialogUnits.h"
#include "widgets/EndOnFirstPaint.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    const QStringList args = QApplication::arguments();
    window.resize(args.value(1, "640").toInt(), args.value(2, "480").toInt());
    const int buttons = args.value(3, "0").toInt();
    if (buttons > 0)
        QApplication::setFont(dlu::DialogFont());
    for (int i = 0; i < buttons; ++i)
        (new QPushButton(QStringLiteral("Button %1").arg(i + 1), &window))
            ->setGeometry(10 + i % 10 * 95, 10 + i / 10 * 30, 90, 24);
    EndOnFirstPaint endOnFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
