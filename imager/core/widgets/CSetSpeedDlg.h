#pragma once

#include "widgets/TemplateDialog.h"

class SettingsStore;
class QComboBox;

// "Set Speed...": the download speed, stored as "DownloadSpeed" on OK and handed to the
// main window.
class CSetSpeedDlg : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 213;
    static constexpr int kIdSpeed = 1083;

    explicit CSetSpeedDlg(SettingsStore& settings, QWidget* parent = nullptr);

    // Selects the stored speed; exec() runs it first.
    void OnInitDialog() override;
    void accept() override;

    // The speed chosen on OK; 1 when no speed was selected.
    int Speed() const { return m_speed; }

private:
    SettingsStore& m_settings;
    QComboBox* m_combo;
    int m_speed = 1;
};
