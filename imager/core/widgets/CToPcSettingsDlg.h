#pragma once

#include "widgets/TemplateDialog.h"

class SettingsStore;
class QButtonGroup;

// "To PC Settings": what the controller's TO PC key downloads, stored as "ToPCType" on
// OK and handed to the main window.
class CToPcSettingsDlg : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 203;
    static constexpr int kIdScreenImage = 1069; // mode 0
    static constexpr int kIdAllImages = 1005;   // mode 1

    explicit CToPcSettingsDlg(SettingsStore& settings, QWidget* parent = nullptr);

    // Selects the stored mode; exec() runs it first.
    void OnInitDialog() override;
    void accept() override;

    // 0: only the image on the controller's screen; 1: every image it holds.
    int ResultMode() const { return m_resultMode; }

private:
    SettingsStore& m_settings;
    QButtonGroup* m_modes;
    int m_resultMode = 0;
};
