// The start-up benchmark's baseline: a bare Qt Widgets program that shows an empty window
// of the given size and ends as soon as the window has been drawn once.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

namespace {

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QTimer::singleShot(0, [] { ::_exit(0); });
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmptyWindow window;
    const QStringList args = QApplication::arguments();
    window.resize(args.value(1, "640").toInt(), args.value(2, "480").toInt());
    window.show();
    return QApplication::exec();
}
