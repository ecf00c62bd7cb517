/*
 * Runs OnInitDialog before the modal loop, so controls are filled at every run.
 */
#include "widgets/TemplateDialog.h"

int TemplateDialog::exec() {
    OnInitDialog();
    return QDialog::exec();
}
