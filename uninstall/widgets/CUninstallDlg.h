#pragma once

#include "widgets/TemplateDialog.h"
#include "uninstall/core/RemovalHost.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class RemovalEngine;

namespace platform {
class MessageBoxes;
}

// The uninstaller's wizard window (template 102): what will be removed, a check box that
// enables Uninstall, Cancel with its question, and the status line and progress bar of the
// removal. The removal runs inside the Uninstall click; while it runs, closing, Enter and Esc
// do nothing.
class CUninstallDlg : public TemplateDialog, public RemovalHost {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;
    static constexpr int kIdProgress = 1000;
    static constexpr int kIdWelcome = 1001;
    static constexpr int kIdRemoves = 1003;
    static constexpr int kIdConfirm = 1004;
    static constexpr int kIdWizardName = 1005;
    static constexpr int kIdEtchedLine = 1006;
    static constexpr int kIdStatus = 1007;
    // The bar's own resolution; any number of items is scaled onto it.
    static constexpr int kBarSteps = 10000;

    CUninstallDlg(RemovalEngine& engine, platform::MessageBoxes& boxes, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnToggleConfirm();
    void OnUninstall();
    void OnCancel();
    void OnAbout();
    bool Busy() const { return m_busy; }

    void ShowStatus(const QString& text) override;
    void SetProgressRange(qint64 upper) override;
    void StepProgress(qint64 steps) override;

    // Esc and the Cancel button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RemovalEngine& m_engine;
    platform::MessageBoxes& m_boxes;
    QLabel* m_welcome;
    QLabel* m_removes;
    QProgressBar* m_bar;
    QCheckBox* m_confirm;
    QPushButton* m_uninstall;
    QPushButton* m_cancel;
    QLabel* m_status;
    QAction* m_aboutAction;
    qint64 m_upper = 0;
    qint64 m_pos = 0;
    bool m_busy = false;
};

// "About Brisk Uninstallation Wizard" (template 100).
class CUninstallAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 100;

    explicit CUninstallAboutDlg(QWidget* parent = nullptr);
};
