/*
 * Runs each dialog's OnInitDialog before QDialog's modal loop starts.
 */
#include "imager/ui/widgets/TemplateDialog.h"

int TemplateDialog::exec() {
    OnInitDialog();
    return QDialog::exec();
}
