#include "imager/core/widgets/CDicomSettingsDlg.h"

#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/OffThread.h"
#include "platform/MessageBoxes.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* AddField(QDialog* dialog, const QString& label, int id, int y, int width) {
    dlu::Place(new QLabel(label, dialog), 16, y + 3, 70, 8);
    return dlu::Place(new QLineEdit(dialog), id, 90, y, width, 14);
}

} // namespace

CDicomSettingsDlg::CDicomSettingsDlg(platform::MessageBoxes& boxes, dicom::EngineSource engine,
                                     QWidget* parent)
    : TemplateDialog(parent), m_boxes(boxes), m_engine(std::move(engine)) {
    setFont(dlu::DialogFont());
    setWindowTitle(kCaption);
    dlu::SetClientSize(this, 219, 150);
    dlu::Place(new QGroupBox("Archive (PACS)", this), 7, 5, 205, 70);
    m_host = AddField(this, "Host :", kIdHost, 18, 112);
    m_port = AddField(this, "Port :", kIdPort, 36, 40);
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    m_archiveAeTitle = AddField(this, "Archive's AE title :", kIdArchiveAeTitle, 54, 80);
    dlu::Place(new QGroupBox("This program", this), 7, 80, 205, 46);
    m_ourAeTitle = AddField(this, "Our AE title :", kIdOurAeTitle, 91, 80);
    m_timeout = AddField(this, "Timeout (s) :", kIdTimeout, 108, 30);
    m_timeout->setValidator(new QIntValidator(1, 600, m_timeout));
    for (QLineEdit* title : {m_archiveAeTitle, m_ourAeTitle})
        title->setMaxLength(16);
    auto* test = dlu::Place(new QPushButton("Test", this), kIdTest, 7, 132, 50, 14);
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, &CDicomSettingsDlg::OnTest);
    dlu::AddOkButton(this, "OK", 108, 132, 50, 14);
    dlu::AddCancelButton(this, "Cancel", 162, 132, 50, 14);
}

void CDicomSettingsDlg::OnInitDialog() {
    const dicom::PacsAddress address =
        dicom::PacsAddress::Read(SettingsStore(dicom::PacsAddress::kSection));
    m_host->setText(address.host);
    m_port->setText(QString::number(address.port));
    m_archiveAeTitle->setText(address.archiveAeTitle);
    m_ourAeTitle->setText(address.ourAeTitle);
    m_timeout->setText(QString::number(address.timeoutSeconds));
}

dicom::PacsAddress CDicomSettingsDlg::Address() const {
    dicom::PacsAddress address;
    address.host = m_host->text().trimmed();
    address.port = m_port->text().toInt();
    address.archiveAeTitle = m_archiveAeTitle->text();
    address.ourAeTitle = m_ourAeTitle->text();
    address.timeoutSeconds = m_timeout->text().toInt();
    return address;
}

bool CDicomSettingsDlg::CheckAddress() {
    const QString problem = Address().Problem();
    if (!problem.isEmpty())
        m_boxes.Show(problem, kCaption, platform::MsgIcon::Warning, platform::MsgButtons::Ok);
    return problem.isEmpty();
}

void CDicomSettingsDlg::OnTest() {
    if (!CheckAddress())
        return;
    QString error;
    const dicom::Engine* engine = m_engine(error);
    if (!engine) {
        m_boxes.Show(error, kCaption, platform::MsgIcon::Error, platform::MsgButtons::Ok);
        return;
    }
    const dicom::PacsAddress address = Address();
    // The echo waits for the network off this thread; the dialog stays painted but
    // takes no input until the answer is in.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const dicom::EchoResult echo = RunOffThread([&] { return engine->EchoArchive(address); });
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    m_boxes.Show(echo.message, kCaption,
                 echo.ok ? platform::MsgIcon::Information : platform::MsgIcon::Warning,
                 platform::MsgButtons::Ok);
}

void CDicomSettingsDlg::accept() {
    if (!CheckAddress())
        return;
    SettingsStore store(dicom::PacsAddress::kSection);
    Address().Write(store);
    QDialog::accept();
}
