#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window("Setup");
    window.setWindowTitle("Setup");
    window.show();
    return app.exec();
}
