#include "setup/core/InstallEngine.h"

#include "platform/InstanceLock.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"
#include "platform/Shell.h"
#include "platform/SpecialFolders.h"
#include "setup/core/InstallHost.h"
#include "setup/core/InstallProgress.h"
#include "setup/core/InstallerStore.h"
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
constexpr int kStepsPerUnit = 1000;
constexpr int kLogPauseMs = 10;
constexpr int kRollBackPauseMs = 20;

QString Join(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// A package name stays inside `folder`: relative, no "..", and no symbolic link already on
// its way (a link would lead the copy somewhere else).
bool StaysInside(const QString& folder, const QString& name) {
    if (name.startsWith(QLatin1Char('/')))
        return false;
    QString path = folder;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String(".."))
            return false;
        path = Join(path, parts[i]);
        if (i + 1 < parts.size() && QFileInfo(path).isSymLink())
            return false;
    }
    return true;
}

} // namespace

InstallFolders InstallFolders::ForPackage(const QString& packageFolder) {
    return {packageFolder, platform::DesktopFolder(), platform::ProgramsMenuFolder(),
            platform::SystemFolder(), platform::ProgramFilesFolder()};
}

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

InstallEngine::InstallEngine(const Ports& ports, InstallFolders folders)
    : m_ports(ports), m_folders(std::move(folders)),
      m_store(std::make_unique<InstallerStore>(ports.registry)),
      m_records(std::make_unique<RegistryRecords>(ports.registry, ports.loop)),
      m_registration(
          std::make_unique<SystemRegistration>(ports.shell, ports.registry, ports.loop)) {}

InstallEngine::~InstallEngine() = default;

void InstallEngine::ShowError(const QString& text) {
    m_ports.boxes.Show(text, kInstallError, MsgIcon::Error, MsgButtons::Ok);
}

bool InstallEngine::StartUp(bool ctrlDown) {
    const auto description = ReadPackageDescription(m_folders.package);
    // A product name that is no single folder name would put the installation elsewhere.
    if (!description || !IsUsableProductName(description->productName)) {
        ShowError(QStringLiteral("Can't initialize installer"));
        return false;
    }
    m_description = *description;
    const QString& product = m_description.productName;
    const QString title = QStringLiteral("Installing ") + product;
    m_lock = std::make_unique<platform::InstanceLock>(title);
    if (!m_lock->TryLock()) {
        m_ports.boxes.Show(QStringLiteral("Installation of ") + product +
                               QStringLiteral(" is already running..."),
                           title, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    const QString key = m_description.InstallationKey();
    if (m_store->ReadText(InstallerStore::kInstallations, key) == InstallerStore::kInstalled) {
        m_previousVersion = m_store->ReadNumber(InstallerStore::kVersionNumber,
                                                key + QStringLiteral("Version"), -1);
        m_previousBeta =
            m_store->ReadNumber(InstallerStore::kBetaVer, key + QStringLiteral("Beta"), 0);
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
    const auto destination = m_ports.host.ChooseDestination(m_folders.programFiles);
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
    m_ports.progress.SetRange(0, (qint64(m_unitCount) + 1) * kStepsPerUnit);
    m_ports.progress.Pump(false);

    if (!InstallFileEntries())
        return Outcome::Failed;
    if (!m_aborted && !InstallUninstaller())
        return Outcome::Failed;
    if (!m_aborted && m_folderEntriesPresent && !InstallFolderEntries())
        return Outcome::Failed;
    if (m_aborted) {
        // A shortcut or folder that could not be made: the message has been shown.
        RollBack();
        return Outcome::Failed;
    }
    if (!m_log.Intact()) {
        Abandon(QStringLiteral("Failed to write %1")
                    .arg(Join(m_installFolder, UninstallLogWriter::kFileName)));
        return Outcome::Failed;
    }
    Finish();
    return Outcome::Installed;
}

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
    if (oldFolder.isEmpty())
        return;
    const QString uninstaller = Join(oldFolder, QStringLiteral("Uninstall.exe"));
    // Either spelling: this file system tells them apart.
    const bool logged = QFileInfo::exists(Join(oldFolder, UninstallLogWriter::kFileName)) ||
                        QFileInfo::exists(Join(oldFolder, UninstallLogWriter::kOlderFileName));
    if (!QFileInfo(uninstaller).isFile() || !logged)
        return;
    m_ports.shell.Open(uninstaller, QStringLiteral("AUTO"), oldFolder, 0);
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
    if (m_ports.boxes.Show(question, QStringLiteral("Installing ") + m_description.productName,
                           MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
        m_aborted = true;
}

bool InstallEngine::WaitForRemoval() {
    const QString key = m_description.InstallationKey();
    for (int waited = 0; waited < kWaitLimitMs; waited += kPollMs) {
        for (int slice = 0; slice < kPollMs; slice += kWaitSliceMs) {
            m_ports.loop.Sleep(kWaitSliceMs);
            m_ports.progress.Pump(false);
        }
        if (m_store->ReadText(InstallerStore::kInstallations, key) ==
            InstallerStore::kUninstalled) {
            m_ports.host.ShowRemovalDone();
            m_ports.loop.Sleep(kMarkSeenMs);
            return true;
        }
    }
    return false;
}

bool InstallEngine::Begin(const QString& destination) {
    m_installFolder = InstallationFolder(destination, m_description.productName);
    m_journal = InstallJournal();
    m_systemFiles.clear();
    m_batchFiles.clear();
    m_systemFileCount = 0;
    m_registrySettingsPending = false;
    if (!QFileInfo(m_installFolder).isDir() && !m_journal.MakeFolder(m_installFolder)) {
        ShowError(QStringLiteral("Failed to create directory"));
        m_journal.Undo();
        m_aborted = true;
        return false;
    }
    m_journal.Begin(m_installFolder);
    m_lines = TextLines::Read(Join(m_folders.package, PackageDescription::kFileName));
    if (!m_lines) {
        ShowError(QStringLiteral("Installer has been corrupted."));
        m_journal.Undo();
        return false;
    }
    m_lines->Next();
    m_lines->Next();
    LineScanner counts(m_lines->Next());
    const auto units = counts.Number();
    const auto folders = counts.Number();
    m_unitCount = units.value_or(0);
    m_folderCount = folders.value_or(0);
    m_folderEntriesPresent = units && folders;

    const bool logged =
        m_journal.Prepare(Join(m_installFolder, UninstallLogWriter::kFileName)) &&
        m_log.Create(m_installFolder, m_description.productName, m_description.installTag) &&
        m_log.WriteLine(QStringLiteral("%1 %2").arg(qint64(m_unitCount) + 1).arg(m_folderCount));
    if (!logged) {
        m_log.Close();
        m_journal.Undo();
        ShowError(QStringLiteral("Failed to write %1")
                      .arg(Join(m_installFolder, UninstallLogWriter::kFileName)));
        return false;
    }
    m_shortcuts = std::make_unique<Shortcuts>(m_ports.boxes, m_journal, m_description.productName,
                                              m_folders.desktop, m_folders.programsMenu);
    return true;
}

bool InstallEngine::InstallFileEntries() {
    m_bound = m_unitCount;
    if (m_bound > 0) {
        for (int i = 0; !m_aborted;) {
            if (!ContinueAfterPump() || !InstallFileEntry(m_lines->Next()))
                return false;
            if (++i >= m_bound)
                break;
        }
    }
    // A settings file listed right after the counted entries counts no unit of its own, so
    // the count cannot reach it; it is an entry all the same.
    if (!m_aborted && m_lines->Peek().compare(QLatin1String(RegistryRecords::kSettingsFile),
                                              Qt::CaseInsensitive) == 0)
        return ContinueAfterPump() && InstallFileEntry(m_lines->Next());
    return true;
}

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
    if (!StaysInside(m_installFolder, name)) {
        Abandon(
            QStringLiteral("The package file %1 lies outside the installation folder.").arg(name));
        return false;
    }
    const QString source = Join(m_folders.package, name);
    if (name.isEmpty() || !QFileInfo(source).isFile()) {
        Abandon(QStringLiteral("The package file %1 is missing.").arg(name));
        return false;
    }
    QString logLine = Join(m_installFolder, name);
    if (!CopyFile(source, logLine)) {
        Abandon(QStringLiteral("Failed to install %1").arg(logLine));
        return false;
    }
    QString current = name;
    bool noLog = false;
    bool stepProgress = true;
    if (!HandleEntry(current, logLine, noLog, stepProgress))
        return false;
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
        ++m_bound;
    }
    if (suffix == QLatin1String(".dll") || suffix == QLatin1String(".ocx")) {
        const QString systemPath = Join(m_folders.system, QFileInfo(name).fileName());
        if (!CopyFile(installed, systemPath)) {
            Abandon(QStringLiteral("Failed to install %1").arg(systemPath));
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
        --m_bound;
        m_ports.progress.StepIt(kStepsPerUnit);
    } else if (suffix == QLatin1String(".exe") || name.right(4) == QLatin1String(".htm")) {
        if (!m_shortcuts->CreateDesktopShortcut(name, m_installFolder, logLine)) {
            m_aborted = true;
            return true;
        }
        m_log.WriteLine(m_shortcuts->LastShortcut());
        m_bound -= 2;
        m_ports.progress.StepIt(kStepsPerUnit);
        m_shortcuts->CreateProgramsShortcut(name, m_installFolder, logLine);
        m_log.WriteLine(m_shortcuts->LastShortcut());
        m_ports.progress.StepIt(kStepsPerUnit);
    } else if (suffix == QLatin1String(".ex_")) {
        if (!RenameEntry(name, suffix, QStringLiteral(".exe"), logLine))
            return false;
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
    if (!ReplaceFile(Join(m_installFolder, name), target)) {
        Abandon(QStringLiteral("Failed to install %1").arg(target));
        return false;
    }
    name = renamed;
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
    if (!CopyFile(source, staged) || !ReplaceFile(staged, uninstaller)) {
        Abandon(QStringLiteral("Failed to install %1").arg(uninstaller));
        return false;
    }
    m_shortcuts->CreateProgramsShortcut(QStringLiteral("Uninstall.exe"), m_installFolder,
                                        uninstaller);
    m_log.WriteLine(m_shortcuts->LastShortcut());
    m_ports.progress.StepIt(kStepsPerUnit);
    m_ports.progress.Pump(false);
    m_ports.progress.Pump(false);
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
    for (int i = 0; i < m_folderCount; ++i) {
        const QString name = m_lines->Next();
        if (!StaysInside(m_installFolder, name)) {
            Abandon(QStringLiteral("The package file %1 lies outside the installation folder.")
                        .arg(name));
            return false;
        }
        const QString source = Join(m_folders.package, name);
        if (name.isEmpty() || !QFileInfo(source).isDir()) {
            Abandon(QStringLiteral("The package file %1 is missing.").arg(name));
            return false;
        }
        const QString target = Join(m_installFolder, name);
        if (!QFileInfo(target).isDir() && !m_journal.MakeFolder(target)) {
            // Rolled back by the caller; the rest would be undone anyway.
            ShowError(QStringLiteral("Failed to create directory"));
            m_aborted = true;
            return true;
        }
        m_log.WriteLine(target);
        const QStringList files =
            QDir(source).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        QStringList copied;
        for (const QString& file : files) {
            const QString to = Join(target, file);
            if (!CopyFile(Join(source, file), to)) {
                Abandon(QStringLiteral("Failed to install %1").arg(to));
                return false;
            }
            copied.append(to);
            if (copied.size() < files.size())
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

bool InstallEngine::CopyFile(const QString& from, const QString& to) {
    if (!m_journal.Prepare(to) || !QFile::copy(from, to))
        return false;
    SetNormal(to);
    return true;
}

// A rename that replaces an older file at `to`; the older file is kept for a roll-back.
bool InstallEngine::ReplaceFile(const QString& from, const QString& to) {
    if (from == to)
        return true;
    if (!m_journal.Prepare(to))
        return false;
    if (!QFile::rename(from, to)) {
        QFile::remove(to);
        m_ports.loop.Sleep(kReplaceRetryMs);
        if (!QFile::rename(from, to))
            return false;
    }
    m_journal.Forget(from);
    return true;
}

// Writable by its owner; the execute permission of the package file stays, so programs run.
void InstallEngine::SetNormal(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.exists())
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner |
                                    QFile::ReadUser | QFile::WriteUser);
}

void InstallEngine::Abandon(const QString& text) {
    m_ports.progress.Close();
    ShowError(text);
    RollBack();
}

void InstallEngine::Finish() {
    m_log.Close();
    m_lines.reset();
    if (m_registrySettingsPending) {
        m_ports.progress.SetMessage(
            QStringLiteral("Setting Application Environment............\n\nPlease wait........."));
        m_records->ApplyRegistrySettingsFile(m_installFolder);
        m_journal.Forget(Join(m_installFolder, RegistryRecords::kSettingsFile));
    }
    m_records->ApplySkinSettings(m_folders.package, m_installFolder);
    m_records->ApplyFolderSettings(m_folders.package, m_installFolder);
    m_registration->WriteSystemUninstallEntry(m_description.productName, m_installFolder);
    m_ports.progress.Close();
    m_journal.Commit();

    const QString& product = m_description.productName;
    const QString key = m_description.InstallationKey();
    m_store->WriteText(InstallerStore::kInstallations, key, InstallerStore::kInstalled);
    m_store->WriteNumber(InstallerStore::kSysDlls, product + QStringLiteral("SystemDlls"),
                         m_systemFileCount);
    m_store->WriteText(InstallerStore::kUninstallPath, product + QStringLiteral("UninstallPath"),
                       m_installFolder);
    m_store->WriteNumber(InstallerStore::kVersionNumber, key + QStringLiteral("Version"),
                         m_description.version);
    m_store->WriteNumber(InstallerStore::kBetaVer, key + QStringLiteral("Beta"),
                         m_description.betaVersion);
    m_ports.boxes.Show(
        QStringLiteral("%1 and all of its components have been successfully installed on your "
                       "machine.\n\nShortcuts have been placed on your Desktop and StartMenu.")
            .arg(product),
        QStringLiteral("%1 installed successfully..").arg(product), MsgIcon::Information,
        MsgButtons::Ok);
}

void InstallEngine::RollBack() {
    if (m_installFolder.isEmpty())
        return;
    m_ports.progress.Close();
    m_log.Close();
    m_lines.reset();
    m_ports.loop.Sleep(kLogPauseMs);
    if (auto log = TextLines::Read(Join(m_installFolder, UninstallLogWriter::kFileName))) {
        log->Next();
        log->Next();
        const int count = LineScanner(log->Next()).Number().value_or(0);
        for (int i = 0; i < count && !log->AtEnd(); ++i) {
            const QString path = log->Next();
            // A line reaches only what this installation placed, never a file of its own.
            if (!m_journal.Placed(path))
                continue;
            QFile::remove(path);
            m_ports.boxes.Show(path, QString(), MsgIcon::None, MsgButtons::Ok);
        }
    } else {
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
