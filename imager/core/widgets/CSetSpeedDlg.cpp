/*
 * Offers the download speeds from speedlist and selects the stored one when the dialog opens. On
 * OK it keeps the chosen speed and writes its text back to the settings.
 */
#include "imager/core/widgets/CSetSpeedDlg.h"

#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/SpeedList.h"
#include "widgets/DialogUnits.h"

#include <QComboBox>
#include <QLabel>

CSetSpeedDlg::CSetSpeedDlg(SettingsStore& settings, QWidget* parent)
    : TemplateDialog(parent), m_settings(settings) {
    setFont(dlu::DialogFont());
    setWindowTitle("Set Speed...");
    dlu::SetClientSize(this, 189, 55);
    dlu::Place(new QLabel("Set the speed for download : ", this), 10, 14, 96, 8);
    m_combo = dlu::Place(new QComboBox(this), kIdSpeed, 110, 11, 68, 14);
    speedlist::Fill(m_combo);
    dlu::AddOkButton(this, "OK", 74, 34, 50, 14);
    dlu::AddCancelButton(this, "Cancel", 128, 34, 50, 14);
}

void CSetSpeedDlg::OnInitDialog() {
    // The stored text is mapped to a combo index by speedlist.
    m_combo->setCurrentIndex(
        speedlist::IndexForStored(m_settings.ReadText(SettingsStore::kDownloadSpeed)));
}

void CSetSpeedDlg::accept() {
    const QString text = m_combo->currentText();
    // The combo's text, not its index, is both turned into the speed and stored, so IndexForStored
    // can find it again on the next run; Cancel leaves the speed at 1 and the settings untouched.
    m_speed = speedlist::SpeedOf(text);
    m_settings.WriteText(SettingsStore::kDownloadSpeed, text);
    QDialog::accept();
}
