#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window("Uninstall");
    window.setWindowTitle("Uninstall");
    window.show();
    return app.exec();
}
