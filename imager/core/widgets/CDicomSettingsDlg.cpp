/*
 * Edits the archive and worklist network settings kept in the PACS address section. OnInitDialog
 * fills the fields from the stored values. Address and Worklist read the fields back into value
 * objects. CheckAddress, both Test buttons and accept validate those objects through their Problem
 * texts. A test runs an echo off the GUI thread through the engine that the source yields. accept
 * writes both objects only after validation passes.
 */
#include "imager/core/widgets/CDicomSettingsDlg.h"

#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/OffThread.h"
#include "platform/MessageBoxes.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* AddField(QDialog* dialog, const QString& label, int id, int y, int width) {
    // The label sits 3 units lower than its 14-unit-high edit at x 90, which lines its text up
    // with the field. Only the edit gets the control id.
    dlu::Place(new QLabel(label, dialog), 16, y + 3, 70, 8);
    return dlu::Place(new QLineEdit(dialog), id, 90, y, width, 14);
}

} // namespace

CDicomSettingsDlg::CDicomSettingsDlg(platform::MessageBoxes& boxes, dicom::EngineSource engine,
                                     QWidget* parent)
    : TemplateDialog(parent), m_boxes(boxes), m_engine(std::move(engine)) {
    setFont(dlu::DialogFont());
    setWindowTitle(kCaption);
    dlu::SetClientSize(this, 219, 260);
    dlu::Place(new QGroupBox("Archive (PACS)", this), 7, 5, 205, 70);
    m_host = AddField(this, "Host :", kIdHost, 18, 112);
    m_port = AddField(this, "Port :", kIdPort, 36, 40);
    m_archiveAeTitle = AddField(this, "Archive's AE title :", kIdArchiveAeTitle, 54, 80);
    auto* test = dlu::Place(new QPushButton("Test", this), kIdTest, 157, 36, 45, 14);
    dlu::Place(new QGroupBox("Worklist (patients scheduled)", this), 7, 80, 205, 105);
    m_worklistHost = AddField(this, "Host :", kIdWorklistHost, 93, 112);
    m_worklistPort = AddField(this, "Port :", kIdWorklistPort, 111, 40);
    m_worklistAeTitle = AddField(this, "Worklist AE title :", kIdWorklistAeTitle, 129, 80);
    m_worklistModality = AddField(this, "Modality :", kIdWorklistModality, 147, 40);
    m_worklistTodayOnly =
        dlu::Place(new QCheckBox("Today only", this), kIdWorklistTodayOnly, 140, 149, 60, 10);
    m_worklistStation = AddField(this, "Station AE title :", kIdWorklistStation, 165, 80);
    m_worklistStation->setPlaceholderText("any");
    auto* worklistTest =
        dlu::Place(new QPushButton("Test", this), kIdWorklistTest, 157, 111, 45, 14);
    dlu::Place(new QGroupBox("This program", this), 7, 190, 205, 46);
    m_ourAeTitle = AddField(this, "Our AE title :", kIdOurAeTitle, 201, 80);
    m_timeout = AddField(this, "Timeout (s) :", kIdTimeout, 218, 30);
    // Typing in the timeout field is limited to whole numbers from 1 to 600 seconds.
    m_timeout->setValidator(new QIntValidator(1, 600, m_timeout));
    for (QLineEdit* port : {m_port, m_worklistPort})
        port->setValidator(new QIntValidator(1, 65535, port));
    for (QLineEdit* title :
         {m_archiveAeTitle, m_ourAeTitle, m_worklistAeTitle, m_worklistModality, m_worklistStation})
        title->setMaxLength(16);
    for (QPushButton* button : {test, worklistTest})
        button->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, &CDicomSettingsDlg::OnTest);
    connect(worklistTest, &QPushButton::clicked, this, &CDicomSettingsDlg::OnWorklistTest);
    dlu::AddOkButton(this, "OK", 108, 242, 50, 14);
    dlu::AddCancelButton(this, "Cancel", 162, 242, 50, 14);
}

void CDicomSettingsDlg::OnInitDialog() {
    const SettingsStore store(dicom::PacsAddress::kSection);
    const dicom::PacsAddress address = dicom::PacsAddress::Read(store);
    m_host->setText(address.host);
    // Port and timeout are numbers in the stored objects and are shown as decimal text.
    m_port->setText(QString::number(address.port));
    m_archiveAeTitle->setText(address.archiveAeTitle);
    m_ourAeTitle->setText(address.ourAeTitle);
    m_timeout->setText(QString::number(address.timeoutSeconds));
    const dicom::WorklistSource worklist = dicom::WorklistSource::Read(store);
    m_worklistHost->setText(worklist.address.host);
    m_worklistPort->setText(QString::number(worklist.address.port));
    m_worklistAeTitle->setText(worklist.address.archiveAeTitle);
    m_worklistModality->setText(worklist.modality);
    m_worklistStation->setText(worklist.stationAeTitle);
    m_worklistTodayOnly->setChecked(worklist.todayOnly);
}

dicom::PacsAddress CDicomSettingsDlg::Address() const {
    dicom::PacsAddress address;
    address.host = m_host->text().trimmed();
    // toInt gives 0 for empty or non-numeric text.
    address.port = m_port->text().toInt();
    address.archiveAeTitle = m_archiveAeTitle->text();
    address.ourAeTitle = m_ourAeTitle->text();
    address.timeoutSeconds = m_timeout->text().toInt();
    return address;
}

dicom::WorklistSource CDicomSettingsDlg::Worklist() const {
    dicom::WorklistSource worklist;
    // Starts from the archive address so it shares the calling AE title and timeout. Role, host,
    // port and called title are then replaced with the worklist fields.
    worklist.address = Address();
    worklist.address.role = QStringLiteral("worklist server");
    worklist.address.host = m_worklistHost->text().trimmed();
    worklist.address.port = m_worklistPort->text().toInt();
    worklist.address.archiveAeTitle = m_worklistAeTitle->text();
    // Trimmed and upper-cased, so " dx" is kept as "DX".
    worklist.modality = m_worklistModality->text().trimmed().toUpper();
    worklist.stationAeTitle = m_worklistStation->text().trimmed();
    worklist.todayOnly = m_worklistTodayOnly->isChecked();
    return worklist;
}

bool CDicomSettingsDlg::Report(const QString& problem) {
    // An empty problem returns true with no box. Otherwise the problem is shown as a warning and
    // false is returned, so callers can chain checks with && and ||.
    if (!problem.isEmpty())
        m_boxes.Show(problem, kCaption, platform::MsgIcon::Warning, platform::MsgButtons::Ok);
    return problem.isEmpty();
}

bool CDicomSettingsDlg::CheckAddress() {
    if (!Report(Address().Problem()))
        return false;
    const dicom::WorklistSource worklist = Worklist();
    // An empty worklist host skips the worklist check, so only the archive fields must pass.
    return worklist.address.host.isEmpty() || Report(worklist.Problem());
}

void CDicomSettingsDlg::OnTest() {
    // Address is built from the fields twice: once to validate and once to echo.
    if (Report(Address().Problem()))
        Echo(Address());
}

void CDicomSettingsDlg::OnWorklistTest() {
    const dicom::WorklistSource worklist = Worklist();
    if (Report(worklist.Problem()))
        Echo(worklist.address);
}

void CDicomSettingsDlg::Echo(const dicom::PacsAddress& address) {
    QString error;
    // When the source yields no engine, the text it put in `error` is shown as it is.
    const dicom::Engine* engine = m_engine(error);
    if (!engine) {
        m_boxes.Show(error, kCaption, platform::MsgIcon::Error, platform::MsgButtons::Ok);
        return;
    }
    // The echo waits for the network off this thread; the dialog stays painted but
    // takes no input until the answer is in.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The lambda captures `address` and `engine` by reference. They stay alive because this call
    // waits for the result.
    const dicom::EchoResult echo = RunOffThread([&] { return engine->EchoArchive(address); });
    // The cursor and the enabled state come back before the result box, so the box takes input
    // normally.
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // The engine's message is shown either way: as information on success, as a warning on
    // failure.
    m_boxes.Show(echo.message, kCaption,
                 echo.ok ? platform::MsgIcon::Information : platform::MsgIcon::Warning,
                 platform::MsgButtons::Ok);
}

void CDicomSettingsDlg::accept() {
    // A failed check leaves the dialog open with everything the user typed.
    if (!CheckAddress())
        return;
    SettingsStore store(dicom::PacsAddress::kSection);
    // Both objects are written through the same section's store.
    Address().Write(store);
    Worklist().Write(store);
    QDialog::accept();
}
