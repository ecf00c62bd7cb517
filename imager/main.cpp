#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window("Orvan - Rivuze");
    window.setWindowTitle("Orvan - Rivuze");
    window.show();
    return app.exec();
}
