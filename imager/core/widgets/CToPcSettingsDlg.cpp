/*
 * A dialog with two radio buttons in one button group, whose group IDs 0 and 1 are the download
 * modes. OnInitDialog checks the stored mode. accept stores the checked one under kToPcType and
 * keeps it for ResultMode.
 */
#include "imager/core/widgets/CToPcSettingsDlg.h"

#include "imager/core/SettingsStore.h"
#include "widgets/DialogUnits.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

CToPcSettingsDlg::CToPcSettingsDlg(SettingsStore& settings, QWidget* parent)
    : TemplateDialog(parent), m_settings(settings), m_modes(new QButtonGroup(this)) {
    setFont(dlu::DialogFont());
    setWindowTitle("To PC Settings");
    dlu::SetClientSize(this, 211, 124);
    auto* question = dlu::Place(new QLabel("Choose the mode of download for the PC  when  ' TO "
                                           "PC ' is pressed in the X- Ray Controller",
                                           this),
                                10, 8, 191, 18);
    question->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    question->setWordWrap(true);
    dlu::Place(new QGroupBox("Mode of Download", this), 6, 30, 199, 52);
    // The last argument is the group ID that checkedId returns, which is separate from the control
    // ID kIdScreenImage.
    m_modes->addButton(dlu::Place(new QRadioButton("Download the image on the screen", this),
                                  kIdScreenImage, 11, 44, 192, 10),
                       0);
    m_modes->addButton(
        dlu::Place(new QRadioButton("Download all the images in the XRay Controller", this),
                   kIdAllImages, 11, 62, 192, 10),
        1);
    dlu::Place(new QLabel("Orvan - Rivuze 3.0", this), 10, 104, 70, 8);
    dlu::AddOkButton(this, "OK", 96, 102, 50, 14);
    dlu::AddCancelButton(this, "Cancel", 151, 102, 50, 14);
}

// Only the two modes exist; any other stored number selects the first, so that OK can
// never hand the download an unknown mode.
void CToPcSettingsDlg::OnInitDialog() {
    // The default 0 covers a missing entry.
    m_resultMode = m_settings.ReadInt(SettingsStore::kToPcType, 0) == 1 ? 1 : 0;
    m_modes->button(m_resultMode)->setChecked(true);
}

void CToPcSettingsDlg::accept() {
    // checkedId gives -1 when nothing is checked, and that also maps to mode 0.
    m_resultMode = m_modes->checkedId() == 1 ? 1 : 0;
    m_settings.WriteInt(SettingsStore::kToPcType, quint32(m_resultMode));
    QDialog::accept();
}
