#pragma once

#include <QDialog>
#include <optional>

class CIpAddressCtrl;
class SettingsStore;

// "Connect.....": asks for the controller's address when the main window holds none.
// Only a complete dotted IPv4 address is taken.
class CConnectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 132;
    static constexpr int kIdAddress = 1010;

    CConnectDlg(SettingsStore& settings, const QString& currentAddress, QWidget* parent = nullptr);

    // The entered address after OK; it has been written to "Settings" / "IPAddress".
    const QString& Address() const { return m_address; }

    // Connect: stays open until the address is complete.
    void accept() override;

private:
    SettingsStore& m_settings;
    CIpAddressCtrl* m_edit;
    QString m_address;
};
