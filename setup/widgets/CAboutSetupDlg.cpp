/*
 * Lays out the About box in dialog units: the program icon, the wizard's name and version, and an
 * OK button. OnInitDialog has nothing to fill.
 */
#include "setup/widgets/CAboutSetupDlg.h"

#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QLabel>

CAboutSetupDlg::CAboutSetupDlg(QWidget* parent) : TemplateDialog(parent) {
    setWindowTitle(QStringLiteral("About Brisk Installation Wizard"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dlu::SetClientSize(this, 200, 55);
    auto* icon = dlu::Place(new QLabel(this), 11, 17, 20, 20);
    // The icon is the application's window icon, drawn at 32 by 32.
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    dlu::Place(new QLabel(QStringLiteral("Brisk Installation Wizard"), this), 40, 10, 110, 8);
    dlu::Place(new QLabel(QStringLiteral(" Version 8.0"), this), 40, 25, 110, 8);
    dlu::AddOkButton(this, QStringLiteral("OK"), 143, 7, 50, 14);
}
