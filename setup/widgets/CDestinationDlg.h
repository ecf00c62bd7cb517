#pragma once

#include "widgets/TemplateDialog.h"

class QLineEdit;
class SetupDialogs;
namespace platform {
class MessageBoxes;
}

// "Installing P ( Select the directory. ) ": the base folder the installation folder is
// made in, shown joined with the product name; Browse opens the folder picker.
class CDestinationDlg : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 129;
    static constexpr int kIdIntro = 1005;
    static constexpr int kIdNextHint = 1006;
    static constexpr int kIdBrowseHint = 1007;
    static constexpr int kIdCancelHint = 1008;
    static constexpr int kIdPath = 1002;
    static constexpr int kIdBrowse = 1003;

    CDestinationDlg(platform::MessageBoxes& boxes, SetupDialogs& dialogs,
                    const QString& productName, const QString& base, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnBrowse();
    void reject() override;

    // The chosen base folder.
    const QString& Base() const { return m_base; }

private:
    platform::MessageBoxes& m_boxes;
    SetupDialogs& m_dialogs;
    QString m_productName;
    QString m_base;
    QLineEdit* m_path;
};

// The exit question of the wizard's screens; true when the user wants to leave.
bool AskExitInstallation(platform::MessageBoxes& boxes, const QString& productName);
