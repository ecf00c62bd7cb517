#include "imager/device/widgets/CConnectDlg.h"

#include "imager/core/SettingsStore.h"
#include "imager/ui/widgets/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

const QString kOctet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])");

const QRegularExpression& DottedAddressPattern() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("%1\\.%1\\.%1\\.%1").arg(kOctet)));
    return pattern;
}

} // namespace

CConnectDlg::CConnectDlg(SettingsStore& settings, const QString& currentAddress, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle("Connect.....");
    dlu::SetClientSize(this, 186, 70);
    dlu::Place(new QLabel("Enter the IP Address: ", this), 10, 14, 72, 8);
    m_edit = dlu::Place(new QLineEdit(this), kIdAddress, 84, 11, 92, 14);
    // Typing is limited to what can still become a dotted address.
    m_edit->setValidator(new QRegularExpressionValidator(DottedAddressPattern(), m_edit));
    m_edit->setText(ParseDottedAddress(currentAddress).value_or(QString()));
    dlu::Place(new QLabel("Orvan - Rivuze 3.0", this), 10, 54, 70, 8);
    dlu::AddOkButton(this, "Connec&t", 84, 34, 44, 14);
    dlu::AddCancelButton(this, "&Close", 132, 34, 44, 14);
}

std::optional<QString> CConnectDlg::ParseDottedAddress(const QString& text) {
    if (!DottedAddressPattern().match(text).hasMatch())
        return std::nullopt;
    QStringList parts = text.split('.');
    for (QString& part : parts)
        part = QString::number(part.toInt());
    return parts.join('.');
}

void CConnectDlg::accept() {
    const std::optional<QString> address = ParseDottedAddress(m_edit->text());
    if (!address) {
        m_edit->setFocus();
        return;
    }
    m_address = *address;
    m_settings.WriteText(SettingsStore::kIpAddress, m_address);
    QDialog::accept();
}
