/*
 * Runs an installation from a package folder. StartUp reads and checks the package description,
 * takes an instance lock named after the product and, when the store marks the product installed,
 * asks whether to replace it. Install then checks every entry and asks for a destination, runs the
 * earlier uninstaller and waits for its mark. Begin makes the folder and the uninstall log, then
 * files, the uninstaller and folder entries are placed, and Finish writes the registry records.
 * Each file is placed through m_journal, so RollBack and Undo can remove what was placed and bring
 * back what was replaced. m_aborted carries a user's or a shortcut's refusal between the steps,
 * and most failures show their message and roll back before returning false.
 */
#include "setup/core/InstallEngine.h"

#include "platform/InstanceLock.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SpecialFolders.h"
#include "setup/core/InstallHost.h"
#include "setup/core/InstallProgress.h"
#include "setup/core/InstallerStore.h"
#include "setup/core/PackageEntries.h"
#include "setup/core/RegistryRecords.h"
#include "setup/core/Shortcuts.h"
#include "setup/core/SystemRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

const QString kInstallError = QStringLiteral("Install Error !!!");
const QString kWorkingMessage =
    QStringLiteral("Creating program icons and subfolders............\n\nPlease wait.........");
// Progress steps per unit: the range holds unitCount + 1 units, so 5 units give 0–6000.
constexpr int kStepsPerUnit = 1000;
constexpr int kLogPauseMs = 10;
constexpr int kRollBackPauseMs = 20;
// After each value of the uninstall entry.
constexpr int kEntryPauseMs = 20;

// Always a forward slash, whatever the platform.
QString Join(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

} // namespace

// Only the package folder comes from the caller; the other four are asked of the platform at each
// call.
InstallFolders InstallFolders::ForPackage(const QString& packageFolder) {
    return {packageFolder, platform::DesktopFolder(), platform::ProgramsMenuFolder(),
            platform::SystemFolder(), platform::ProgramFilesFolder()};
}

// Installed gives 0, Abandoned 2, and Failed or any other value 1.
int InstallEngine::ExitCode(Outcome outcome) {
    switch (outcome) {
    case Outcome::Installed:
        return 0;
    case Outcome::Abandoned:
        return 2;
    case Outcome::Failed:
        break;
    }
    return 1;
}

// The store, the records and the registration are built over the registry, message loop and shell
// that the ports carry.
InstallEngine::InstallEngine(const Ports& ports, InstallFolders folders)
    : m_ports(ports), m_folders(std::move(folders)),
      m_store(std::make_unique<InstallerStore>(ports.registry)),
      m_records(std::make_unique<RegistryRecords>(ports.registry, ports.loop)),
      m_registration(std::make_unique<SystemRegistration>(ports.shell)) {}

InstallEngine::~InstallEngine() = default;

void InstallEngine::ShowError(const QString& text) {
    m_ports.boxes.Show(text, kInstallError, MsgIcon::Error, MsgButtons::Ok);
}

// False means the installation must not go on: a bad description, a refused name, another
// installer of the same product running, or No to replacing an earlier installation. On success,
// Registration is reset to FALSE; HandleEntry sets it to TRUE when the registration tool is
// unpacked.
bool InstallEngine::StartUp(bool ctrlDown) {
    QString error;
    const auto description = ReadPackageDescription(m_folders.package, &error);
    if (!description || description->productName.isEmpty()) {
        ShowError(error.isEmpty() ? QStringLiteral("Can't initialize installer") : error);
        return false;
    }
    // A name the uninstaller would refuse would leave an installation nobody can remove.
    if (!CheckProductName(description->productName, &error)) {
        ShowError(error);
        return false;
    }
    m_description = *description;
    const QString& product = m_description.productName;
    const QString title = QStringLiteral("Installing ") + product;
    // Named by the product, so two installers of the same product exclude each other while
    // different products do not.
    m_lock = std::make_unique<platform::InstanceLock>(title);
    if (!m_lock->TryLock()) {
        m_ports.boxes.Show(QStringLiteral("Installation of ") + product +
                               QStringLiteral(" is already running..."),
                           title, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    const QString key = m_description.InstallationKey();
    if (m_store->ReadText(InstallerStore::kInstallations, key) == InstallerStore::kInstalled) {
        // -1 marks an installation recorded without a version, which PreviousInstallationQuestion
        // words differently.
        m_previousVersion = m_store->ReadNumber(InstallerStore::kVersionNumber,
                                                key + QStringLiteral("Version"), -1);
        m_previousBeta =
            m_store->ReadNumber(InstallerStore::kBetaVer, key + QStringLiteral("Beta"), 0);
        // Any answer other than Yes ends start-up.
        if (m_ports.boxes.Show(PreviousInstallationQuestion(), title, MsgIcon::Warning,
                               MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
        m_replacePrevious = true;
    }
    m_skipSplash = ctrlDown;
    m_store->WriteText(InstallerStore::kRegistration, product + QStringLiteral("Registration"),
                       QStringLiteral("FALSE"));
    return true;
}

// Picks one of six texts by whether the earlier version is known and which beta numbers are zero.
// For example, an installed 3 with no beta and a new 4 beta 2 take the ib == 0 case: "[Version :
// 3]" then "[Version : 4  Beta Version : 2]".
QString InstallEngine::PreviousInstallationQuestion() const {
    const QByteArray product = m_description.productName.toUtf8();
    const char* p = product.constData();
    const int nv = m_description.version;
    const int nb = m_description.betaVersion;
    const int iv = m_previousVersion;
    const int ib = m_previousBeta;
    if (iv == -1) {
        // An installation marked without a version number.
        return nb == 0 ? QString::asprintf("You are currently having an earlier installation of "
                                           "%s.The Brisk Installation wizard will install "
                                           "[Version : %d ] of %s .\n\n Do you want to continue ?",
                                           p, nv, p)
                       : QString::asprintf("You are currently having an earlier installation of "
                                           "%s.The Brisk Installation wizard will install "
                                           "[Version : %d  Beta Version : %d] of %s .\n\n Do you "
                                           "want to continue ?",
                                           p, nv, nb, p);
    }
    if (nb == 0 && ib == 0)
        return QString::asprintf("You are currently having [Version : %d ] of %s.The Brisk "
                                 "Installation wizard will install [Version : %d ] of %s .\n\n "
                                 "Do you want to continue ?",
                                 iv, p, nv, p);
    if (nb == 0)
        return QString::asprintf("You are currently having [Version : %d Beta Version : %d] of "
                                 "%s.The Brisk Installation wizard will install [Version : %d ] "
                                 "of %s .\n\n Do you want to continue ?",
                                 iv, ib, p, nv, p);
    if (ib == 0)
        return QString::asprintf("You are currently having [Version : %d] of %s.The Brisk "
                                 "Installation wizard will install [Version : %d  Beta Version : "
                                 "%d] of %s .\n\n Do you want to continue ?",
                                 iv, p, nv, nb, p);
    return QString::asprintf("You are currently having [Version : %d Beta Version : %d] of %s.The "
                             "Brisk Installation wizard will install [Version : %d  Beta Version "
                             ": %d] of %s .\n\n Do you want to continue ?",
                             iv, ib, p, nv, nb, p);
}

InstallEngine::Outcome InstallEngine::Install() {
    // Only after a start-up that went through: the product name makes the folder.
    if (!m_lock || !m_lock->IsLocked())
        return Outcome::Abandoned;
    m_aborted = false;
    // The whole package is checked before anything is written or an earlier installation
    // removed.
    QString error;
    const auto entries = ReadPackageEntries(m_folders.package, &error);
    if (!entries) {
        ShowError(error.isEmpty() ? QStringLiteral("Installer has been corrupted.") : error);
        return Outcome::Failed;
    }
    if (!CheckPackageEntries(m_folders.package, *entries, &error)) {
        ShowError(error);
        return Outcome::Abandoned;
    }
    m_entries = *entries;
    const auto destination = m_ports.host.ChooseDestination(m_folders.programFiles);
    // No destination skips the removal below and abandons the installation.
    if (!destination)
        m_aborted = true;
    if (m_replacePrevious && !m_aborted)
        RemovePreviousInstallation();
    if (m_aborted)
        return Outcome::Abandoned;
    if (!Begin(*destination))
        return m_aborted ? Outcome::Abandoned : Outcome::Failed;

    m_ports.progress.Create(QStringLiteral("Installing.............."));
    m_ports.progress.SetMessage(
        QStringLiteral("Installing the Software............\n\nPlease wait........."));
    m_ports.progress.SetRange(0, (qint64(m_entries.unitCount) + 1) * kStepsPerUnit);
    m_ports.progress.Pump(false);

    // A false return here comes after a roll-back has already been done, either by Abandon or by a
    // confirmed exit in ContinueAfterPump.
    if (!InstallFileEntries())
        return Outcome::Failed;
    if (!m_aborted && !InstallUninstaller())
        return Outcome::Failed;
    if (!m_aborted && m_entries.folderEntriesPresent && !InstallFolderEntries())
        return Outcome::Failed;
    if (m_aborted) {
        // A shortcut or folder that could not be made: the message has been shown.
        RollBack();
        return Outcome::Failed;
    }
    // Log writes along the way are not checked one by one; a failed one shows up here.
    if (!m_log.Intact()) {
        Abandon(QStringLiteral("Failed to write %1")
                    .arg(Join(m_installFolder, UninstallLogWriter::kFileName)));
        return Outcome::Failed;
    }
    return Finish() ? Outcome::Installed : Outcome::Failed;
}

// Says no version when the package's own version is 0. Otherwise it gives the earlier
// installation's version, with its beta only when that is non-zero.
QString InstallEngine::WaitingText() const {
    const QByteArray product = m_description.productName.toUtf8();
    if (m_description.version == 0)
        return QString::asprintf("Uninstalling %s .", product.constData());
    if (m_previousBeta != 0)
        return QString::asprintf("Uninstalling %s [ Version : %d Beta Version : %d].",
                                 product.constData(), m_previousVersion, m_previousBeta);
    return QString::asprintf("Uninstalling %s [ Version : %d ].", product.constData(),
                             m_previousVersion);
}

void InstallEngine::RemovePreviousInstallation() {
    const QString oldFolder =
        m_store->ReadText(InstallerStore::kUninstallPath,
                          m_description.productName + QStringLiteral("UninstallPath"));
    // With no recorded path, or below with no uninstaller or log there, nothing is removed and the
    // installation goes over the earlier one.
    if (oldFolder.isEmpty())
        return;
    const QString uninstaller = Join(oldFolder, QStringLiteral("Uninstall.exe"));
    // Either spelling: this file system tells them apart.
    const bool logged = QFileInfo::exists(Join(oldFolder, UninstallLogWriter::kFileName)) ||
                        QFileInfo::exists(Join(oldFolder, UninstallLogWriter::kOlderFileName));
    if (!QFileInfo(uninstaller).isFile() || !logged)
        return;
    const QString caption = QStringLiteral("Installing ") + m_description.productName;
    // "AUTO" is passed to the earlier uninstaller with its folder as the working folder.
    if (!m_ports.shell.Open(uninstaller, QStringLiteral("AUTO"), oldFolder, 0)) {
        // Nothing would ever mark it removed: waiting could only run out. The first answer (the
        // one given without screens) keeps the earlier installation as it is.
        const QString question =
            QStringLiteral("The uninstaller of the earlier installation of %1 cannot be started:"
                           "\n%2\n\nDo you want to end the installation and keep the earlier one "
                           "?\n\nNo installs over it without removing it.")
                .arg(m_description.productName, uninstaller);
        if (m_ports.boxes.Show(question, caption, MsgIcon::Warning, MsgButtons::YesNo) ==
            MsgAnswer::Yes)
            m_aborted = true;
        return;
    }
    m_ports.host.ShowWaitingScreen(WaitingText());
    const bool removed = WaitForRemoval();
    m_ports.host.CloseWaitingScreen();
    if (removed)
        return;
    // An uninstaller that never finishes must not hold the installation for ever.
    const QString question =
        QStringLiteral("The earlier installation of %1 has not been removed after 10 minutes."
                       "\n\nDo you want to continue the installation ?")
            .arg(m_description.productName);
    if (m_ports.boxes.Show(question, caption, MsgIcon::Warning, MsgButtons::YesNo) !=
        MsgAnswer::Yes)
        m_aborted = true;
}

// Polls the store every kPollMs until the installation's mark reads uninstalled, for at most
// kWaitLimitMs. After the mark is seen it shows the removal as done and waits kMarkSeenMs more.
bool InstallEngine::WaitForRemoval() {
    const QString key = m_description.InstallationKey();
    for (int waited = 0; waited < kWaitLimitMs; waited += kPollMs) {
        WaitPumping(kPollMs);
        if (m_store->ReadText(InstallerStore::kInstallations, key) ==
            InstallerStore::kUninstalled) {
            m_ports.host.ShowRemovalDone();
            WaitPumping(kMarkSeenMs);
            return true;
        }
    }
    return false;
}

void InstallEngine::WaitPumping(int ms) {
    // Rounds up to whole slices, pumping the progress between them: with 50 ms slices a wait of
    // 120 ms takes three slices, 150 ms.
    for (int waited = 0; waited < ms; waited += kWaitSliceMs) {
        m_ports.loop.Sleep(kWaitSliceMs);
        m_ports.progress.Pump(false);
    }
}

bool InstallEngine::Begin(const QString& destination) {
    m_installFolder = InstallationFolder(destination, m_description.productName);
    // Resets everything one run gathers, so each Begin starts from an empty journal and empty
    // lists.
    m_journal = InstallJournal();
    m_systemFiles.clear();
    m_batchFiles.clear();
    m_skipped.clear();
    m_systemFileCount = 0;
    m_registrySettingsPending = false;
    QString error;
    // A folder that already exists is not made through the journal, so Undo leaves it in place.
    if (!QFileInfo(m_installFolder).isDir() && !m_journal.MakeFolder(m_installFolder, &error)) {
        ShowError(error);
        m_journal.Undo();
        m_aborted = true;
        return false;
    }
    m_journal.Begin(m_installFolder);
    const QString logPath = Join(m_installFolder, UninstallLogWriter::kFileName);
    // The log's place is prepared before the log is created, so an earlier log there is handled by
    // the journal like any replaced file.
    if (!m_journal.Prepare(logPath, &error)) {
        m_journal.Undo();
        ShowError(error);
        return false;
    }
    // RollBack later reads the third line of the log as the number of path lines to remove.
    const bool logged =
        m_log.Create(m_installFolder, m_description.productName, m_description.installTag) &&
        m_log.WriteLine(QStringLiteral("%1 %2")
                            .arg(qint64(m_entries.unitCount) + 1)
                            .arg(m_entries.folderCount));
    if (!logged) {
        m_log.Close();
        m_journal.Undo();
        ShowError(QStringLiteral("Failed to write %1").arg(logPath));
        return false;
    }
    // Shortcuts place their files through the same journal, so a roll-back removes them too.
    m_shortcuts = std::make_unique<Shortcuts>(m_ports.boxes, m_journal, m_description.productName,
                                              m_folders.desktop, m_folders.programsMenu);
    return true;
}

bool InstallEngine::InstallFileEntries() {
    for (const QString& name : m_entries.files) {
        // An abort from a shortcut or folder stops the loop with true; Install sees m_aborted and
        // rolls back.
        if (m_aborted)
            break;
        if (!ContinueAfterPump() || !InstallFileEntry(name))
            return false;
    }
    return true;
}

// Asks only when an abort was requested during the pump. Yes rolls back and returns false; No
// clears the request and goes on.
bool InstallEngine::ContinueAfterPump() {
    m_ports.progress.Pump(true);
    if (!m_ports.progress.AbortRequested())
        return true;
    if (m_ports.boxes.Show(QStringLiteral("Do you want to exit the installation ?"),
                           m_description.productName + QStringLiteral(" Installation"),
                           MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes) {
        RollBack();
        return false;
    }
    m_ports.progress.ClearAbort();
    return true;
}

bool InstallEngine::InstallFileEntry(const QString& name) {
    const QString source = Join(m_folders.package, name);
    if (name.isEmpty() || !QFileInfo(source).isFile()) {
        Abandon(QStringLiteral("The package file %1 is missing.").arg(name));
        return false;
    }
    // The log line starts as the installed path. HandleEntry may change it to a renamed path, and
    // `current` to the renamed name.
    QString logLine = Join(m_installFolder, name);
    if (QString error; !CopyFile(source, logLine, &error)) {
        Abandon(error);
        return false;
    }
    QString current = name;
    bool noLog = false;
    bool stepProgress = true;
    if (!HandleEntry(current, logLine, noLog, stepProgress))
        return false;
    // A desktop shortcut that could not be made: the flag is left for the caller, and nothing is
    // logged.
    if (m_aborted)
        return true;
    m_ports.progress.Pump(false);
    if (!noLog) {
        m_log.WriteLine(logLine);
        SetNormal(Join(m_installFolder, current));
    }
    if (stepProgress)
        m_ports.progress.StepIt(kStepsPerUnit);
    return true;
}

// The settings-file test is separate from the suffix chain, and both use the name as the package
// gave it. Moved and renamed entries update `name`, and `noLog` and `stepProgress` tell the caller
// whether to log the entry and whether to step the progress.
bool InstallEngine::HandleEntry(QString& name, QString& logLine, bool& noLog, bool& stepProgress) {
    const QString lower = name.toLower();
    const QString suffix = lower.right(4);
    const QString installed = Join(m_installFolder, name);
    if (lower == QLatin1String(RegistryRecords::kSettingsFile)) {
        // Read back under its own name, whatever case the package gave it.
        if (!RenameEntry(name, name, QLatin1String(RegistryRecords::kSettingsFile), logLine))
            return false;
        m_registrySettingsPending = true;
        noLog = true;
        stepProgress = false;
    }
    // Libraries and controls go to the system folder and leave the install folder. They are not
    // logged here; they are listed for registration and counted in the SystemDlls record.
    if (suffix == QLatin1String(".dll") || suffix == QLatin1String(".ocx")) {
        const QString systemPath = Join(m_folders.system, QFileInfo(name).fileName());
        if (QString error; !CopyFile(installed, systemPath, &error)) {
            Abandon(error);
            return false;
        }
        QFile::remove(installed);
        m_journal.Forget(installed);
        m_systemFiles.append(systemPath);
        ++m_systemFileCount;
        noLog = true;
    } else if (lower == QLatin1String("readme.txt")) {
        m_shortcuts->CreateProgramsShortcut(name, m_installFolder, logLine);
        m_log.WriteLine(m_shortcuts->LastShortcut());
        m_ports.progress.StepIt(kStepsPerUnit);
    } else if (suffix == QLatin1String(".exe") || name.right(4) == QLatin1String(".htm")) {
        if (!m_shortcuts->CreateDesktopShortcut(name, m_installFolder, logLine)) {
            m_aborted = true;
            return true;
        }
        m_log.WriteLine(m_shortcuts->LastShortcut());
        m_ports.progress.StepIt(kStepsPerUnit);
        m_shortcuts->CreateProgramsShortcut(name, m_installFolder, logLine);
        m_log.WriteLine(m_shortcuts->LastShortcut());
        m_ports.progress.StepIt(kStepsPerUnit);
    } else if (suffix == QLatin1String(".ex_")) {
        if (!RenameEntry(name, suffix, QStringLiteral(".exe"), logLine))
            return false;
        // When the unpacked name is the registration tool, the product's Registration value is set
        // to TRUE.
        if (name.toLower() == QLatin1String(SystemRegistration::kRegistrationTool))
            m_store->WriteText(InstallerStore::kRegistration,
                               m_description.productName + QStringLiteral("Registration"),
                               QStringLiteral("TRUE"));
    } else if (suffix == QLatin1String(".ht_")) {
        return RenameEntry(name, suffix, QStringLiteral(".htm"), logLine);
    } else if (suffix == QLatin1String(".dl_") || suffix == QLatin1String(".lld")) {
        return RenameEntry(name, suffix, QStringLiteral(".dll"), logLine);
    } else if (suffix == QLatin1String(".tab")) {
        if (!RenameEntry(name, suffix, QStringLiteral(".bat"), logLine))
            return false;
        m_batchFiles.append(name);
        SetNormal(Join(m_installFolder, name));
        ++m_systemFileCount;
        noLog = true;
    }
    return true;
}

// Every occurrence of the packed suffix, in any case, is replaced: "a.dl_.dl_" becomes
// "a.dll.dll", "SETUP.TAB" becomes "SETUP.bat".
bool InstallEngine::RenameEntry(QString& name, const QString& packedSuffix,
                                const QString& finalSuffix, QString& logLine) {
    const QString renamed = QString(name).replace(packedSuffix, finalSuffix, Qt::CaseInsensitive);
    const QString target = Join(m_installFolder, renamed);
    if (QString error; !ReplaceFile(Join(m_installFolder, name), target, &error)) {
        Abandon(error);
        return false;
    }
    name = renamed;
    // The log records the final name, not the packed one.
    logLine = target;
    return true;
}

bool InstallEngine::InstallUninstaller() {
    m_ports.progress.SetMessage(kWorkingMessage);
    const QString source = Join(m_folders.package, QStringLiteral("setup.un"));
    const QString staged = Join(m_installFolder, QStringLiteral("setup.un"));
    const QString uninstaller = Join(m_installFolder, QStringLiteral("Uninstall.exe"));
    if (!QFileInfo(source).isFile()) {
        Abandon(QStringLiteral("The package file %1 is missing.").arg(QStringLiteral("setup.un")));
        return false;
    }
    // Copied under its package name, then renamed, so that an older Uninstall.exe is replaced
    // through the journal rather than overwritten by the copy.
    if (QString error;
        !CopyFile(source, staged, &error) || !ReplaceFile(staged, uninstaller, &error)) {
        Abandon(error);
        return false;
    }
    m_shortcuts->CreateProgramsShortcut(QStringLiteral("Uninstall.exe"), m_installFolder,
                                        uninstaller);
    m_log.WriteLine(m_shortcuts->LastShortcut());
    m_ports.progress.StepIt(kStepsPerUnit);
    m_ports.progress.Pump(false);
    m_ports.progress.Pump(false);
    // Registration and batch files wait until the uninstaller exists, after every file entry has
    // been placed.
    if (!m_systemFiles.isEmpty())
        m_registration->RegisterSystemFiles(m_installFolder, m_systemFiles);
    m_ports.progress.Pump(false);
    if (!m_batchFiles.isEmpty()) {
        m_registration->RunBatchFiles(m_installFolder, m_batchFiles);
        for (const QString& name : m_batchFiles)
            m_journal.Forget(Join(m_installFolder, name));
    }
    return true;
}

bool InstallEngine::InstallFolderEntries() {
    m_ports.progress.SetMessage(kWorkingMessage);
    for (const QString& name : m_entries.folders) {
        const QString source = Join(m_folders.package, name);
        if (name.isEmpty() || !QFileInfo(source).isDir()) {
            Abandon(QStringLiteral("The package file %1 is missing.").arg(name));
            return false;
        }
        const QString target = Join(m_installFolder, name);
        // Each folder is made through the journal, so a roll-back removes it when empty.
        if (QString error; !m_journal.MakeFolder(target, &error)) {
            // Rolled back by the caller; the rest would be undone anyway.
            ShowError(error);
            m_aborted = true;
            return true;
        }
        // Per folder the log holds its path, the number of copied files, each copied path, then
        // the folder shortcut.
        m_log.WriteLine(target);
        const FolderEntryFiles listed = ListFolderEntry(m_folders.package, name);
        m_skipped.append(listed.skipped);
        QStringList copied;
        for (const QString& file : listed.files) {
            const QString to = Join(target, file);
            if (QString error; !CopyFile(Join(source, file), to, &error)) {
                Abandon(error);
                return false;
            }
            copied.append(to);
            // The pause falls between copies, never after the last file.
            if (copied.size() < listed.files.size())
                m_ports.loop.Sleep(kFolderFilePauseMs);
        }
        m_log.WriteLine(QString::number(copied.size()));
        for (const QString& path : copied)
            m_log.WriteLine(path);
        m_shortcuts->CreateFolderShortcut(name, m_installFolder, target);
        m_log.WriteLine(m_shortcuts->LastShortcut());
    }
    return true;
}

bool InstallEngine::CopyFile(const QString& from, const QString& to, QString* error) {
    // The target is prepared through the journal before anything is written to it.
    if (!m_journal.Prepare(to, error))
        return false;
    if (!QFile::copy(from, to)) {
        *error = QStringLiteral("Failed to install %1").arg(to);
        return false;
    }
    SetNormal(to);
    return true;
}

// A rename that replaces an older file at `to`; the older file is kept for a roll-back.
bool InstallEngine::ReplaceFile(const QString& from, const QString& to, QString* error) {
    // Renaming a file onto itself does nothing and succeeds.
    if (from == to)
        return true;
    if (!m_journal.Prepare(to, error))
        return false;
    // One retry: the target is deleted and, after a pause, the rename is tried again.
    if (!QFile::rename(from, to)) {
        QFile::remove(to);
        m_ports.loop.Sleep(kReplaceRetryMs);
        if (!QFile::rename(from, to)) {
            *error = QStringLiteral("Failed to install %1").arg(to);
            return false;
        }
    }
    m_journal.Forget(from);
    return true;
}

// Writable by its owner; the execute permission of the package file stays, so programs run.
void InstallEngine::SetNormal(const QString& path) {
    const QFileInfo info(path);
    // Links and missing paths are left alone; otherwise read and write for the owner and user are
    // added to the permissions already there.
    if (info.isSymLink() || !info.exists())
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner |
                                    QFile::ReadUser | QFile::WriteUser);
}

// Closes the progress before the error box, then rolls back.
void InstallEngine::Abandon(const QString& text) {
    m_ports.progress.Close();
    ShowError(text);
    RollBack();
}

bool InstallEngine::Finish() {
    m_log.Close();
    // Registry records come before the settings and the commit; if any is refused, everything
    // written so far is undone.
    if (QString error; !WriteUninstallRecords(&error)) {
        Abandon(error);
        return false;
    }
    if (m_registrySettingsPending) {
        m_ports.progress.SetMessage(
            QStringLiteral("Setting Application Environment............\n\nPlease wait........."));
        m_records->ApplyRegistrySettingsFile(m_installFolder);
        m_journal.Forget(Join(m_installFolder, RegistryRecords::kSettingsFile));
    }
    m_records->ApplySkinSettings(m_folders.package, m_installFolder);
    m_records->ApplyFolderSettings(m_folders.package, m_installFolder);
    m_ports.progress.Close();
    // After the commit the journal is settled; the version values below are only reported when
    // refused, not undone.
    m_journal.Commit();

    const QString& product = m_description.productName;
    const QString key = m_description.InstallationKey();
    QStringList notWritten = m_records->Refused();
    if (!m_store->WriteNumber(InstallerStore::kVersionNumber, key + QStringLiteral("Version"),
                              m_description.version))
        notWritten.append(
            StoreValueName(InstallerStore::kVersionNumber, key + QStringLiteral("Version")));
    if (!m_store->WriteNumber(InstallerStore::kBetaVer, key + QStringLiteral("Beta"),
                              m_description.betaVersion))
        notWritten.append(StoreValueName(InstallerStore::kBetaVer, key + QStringLiteral("Beta")));
    QString text =
        QStringLiteral("%1 and all of its components have been successfully installed on your "
                       "machine.\n\nShortcuts have been placed on your Desktop and StartMenu.")
            .arg(product);
    if (!notWritten.isEmpty())
        text += QStringLiteral("\n\nThese registry settings were not written:\n") +
                notWritten.join(QLatin1Char('\n'));
    if (!m_skipped.isEmpty())
        text += QStringLiteral("\n\nThese were not copied (folder entries copy plain files "
                               "only):\n") +
                m_skipped.join(QLatin1Char('\n'));
    // Anything left unwritten or uncopied turns the success box into a warning.
    const bool noted = !notWritten.isEmpty() || !m_skipped.isEmpty();
    m_ports.boxes.Show(text, QStringLiteral("%1 installed successfully..").arg(product),
                       noted ? MsgIcon::Warning : MsgIcon::Information, MsgButtons::Ok);
    return true;
}

// Root name, section key and entry joined by backslashes: the same form the record error in
// WriteUninstallRecords uses.
QString InstallEngine::StoreValueName(const QString& section, const QString& entry) {
    return platform::RegistryRootName(platform::RegistryRoot::CurrentUser) + QLatin1Char('\\') +
           InstallerStore::SectionKey(section) + QLatin1Char('\\') + entry;
}

// The mark goes last: while any of these is missing the installation must not read as
// installed. A value that cannot be written puts back those written before it.
bool InstallEngine::WriteUninstallRecords(QString* error) {
    using platform::RegistryRoot;
    using platform::RegistryValue;
    struct Record {
        RegistryRoot root;
        QString key;
        RegistryValue value;
    };
    const QString& product = m_description.productName;
    const QString entryKey = QLatin1String(SystemRegistration::kUninstallKey) + product;
    const Record records[] = {
        {RegistryRoot::CurrentUser, InstallerStore::SectionKey(InstallerStore::kSysDlls),
         RegistryValue::Dword(product + QStringLiteral("SystemDlls"),
                              static_cast<quint32>(m_systemFileCount))},
        {RegistryRoot::CurrentUser, InstallerStore::SectionKey(InstallerStore::kUninstallPath),
         RegistryValue::String(product + QStringLiteral("UninstallPath"), m_installFolder)},
        {RegistryRoot::LocalMachine, entryKey,
         RegistryValue::String(QStringLiteral("DisplayName"), product)},
        {RegistryRoot::LocalMachine, entryKey,
         RegistryValue::String(QStringLiteral("UninstallString"),
                               Join(m_installFolder, QStringLiteral("Uninstall.exe")))},
        {RegistryRoot::CurrentUser, InstallerStore::SectionKey(InstallerStore::kInstallations),
         RegistryValue::String(m_description.InstallationKey(),
                               QLatin1String(InstallerStore::kInstalled))},
    };
    platform::Registry& registry = m_ports.registry;
    // Read before any write, so a failure removes the uninstall entry only if this run created it.
    const bool entryExisted = registry.KeyExists(RegistryRoot::LocalMachine, entryKey);
    // Each written record paired with its previous value, or none when it had none. The pointers
    // stay valid because `records` outlives the loop.
    QList<std::pair<const Record*, std::optional<RegistryValue>>> written;
    for (const Record& record : records) {
        auto before = registry.ReadValue(record.root, record.key, record.value.name);
        if (registry.WriteValue(record.root, record.key, record.value)) {
            written.append({&record, std::move(before)});
            if (record.root == RegistryRoot::LocalMachine)
                m_ports.loop.Sleep(kEntryPauseMs);
            continue;
        }
        // Undone in reverse order: if the fourth record fails, UninstallPath and then
        // DisplayName... in fact DisplayName, UninstallPath and SystemDlls are put back in that
        // order. Results of the undo itself are ignored.
        for (auto it = written.crbegin(); it != written.crend(); ++it) {
            const Record& done = *it->first;
            if (it->second)
                static_cast<void>(registry.WriteValue(done.root, done.key, *it->second));
            else
                static_cast<void>(registry.DeleteValue(done.root, done.key, done.value.name));
        }
        if (!entryExisted)
            static_cast<void>(registry.DeleteKey(RegistryRoot::LocalMachine, entryKey));
        *error = QStringLiteral("Failed to write the registry value %1\\%2\\%3, which the "
                                "uninstaller needs. The installation has been undone.")
                     .arg(platform::RegistryRootName(record.root), record.key, record.value.name);
        return false;
    }
    return true;
}

void InstallEngine::RollBack() {
    // Before Begin has chosen a folder there is nothing to roll back.
    if (m_installFolder.isEmpty())
        return;
    m_ports.progress.Close();
    m_log.Close();
    // The log is closed and given a short pause before it is read back.
    m_ports.loop.Sleep(kLogPauseMs);
    if (auto log = TextLines::Read(Join(m_installFolder, UninstallLogWriter::kFileName))) {
        log->Next();
        log->Next();
        // An unreadable count removes nothing through the log; Undo below still runs.
        const int count = LineScanner(log->Next()).Number().value_or(0);
        for (int i = 0; i < count && !log->AtEnd(); ++i) {
            const QString path = log->Next();
            // A line reaches only what this installation placed, never a file of its own.
            if (!m_journal.Placed(path))
                continue;
            QFile::remove(path);
            // Each removed path is shown in its own box.
            m_ports.boxes.Show(path, QString(), MsgIcon::None, MsgButtons::Ok);
        }
    } else {
        // A log that cannot be read still goes on to reset Registration and undo the journal.
        ShowError(QStringLiteral("Installer has been corrupted."));
    }
    m_store->WriteText(InstallerStore::kRegistration,
                       m_description.productName + QStringLiteral("Registration"),
                       QStringLiteral("FALSE"));
    m_ports.loop.Sleep(kRollBackPauseMs);
    // The rest of what the installation placed (the log, batch files, settings file, system
    // files, the uninstaller) goes too; what it replaced comes back; the folders it made go
    // when empty.
    m_journal.Undo();
}
