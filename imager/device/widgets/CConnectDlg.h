#pragma once

#include <QDialog>
#include <optional>

class SettingsStore;
class QLineEdit;

// "Connect.....": asks for the controller's address when the main window holds none.
// Only a complete dotted IPv4 address is taken.
class CConnectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 132;
    static constexpr int kIdAddress = 1010;

    CConnectDlg(SettingsStore& settings, const QString& currentAddress, QWidget* parent = nullptr);

    // The dotted form of a complete address ("192.168.001.010" -> "192.168.1.10"), or none
    // for anything else: host names, missing parts, parts above 255.
    static std::optional<QString> ParseDottedAddress(const QString& text);

    // The entered address after OK; it has been written to "Settings" / "IPAddress".
    const QString& Address() const { return m_address; }

    // Connect: stays open until the address is complete.
    void accept() override;

private:
    SettingsStore& m_settings;
    QLineEdit* m_edit;
    QString m_address;
};
