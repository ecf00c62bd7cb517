#pragma once

#include <QDialog>

// A dialog whose controls are filled when it is run rather than when it is built: exec()
// runs OnInitDialog first. Tests call OnInitDialog to fill a dialog without running it.
class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    virtual void OnInitDialog() = 0;
    int exec() override;
};
