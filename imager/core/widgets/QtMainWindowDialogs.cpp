/*
 * Implements the main window's dialogs by building each one on the stack, running it modally and,
 * when it ends with OK, reading its choice into an optional; any other ending gives nullopt. The
 * settings store, message boxes, message loop, drive scanner and DICOM engine source held since
 * construction are handed only to the dialogs that use them. Patient selection and new-patient
 * entry both take PickFromWorklist as a callback, so the worklist dialog can open over them and
 * admit its choice into the patient store before they continue. Folder and save-path choices go
 * through a folder picker and a Qt file dialog.
 */
#include "imager/core/widgets/QtMainWindowDialogs.h"

#include "imager/core/widgets/CAboutDlg.h"
#include "imager/core/widgets/CDicomSettingsDlg.h"
#include "imager/core/widgets/CEnterSuffixDlg.h"
#include "imager/core/widgets/CNewPatientDlg.h"
#include "imager/core/widgets/CPatientListDlg.h"
#include "imager/core/widgets/CSelectPatientDlg.h"
#include "imager/core/widgets/CSetSpeedDlg.h"
#include "imager/core/widgets/CSettingsDlg.h"
#include "imager/core/widgets/CToPcSettingsDlg.h"
#include "imager/core/widgets/CWorklistDlg.h"
#include "imager/device/widgets/CConnectDlg.h"
#include "imager/device/widgets/CDownloadDlg.h"
#include "imager/device/widgets/CUploadListDlg.h"
#include "imager/dicom/WorklistAdmission.h"
#include "imager/ui/widgets/CUsbBackupDialog.h"
#include "platform/MessageBoxes.h"
#include "platform/qt/QtWorker.h"
#include "widgets/CFolderPicker.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <functional>
#include <type_traits>
#include <utility>

namespace {

// Runs `dialog` modally; `result` reads what it chose, only when it ended with OK.
template <typename D, typename Result>
auto IfAccepted(D& dialog, Result result)
    -> std::optional<std::decay_t<std::invoke_result_t<Result, const D&>>> {
    // exec blocks in a nested event loop until the dialog closes; Rejected or a closed window both
    // give nullopt, and `result` is then never called.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // std::as_const hands the reader a const D&, the type the return type is computed from;
    // std::invoke accepts a member-function pointer such as &CSetSpeedDlg::Speed as well as a
    // lambda.
    return std::invoke(result, std::as_const(dialog));
}

} // namespace

// Only references are kept, apart from the engine source, which is moved in; the objects passed
// must outlive this instance.
QtMainWindowDialogs::QtMainWindowDialogs(SettingsStore& settings, platform::MessageBoxes& boxes,
                                         platform::MessageLoop& loop,
                                         const platform::DriveScanner& drives,
                                         dicom::EngineSource dicomEngine)
    : m_settings(settings), m_boxes(boxes), m_loop(loop), m_drives(drives),
      m_dicomEngine(std::move(dicomEngine)) {}

std::optional<MainWindowDialogs::NewPatient>
QtMainWindowDialogs::NewPatientId(QWidget* owner, PatientStore& store) {
    // The callback captures `this` and `store` by reference, which is valid only because `dlg` is
    // destroyed before this method returns; the worklist dialog is parented to `over`, the widget
    // the callback is given.
    CNewPatientDlg dlg(owner, [&](QWidget* over) { return PickFromWorklist(over, store); });
    // Unlike IfAccepted, this reads two values into one NewPatient after acceptance.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return NewPatient{dlg.PatientId(), dlg.Made()};
}

std::optional<QString> QtMainWindowDialogs::PickFromWorklist(QWidget* owner, PatientStore& store) {
    CWorklistDlg dlg(m_dicomEngine, owner);
    // An accepted dialog with no chosen entry also gives nullopt, with no message shown.
    if (dlg.exec() != QDialog::Accepted || !dlg.Chosen())
        return std::nullopt;
    QString error;
    const std::optional<QString> id =
        dicom::AdmitWorklistPatient(store, *dlg.Chosen(), QDate::currentDate(), &error);
    // A warning is shown only when there is no id and an error text exists; a nullopt with an
    // empty error returns silently.
    if (!id && !error.isEmpty())
        m_boxes.Show(error, CWorklistDlg::kCaption, platform::MsgIcon::Warning,
                     platform::MsgButtons::Ok);
    return id;
}

std::optional<QString> QtMainWindowDialogs::ChoosePatient(QWidget* owner, PatientStore& store,
                                                          const QString& current, bool startupMode,
                                                          bool showCreate) {
    // The same worklist callback as NewPatientId, so a patient can be taken from the worklist from
    // either dialog.
    CSelectPatientDlg dlg(store, m_settings, owner,
                          [&](QWidget* over) { return PickFromWorklist(over, store); });
    // The setters run before exec, so the dialog opens with the current selection and mode already
    // applied.
    dlg.SetSelection(current);
    dlg.SetStartupMode(startupMode);
    dlg.SetShowCreate(showCreate);
    return IfAccepted(dlg, &CSelectPatientDlg::Selection);
}

std::optional<QString> QtMainWindowDialogs::SelectPatient(QWidget* owner, PatientStore& store,
                                                          const QString& current,
                                                          bool startupMode) {
    // Create is hidden here; only UsbBackup asks with Create shown.
    return ChoosePatient(owner, store, current, startupMode, false);
}

std::optional<QString> QtMainWindowDialogs::RebuildPatientList(QWidget* owner,
                                                               PatientStore& store) {
    CPatientListDlg dlg(store, owner);
    return IfAccepted(dlg, &CPatientListDlg::PatientId);
}

std::optional<int> QtMainWindowDialogs::EnterSuffix(QWidget* owner, const QString& folder,
                                                    const QString& patientId) {
    CEnterSuffixDlg dlg(folder, patientId, owner);
    return IfAccepted(dlg, &CEnterSuffixDlg::Suffix);
}

void QtMainWindowDialogs::Settings(QWidget* owner) {
    CSettingsDlg dlg(m_settings, m_drives, m_boxes, owner);
    dlg.exec();
}

std::optional<int> QtMainWindowDialogs::SetSpeed(QWidget* owner) {
    CSetSpeedDlg dlg(m_settings, owner);
    return IfAccepted(dlg, &CSetSpeedDlg::Speed);
}

std::optional<int> QtMainWindowDialogs::ToPcSettings(QWidget* owner) {
    CToPcSettingsDlg dlg(m_settings, owner);
    return IfAccepted(dlg, &CToPcSettingsDlg::ResultMode);
}

void QtMainWindowDialogs::UsbBackup(QWidget* owner, PatientStore& store, const QString& patientId) {
    // "Change" chooses the destination with Create offered.
    auto choose = [this, &store](QWidget* dialog, const QString& current) {
        return ChoosePatient(dialog, store, current, false, true);
    };
    // The worker and the lambda belong to this frame, so they exist only until UsbBackup returns
    // after exec.
    platform::QtWorker worker;
    CUsbBackupDialog dlg(patientId, {m_drives, m_boxes, m_loop, worker, store, choose}, owner);
    dlg.exec();
}

std::optional<QString> QtMainWindowDialogs::PickFolder(QWidget* owner, const QString& start) {
    CFolderPicker picker(m_boxes, CFolderPicker::Variant::Imager, owner);
    // A false result from Pick is treated as a cancel.
    if (!picker.Pick(start))
        return std::nullopt;
    return picker.Path();
}

std::optional<QString> QtMainWindowDialogs::PickExportFolder(QWidget* owner, const QString& start) {
    CFolderPicker picker(m_boxes, CFolderPicker::Variant::Imager, owner);
    // The only difference from PickFolder: the picker also shows a path field.
    picker.ShowPathField();
    if (!picker.Pick(start))
        return std::nullopt;
    return picker.Path();
}

std::optional<QString> QtMainWindowDialogs::SaveImagePath(QWidget* owner) {
    QString path =
        QFileDialog::getSaveFileName(owner, QString(), QString(), "24 - bit Bitmap (*.bmp)",
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    // An empty path is what the file dialog returns on cancel.
    if (path.isEmpty())
        return std::nullopt;
    // A name with no suffix gets ".BMP": "scan" becomes "scan.BMP", while "scan.png" is kept
    // unchanged.
    if (QFileInfo(path).suffix().isEmpty())
        path += ".BMP";
    return path;
}

void QtMainWindowDialogs::About(QWidget* owner) {
    CAboutDlg dlg(owner);
    dlg.exec();
}

void QtMainWindowDialogs::DicomSettings(QWidget* owner) {
    CDicomSettingsDlg dlg(m_boxes, m_dicomEngine, owner);
    dlg.exec();
}

std::optional<QString> QtMainWindowDialogs::ConnectAddress(QWidget* owner, const QString& current) {
    CConnectDlg dlg(m_settings, current, owner);
    return IfAccepted(dlg, &CConnectDlg::Address);
}

std::optional<MainWindowDialogs::DownloadChoice>
QtMainWindowDialogs::Download(QWidget* owner, int bufferCount, const QString& folder,
                              const QString& patientId) {
    CDownloadDlg dlg(bufferCount, folder, patientId, owner);
    // The three values are read from the closed dialog into one DownloadChoice.
    return IfAccepted(dlg, [](const CDownloadDlg& done) {
        return DownloadChoice{done.FirstImage(), done.LastImage(), done.Folder()};
    });
}

std::optional<int> QtMainWindowDialogs::UploadList(QWidget* owner, QStringList& uploadList,
                                                   int bufferCount) {
    // The upload list is passed by reference; only the start buffer is returned.
    CUploadListDlg dlg(uploadList, bufferCount, m_boxes, owner);
    return IfAccepted(dlg, &CUploadListDlg::StartBuffer);
}
