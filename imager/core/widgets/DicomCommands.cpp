/*
 * DICOM export and send for the main window. Files maps a DicomSubject and a DicomScope to file
 * paths, and Scopes builds menu entries from it. Each command checks its files, its settings and
 * the engine, telling the user through m_ports.boxes when one is missing. It then opens m_popup,
 * runs the engine through RunOffThread, and reports with ShowOutcome, which also closes the popup.
 * The object registers with the message loop so that the popup's WM_ON_DICOM_ABORT reaches
 * OnMessage and sets m_stop, which the send's cancel hook reads from the worker thread.
 */
#include "imager/core/widgets/DicomCommands.h"

#include "imager/core/CommandIds.h"
#include "imager/core/PatientStore.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/MainWindowDialogs.h"
#include "imager/core/widgets/OffThread.h"
#include "imager/ui/widgets/CWaitPopup.h"
#include "imager/ui/widgets/ClipAnimation.h"
#include "platform/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

constexpr const char* kCaption = "DICOM";

// An empty shownFile yields no files; Ticked, and any value not matched by the switch, return the
// ticked list.
QStringList Files(const DicomSubject& subject, DicomScope scope) {
    switch (scope) {
    case DicomScope::Shown:
        return subject.shownFile.isEmpty() ? QStringList() : QStringList{subject.shownFile};
    case DicomScope::Patient:
        return PatientStore::ImageFiles(subject.patientFolder);
    case DicomScope::Ticked:
        break;
    }
    return subject.tickedFiles;
}

} // namespace

QList<DicomCommands::ScopeEntry> DicomCommands::Scopes(const DicomSubject& subject) {
    QList<ScopeEntry> entries;
    if (!subject.shownFile.isEmpty())
        entries.append(
            {DicomScope::Shown,
             QStringLiteral("This image (%1)").arg(QFileInfo(subject.shownFile).fileName())});
    // For example, a patient with 4 images gives "All 4 images of ID"; with 1 image it gives "The
    // one image of ID"; with none there is no entry.
    if (const qsizetype count = Files(subject, DicomScope::Patient).size(); count > 0)
        entries.append({DicomScope::Patient,
                        count == 1 ? QStringLiteral("The one image of %1").arg(subject.patientId)
                                   : QStringLiteral("All %1 images of %2")
                                         .arg(QString::number(count), subject.patientId)});
    if (const qsizetype count = subject.tickedFiles.size(); count > 0)
        entries.append(
            {DicomScope::Ticked, count == 1 ? QStringLiteral("The ticked image")
                                            : QStringLiteral("The %1 ticked images").arg(count)});
    return entries;
}

DicomCommands::DicomCommands(const MainWindowPorts& ports, CWaitPopup& popup, QWidget& window)
    : m_ports(ports), m_popup(popup), m_window(window) {
    // Registration lets OnMessage receive the popup's abort; the destructor removes it.
    m_ports.loop.AddTarget(this);
}

DicomCommands::~DicomCommands() {
    m_ports.loop.RemoveTarget(this);
}

// This object uses no timers.
void DicomCommands::OnTimer(int) {}

void DicomCommands::OnMessage(int message, qintptr) {
    if (message != ids::WM_ON_DICOM_ABORT)
        return;
    // Only sets the flag; the send ends when the engine next polls the cancel hook.
    m_stop = true;
    // This is the line the progress hook writes, and that hook skips once m_stop is set, so
    // "Stopping..." stays shown.
    m_popup.SetLine(2, "Stopping...");
}

void DicomCommands::Settings() {
    m_ports.dialogs.DicomSettings(&m_window);
}

void DicomCommands::ShowOutcome(const dicom::Outcome& outcome, const QString& headline) {
    m_popup.Close();
    // The icon is Information when everything went through and Warning otherwise.
    m_ports.boxes.ShowWithDetails(outcome.BoxText(headline), outcome.Details(), kCaption,
                                  outcome.AllDone() ? platform::MsgIcon::Information
                                                    : platform::MsgIcon::Warning,
                                  platform::MsgButtons::Ok);
}

QStringList DicomCommands::TakeFiles(const DicomSubject& subject, DicomScope scope,
                                     const QString& verb) {
    const QStringList files = Files(subject, scope);
    if (files.isEmpty())
        m_ports.boxes.Show(QStringLiteral("There is no image to %1.").arg(verb), kCaption,
                           platform::MsgIcon::Information, platform::MsgButtons::Ok);
    return files;
}

const dicom::Engine* DicomCommands::Engine() {
    QString error;
    const dicom::Engine* engine = m_ports.dicomEngine(error);
    if (!engine)
        m_ports.boxes.Show(error, kCaption, platform::MsgIcon::Error, platform::MsgButtons::Ok);
    return engine;
}

// The folder is written off this thread; the small progress window keeps the window
// disabled.
void DicomCommands::Export(const DicomSubject& subject, DicomScope scope) {
    const QStringList files = TakeFiles(subject, scope, "export");
    if (files.isEmpty())
        return;
    const dicom::Engine* engine = Engine();
    if (!engine)
        return;
    SettingsStore section(dicom::PacsAddress::kSection);
    // The last folder is offered only while it is still a directory; otherwise the home folder is
    // offered.
    const QString last = section.ReadText(kExportFolderEntry);
    const std::optional<QString> folder = m_ports.dialogs.PickExportFolder(
        &m_window, QFileInfo(last).isDir() ? last : QDir::homePath());
    if (!folder)
        return;
    // Stored before the DICOMDIR question, so a Cancel there still remembers the folder.
    section.WriteText(kExportFolderEntry, *folder);
    const platform::MsgAnswer withDicomDir = m_ports.boxes.Show(
        "Write a DICOMDIR as well, so that a CD or USB stick of this folder opens in any "
        "DICOM viewer?",
        kCaption, platform::MsgIcon::Question, platform::MsgButtons::YesNoCancel);
    // Yes and No both export; only Yes adds a DICOMDIR.
    if (withDicomDir == platform::MsgAnswer::Cancel)
        return;
    // Unlike Send, no abort message ID is passed, so OnMessage never stops an export.
    m_popup.Open(&m_window, {"Exporting...",
                             ClipAnimation::kTransferClip,
                             false,
                             {"Please Wait...", "Exporting to DICOM....", *folder}});
    // RunOffThread returns the lambda's result, so this line resumes only once the export has
    // ended, and the reference captures stay in scope.
    const dicom::Outcome outcome = RunOffThread([&] {
        return engine->ExportImages(files, subject.patientId, *folder,
                                    withDicomDir == platform::MsgAnswer::Yes);
    });
    ShowOutcome(outcome, dicom::ExportHeadline(outcome, int(files.size()), *folder));
}

// One association, off this thread; progress and Abort in the progress window.
void DicomCommands::Send(const DicomSubject& subject, DicomScope scope) {
    const QStringList files = TakeFiles(subject, scope, "send");
    if (files.isEmpty())
        return;
    const dicom::PacsAddress address =
        dicom::PacsAddress::Read(SettingsStore(dicom::PacsAddress::kSection));
    if (const QString problem = address.Problem(); !problem.isEmpty()) {
        m_ports.boxes.Show(problem + "\nSet the archive under DICOM Settings...", kCaption,
                           platform::MsgIcon::Information, platform::MsgButtons::Ok);
        return;
    }
    const dicom::Engine* engine = Engine();
    if (!engine)
        return;
    // Cleared for each send, so an Abort from an earlier send cannot cancel this one.
    m_stop = false;
    m_popup.Open(&m_window, {"Sending to PACS...",
                             ClipAnimation::kTransferClip,
                             true,
                             {"Please Wait...", "Connecting to " + address.Describe(),
                              "This may take a few minutes."},
                             ids::WM_ON_DICOM_ABORT});
    QWidget* window = &m_window;
    const dicom::SendHooks hooks{
        [this, window](int index, int count, const QString& name) {
            const QString line =
                QString("Sending %1 of %2: %3").arg(index + 1).arg(count).arg(name);
            QMetaObject::invokeMethod(
                window,
                [this, line] {
                    if (!m_stop)
                        m_popup.SetLine(2, line);
                },
                Qt::QueuedConnection);
        },
        [this] { return m_stop.load(); }};
    const dicom::Outcome outcome =
        RunOffThread([&] { return engine->SendImages(address, files, subject.patientId, hooks); });
    ShowOutcome(outcome, dicom::SendHeadline(outcome, int(files.size()), address));
}
