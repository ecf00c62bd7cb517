/*
 * Builds the InspectPorts used outside tests, whose three callbacks ask the user through Qt's
 * standard modal dialogs.
 */
#include "imager/inspect/widgets/InspectPorts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>

InspectPorts QtInspectPorts() {
    InspectPorts ports;
    ports.askLength = [](QWidget* parent, double pixels) -> std::optional<double> {
        bool ok = false;
        // The default is 10 mm and the range is 0.001 to 100000 with two decimals. The pixel count
        // shows with one decimal, such as 123.4. Cancel gives nullopt.
        const double millimetres = QInputDialog::getDouble(
            parent, QStringLiteral("Calibrate"),
            QStringLiteral("The line is %1 pixels long. Its length in millimetres:")
                .arg(pixels, 0, 'f', 1),
            10.0, 0.001, 100000.0, 2, &ok);
        return ok ? std::optional<double>(millimetres) : std::nullopt;
    };
    ports.chooseFolder = [](QWidget* parent) -> std::optional<QString> {
        const QString folder =
            QFileDialog::getExistingDirectory(parent, QStringLiteral("Save a copy to"));
        // A cancelled dialog returns an empty string, which becomes nullopt.
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    };
    ports.choosePrinter = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return ports;
}
