/*
 * Carries out an uninstall driven by the installation's uninstall log. StartUp reads the log,
 * takes the product name and install tag from its first lines, and refuses to go on when the store
 * marks the installation uninstalled, when the name or the log fails its checks, when another
 * instance holds the lock, or when registered scripts are missing. RemoveInstallation rereads and
 * rechecks the log, runs the package's scripts, deletes each logged item and folder group that
 * lies within the removal scope, marks the installation uninstalled and deletes the log. Paths
 * outside the scope are kept as refused and files that stay as undeleted, both reported at the end
 * and listed in a file in the temp folder; ExitSteps then deletes the uninstall key and the
 * scripts and launches the vanish script.
 */
#include "uninstall/core/RemovalEngine.h"

#include "platform/InstanceLock.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SpecialFolders.h"
#include "setup/core/InstallerStore.h"
#include "setup/core/PackageEntries.h"
#include "setup/core/SystemRegistration.h"
#include "setup/core/TextLines.h"
#include "setup/core/UninstallLogWriter.h"
#include "uninstall/core/RemovalHost.h"
#include "uninstall/core/VanishScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

constexpr int kGroupItemPauseMs = 2;
constexpr int kLogPauseMs = 20;
constexpr int kKeyPauseMs = 20;
constexpr int kScriptDeletePauseMs = 10;
// Paths shorter than this are shown whole in the status line.
constexpr int kShortPath = 16;

QString Join(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// Matches ".lnk" or ".desktop" in any case; the result only chooses the wording of the status
// line.
bool IsShortcut(const QString& path) {
    return path.right(4).toUpper() == QLatin1String(".LNK") ||
           path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

} // namespace

RemovalFolders RemovalFolders::ForProgram(const QString& installFolder) {
    return {installFolder, platform::DesktopFolder(), platform::ProgramsMenuFolder(),
            platform::SystemFolder(), platform::TempFolder()};
}

RemovalEngine::RemovalEngine(const Ports& ports, RemovalFolders folders)
    : m_ports(ports), m_folders(std::move(folders)),
      m_store(std::make_unique<InstallerStore>(ports.registry)) {}

RemovalEngine::~RemovalEngine() = default;

void RemovalEngine::ShowInformation(const QString& text) {
    m_ports.boxes.Show(text, m_title, MsgIcon::Information, MsgButtons::Ok);
}

void RemovalEngine::ShowCannotInitialize() {
    m_ports.boxes.Show(QStringLiteral("Can't initialize uninstaller "),
                       QStringLiteral("Uninstall Error !!!"), MsgIcon::Error, MsgButtons::Ok);
}

void RemovalEngine::ShowCannotInitializeWizard() {
    m_ports.boxes.Show(QStringLiteral("Can't initialize the unintstall wizard."), m_title,
                       MsgIcon::Error, MsgButtons::Ok);
}

QString RemovalEngine::LogPath() const {
    return Join(m_folders.install, UninstallLogWriter::kFileName);
}

int RemovalEngine::SystemFileCount() const {
    return m_store->ReadNumber(InstallerStore::kSysDlls,
                               m_productName + QStringLiteral("SystemDlls"), 0);
}

QString RemovalEngine::ProgramGroup() const {
    return Join(m_folders.programsMenu, m_productName);
}

QString RemovalEngine::VanishScriptPath() const {
    return Join(m_folders.temp, vanish::kFileName);
}

bool RemovalEngine::StartUp() {
    auto log = TextLines::Read(LogPath());
    if (!log) {
        ShowCannotInitialize();
        return false;
    }
    // The whole log is copied before Next reads the first two lines, so that Check later sees it
    // complete.
    const TextLines whole = *log;
    m_productName = log->Next();
    m_installTag = log->Next();
    m_title = QStringLiteral("Uninstall ") + m_productName;
    // The default is kUninstalled, so an installation with no entry in the store is treated as
    // already removed.
    if (m_store->ReadText(InstallerStore::kInstallations, InstallationKey(),
                          InstallerStore::kUninstalled) == InstallerStore::kUninstalled) {
        m_ports.boxes.Show(QStringLiteral("Can't initialize the unintstall wizard."), m_title,
                           MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    // The product name makes the program group's path and the uninstall entry's key: a name
    // that is no single folder name (or holds a key separator) would reach others'.
    if (QString error; !CheckProductName(m_productName, &error)) {
        ShowCannotInitialize();
        return false;
    }
    // A log that does not hold together removes nothing (all or nothing): the installation
    // stays as it is, removable once its log is mended.
    if (!UninstallLog::Check(whole, SystemFileCount())) {
        ShowCannotInitializeWizard();
        return false;
    }
    // The lock is named after the title and kept in m_lock, so it is held as long as the engine
    // lives.
    m_lock = std::make_unique<platform::InstanceLock>(m_title);
    if (!m_lock->TryLock()) {
        ShowInformation(QStringLiteral("The application is already running."));
        return false;
    }
    const QString registration =
        m_store->ReadText(InstallerStore::kRegistration,
                          m_productName + QStringLiteral("Registration"), QStringLiteral("NO"));
    // Scripts are required only when the registration value is exactly "TRUE"; with the default
    // "NO" no search is made and m_scripts stays empty.
    if (registration == QLatin1String("TRUE") && !FindUninstallScripts()) {
        ShowInformation(
            QStringLiteral("The application can't be run as some files were missing....\n\n"
                           "Contact Your System Administrator For Further Clarifications......."));
        return false;
    }
    return true;
}

// Plain files only: a link named like a script is not the package's.
bool RemovalEngine::FindUninstallScripts() {
    const QFileInfoList found =
        QDir(m_folders.install)
            .entryInfoList({QStringLiteral("*.ba_")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                           QDir::Name);
    // Only names that end in ".ba_" in any letter case are kept, with their absolute paths.
    for (const QFileInfo& info : found)
        if (info.fileName().toLower().endsWith(QLatin1String(".ba_")))
            m_scripts.append(info.absoluteFilePath());
    return !m_scripts.isEmpty();
}

void RemovalEngine::RunUninstallScripts() {
    for (QString& script : m_scripts) {
        // Only the file's own name changes: a folder name holding ".ba_" would lead elsewhere.
        const QFileInfo info(script);
        // E.g. "/app/Setup.BA_" becomes "/app/Setup.bat".
        const QString batch =
            Join(info.path(), info.fileName().replace(QLatin1String(".ba_"), QLatin1String(".bat"),
                                                      Qt::CaseInsensitive));
        // A failed rename is tried once more after removing any file at the batch name; the
        // script's path switches to the batch name even if that second try fails.
        if (!QFile::rename(script, batch)) {
            QFile::remove(batch);
            QFile::rename(script, batch);
        }
        script = batch;
    }
    // Each script is waited for until it ends, at most the stored delay.
    for (const QString& script : m_scripts)
        m_ports.shell.Open(script, QString(), m_folders.install, kScriptDelayMs);
}

bool RemovalEngine::RemoveInstallation(RemovalHost& host) {
    // Read and checked again, as it may have changed since the start; before the scripts run,
    // so that a log that cannot be used changes nothing at all.
    std::optional<UninstallLog> log;
    if (auto lines = TextLines::Read(LogPath()))
        log = UninstallLog::Check(std::move(*lines), SystemFileCount());
    // The product name and tag must match those read by StartUp, so a log that names another
    // installation is refused; m_removalStopped then makes ExitSteps return kExitNotRemoved.
    if (!log || log->productName != m_productName || log->installTag != m_installTag) {
        m_ports.boxes.Show(QStringLiteral("Uninnstaller has been corrupted."),
                           QStringLiteral("Install Error !!!"), MsgIcon::Error, MsgButtons::Ok);
        m_removalStopped = true;
        return false;
    }
    m_host = &host;
    RunUninstallScripts();
    // Only the logged items move the progress, kStepsPerItem each; the folder groups add nothing
    // to the range.
    host.SetProgressRange(qint64(log->items.size()) * kStepsPerItem);
    RemoveItems(log->items);
    RemoveFolderGroups(log->folderGroups);

    // The installation is marked uninstalled once the items and groups have been handled, even
    // when some were refused or could not be deleted.
    m_store->WriteText(InstallerStore::kInstallations, InstallationKey(),
                       InstallerStore::kUninstalled);
    m_ports.loop.Sleep(kLogPauseMs);
    QFile::remove(LogPath());
    // Only an empty program group goes; menus notice the change themselves.
    QDir().rmdir(ProgramGroup());
    KeepRefusedList();
    m_removalDone = true;
    m_host = nullptr;
    return true;
}

void RemovalEngine::RemoveItems(const QStringList& items) {
    for (const QString& item : items) {
        // Each item waits kItemDelayMs before it is deleted with its status line shown.
        m_ports.loop.Sleep(kItemDelayMs);
        Delete(item, true);
        m_host->StepProgress(kStepsPerItem);
    }
}

void RemovalEngine::RemoveFolderGroups(const QList<UninstallLog::FolderGroup>& groups) {
    for (const UninstallLog::FolderGroup& group : groups) {
        // Group files and the shortcut are deleted without status text; a folder outside the scope
        // is refused instead of removed.
        for (const QString& file : group.files)
            DeleteItem(file);
        DeleteItem(group.shortcut);
        // Only an empty folder goes.
        if (Scope().AllowsFolder(group.folder))
            QDir().rmdir(group.folder);
        else
            Refuse(group.folder);
    }
}

// The refused lines outlive the log that named them: one per line, in a file of their own
// (created new, never through something planted at its name).
void RemovalEngine::KeepRefusedList() {
    m_refusedList.clear();
    if (m_refused.isEmpty() && m_undeleted.isEmpty())
        return;
    QTemporaryFile file(Join(
        m_folders.temp, QStringLiteral("uninstall-%1-not-removed-XXXXXX.txt").arg(m_productName)));
    // Turning auto-removal off keeps the list after the QTemporaryFile object goes out of scope.
    file.setAutoRemove(false);
    if (!file.open())
        return;
    QByteArray text;
    // Refused paths come first, then the undeleted ones, each ended with CRLF.
    for (const QString& path : m_refused + m_undeleted)
        text += path.toUtf8() + "\r\n";
    // A short write or failed flush removes the partial file and leaves m_refusedList empty, which
    // RefusedSummary reports as a list that could not be written.
    if (file.write(text) != text.size() || !file.flush()) {
        file.remove();
        return;
    }
    m_refusedList = file.fileName();
}

QString RemovalEngine::RefusedSummary() const {
    // Counts refused and undeleted paths together to choose between "line" and "lines"; e.g. one
    // refused and none undeleted gives "The line is kept in".
    const bool one = m_refused.size() + m_undeleted.size() == 1;
    QString text = m_refused.isEmpty() ? QString() : RefusedReason();
    if (!m_undeleted.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                QStringLiteral("%1 of the installation's files could not be deleted (in use, or "
                               "on a disk that cannot be written): please remove them by hand.")
                    .arg(m_undeleted.size());
    if (m_refusedList.isEmpty())
        return text +
               QStringLiteral("\n\nTheir list could not be written to %1.").arg(m_folders.temp);
    return text + (one ? QStringLiteral("\n\nThe line is kept in %1.")
                       : QStringLiteral("\n\nThe lines are kept in %1."))
                      .arg(m_refusedList);
}

QString RemovalEngine::RefusedReason() const {
    // Here only the refused paths are counted, since this text is about log lines that were not
    // removed.
    const bool one = m_refused.size() == 1;
    return (one ? QStringLiteral("1 line of the uninstall log was not removed: it names something "
                                 "that the installation did not make.")
                : QStringLiteral("%1 lines of the uninstall log were not removed: they name things "
                                 "that the installation did not make.")
                      .arg(m_refused.size())) +
           QStringLiteral(
               "\n\nOnly files and folders inside %1, the program group %2 and the desktop "
               "entries that lead into %1 are removed, never through a symbolic link; "
               "the system folder's components stay.")
               .arg(m_folders.install, ProgramGroup());
}

void RemovalEngine::ReportRefused() {
    if (m_refused.isEmpty() && m_undeleted.isEmpty())
        return;
    m_ports.boxes.Show(RefusedSummary(), m_title, MsgIcon::Warning, MsgButtons::Ok);
}

void RemovalEngine::DeleteItem(const QString& path) {
    m_ports.loop.Sleep(kGroupItemPauseMs);
    Delete(path, false);
}

void RemovalEngine::Delete(const QString& path, bool showStatus) {
    // The scope check comes before any status text, so a refused path only ever shows the refusal
    // line.
    if (!Scope().Allows(path)) {
        Refuse(path);
        return;
    }
    if (showStatus)
        m_host->ShowStatus(DeletingText(path));
    // Deleting needs no permission on the item itself; a mode change would follow a link.
    // What stays (in use, a read-only disk) is told at the end, not passed over as removed.
    if (!QFile::remove(path) && QFileInfo(path).exists())
        m_undeleted.append(path);
}

void RemovalEngine::Refuse(const QString& path) {
    m_refused.append(path);
    m_host->ShowStatus(RefusedText(path));
}

RemovalScope RemovalEngine::Scope() const {
    // Rebuilt on each call from the folders and the program group, whose path depends on the
    // product name read in StartUp.
    return RemovalScope({m_folders.install, ProgramGroup(), m_folders.desktop, m_folders.system});
}

bool RemovalEngine::AutomaticMode(const QString& commandLine) {
    return commandLine.toUpper() == QLatin1String("AUTO");
}

QString RemovalEngine::DeletingText(const QString& path) {
    // E.g. "C:/App/a.lnk" has 12 characters and is shown whole, while "C:/Program
    // Files/App/readme.txt" is shown as ".....\readme.txt".
    const bool whole = path.size() < kShortPath;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!IsShortcut(path))
        return QStringLiteral("Deleting File : .....\\") + (whole ? path : name);
    return QStringLiteral("Deleting Shortcut : .....") + (whole ? path : QLatin1Char('\\') + name);
}

QString RemovalEngine::RefusedText(const QString& path) {
    return QStringLiteral("Not deleted, not part of the installation : ") + path;
}

void RemovalEngine::KeepInstallation() {
    m_store->WriteText(InstallerStore::kInstallations, InstallationKey(),
                       InstallerStore::kInstalled);
}

int RemovalEngine::ExitSteps() {
    // Without a completed removal, the result tells a removal stopped by a refused log from one
    // that never started.
    if (!m_removalDone)
        return m_removalStopped ? kExitNotRemoved : kExitKept;
    // The pause follows only a successful deletion of the uninstall key.
    if (m_ports.registry.DeleteKey(platform::RegistryRoot::LocalMachine,
                                   QLatin1String(SystemRegistration::kUninstallKey) +
                                       m_productName))
        m_ports.loop.Sleep(kKeyPauseMs);
    for (const QString& script : m_scripts) {
        QFile::remove(script);
        m_ports.loop.Sleep(kScriptDeletePauseMs);
    }
    const QString script = VanishScriptPath();
    // The vanish script is started without waiting, and only if it could be written; the result is
    // kExitRemoved either way.
    if (vanish::WriteScript(script, vanish::ScriptText(m_folders.install, script)))
        m_ports.shell.Open(script, QString(), m_folders.install, 0);
    return kExitRemoved;
}
