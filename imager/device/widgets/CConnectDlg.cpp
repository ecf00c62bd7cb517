/*
 * Builds the address dialog in dialog units, prefilled with the current address. Connect closes it
 * only when the control yields a complete address, and stores that address in the settings first.
 */
#include "imager/device/widgets/CConnectDlg.h"

#include "imager/core/SettingsStore.h"
#include "imager/ui/widgets/CIpAddressCtrl.h"
#include "widgets/DialogUnits.h"

#include <QLabel>

CConnectDlg::CConnectDlg(SettingsStore& settings, const QString& currentAddress, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle("Connect.....");
    dlu::SetClientSize(this, 186, 70);
    dlu::Place(new QLabel("Enter the IP Address: ", this), 10, 14, 72, 8);
    m_edit = dlu::Place(new CIpAddressCtrl(this), kIdAddress, 84, 11, 92, 14);
    m_edit->SetAddress(currentAddress);
    dlu::Place(new QLabel("Orvan - Rivuze 3.0", this), 10, 54, 70, 8);
    dlu::AddOkButton(this, "Connec&t", 84, 34, 44, 14);
    dlu::AddCancelButton(this, "&Close", 132, 34, 44, 14);
}

void CConnectDlg::accept() {
    const std::optional<QString> address = m_edit->Address();
    if (!address) {
        // An incomplete address keeps the dialog open and puts focus on the first unfilled part.
        m_edit->FocusFirstGap();
        return;
    }
    m_address = *address;
    // Written on every accepted Connect, even when the address is unchanged.
    m_settings.WriteText(SettingsStore::kIpAddress, m_address);
    QDialog::accept();
}
