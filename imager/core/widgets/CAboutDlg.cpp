/*
 * Builds the fixed about box, placed in dialog units: the application's window icon at 32 by 32
 * pixels, two text lines and an OK button.
 */
#include "imager/core/widgets/CAboutDlg.h"

#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Orvan - Rivuze");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    dlu::SetClientSize(this, 235, 55);

    auto* icon = dlu::Place(new QLabel(this), 11, 17, 20, 20);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    dlu::Place(new QLabel("Orvan - Rivuze .......  Version 4.0", this), 40, 10, 150, 8);
    dlu::Place(new QLabel("Released on : 25.09.2015", this), 40, 25, 150, 8);
    dlu::AddOkButton(this, "OK", 178, 7, 50, 14);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // Escape is accepted and dropped, so it never reaches QDialog, which would reject the dialog.
    // Every other key keeps the default handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
