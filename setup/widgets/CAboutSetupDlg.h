#pragma once

#include "widgets/TemplateDialog.h"

// "About Brisk Installation Wizard": the wizard's name and version, and OK.
class CAboutSetupDlg : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 100;

    explicit CAboutSetupDlg(QWidget* parent = nullptr);

    void OnInitDialog() override {}
};
