#pragma once

#include "setup/core/InstallJournal.h"
#include "setup/core/PackageDescription.h"
#include "setup/core/PackageEntries.h"
#include "setup/core/UninstallLogWriter.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class InstallHost;
class InstallProgress;
class InstallerStore;
class RegistryRecords;
class Shortcuts;
class SystemRegistration;

namespace platform {
class InstanceLock;
class MessageBoxes;
class MessageLoop;
class Registry;
class Shell;
} // namespace platform

// The places an installation reaches besides its own folder.
struct InstallFolders {
    QString package;
    QString desktop;
    QString programsMenu;
    QString system;
    // The proposed base of the installation folder.
    QString programFiles;

    // This system's special folders around a package folder.
    static InstallFolders ForPackage(const QString& packageFolder);
};

// The installer's engine: start-up checks, the installation from the package folder with its
// uninstall log, shortcuts and registry records, the upgrade over an earlier installation and
// the roll-back of an abandoned one. It reaches screens, time, processes and the registry
// only through its ports.
class InstallEngine {
public:
    struct Ports {
        platform::MessageLoop& loop;
        platform::MessageBoxes& boxes;
        platform::Registry& registry;
        platform::Shell& shell;
        InstallHost& host;
        InstallProgress& progress;
    };

    enum class Outcome {
        Installed,
        // Given up before anything was copied (Cancel, a folder that cannot be made).
        Abandoned,
        // Given up after the installation began; what it did has been rolled back.
        Failed,
    };

    // The waiting screen of an upgrade polls the installer store at this period, closes this
    // long after the earlier installation reads "Uninstalled", and asks whether to go on when
    // it has waited the limit.
    static constexpr int kPollMs = 10000;
    static constexpr int kMarkSeenMs = 1500;
    static constexpr int kWaitLimitMs = 10 * 60 * 1000;
    // Events are dispatched at this period while the waiting screen is up: within each step
    // of its bar, so that the bar keeps its pace.
    static constexpr int kWaitSliceMs = 10;
    static constexpr int kFolderFilePauseMs = 500;
    static constexpr int kReplaceRetryMs = 10;

    // The program's exit status after an installation with this outcome.
    static int ExitCode(Outcome outcome);

    InstallEngine(const Ports& ports, InstallFolders folders);
    ~InstallEngine();

    // Reads the package description, refuses a second running installation of the product
    // and asks about an earlier installation. False: the program ends.
    bool StartUp(bool ctrlDown);
    // The Install button: destination, upgrade, files, shortcuts, registration, outcome.
    Outcome Install();
    // Undoes what the current installation has done so far.
    void RollBack();

    const PackageDescription& Description() const { return m_description; }
    bool SkipSplash() const { return m_skipSplash; }
    bool ReplacePrevious() const { return m_replacePrevious; }
    const QString& InstallFolder() const { return m_installFolder; }

private:
    void ShowError(const QString& text);
    QString PreviousInstallationQuestion() const;
    // The waiting screen's text about the earlier installation.
    QString WaitingText() const;
    void RemovePreviousInstallation();
    bool WaitForRemoval();
    // Waits through the message loop, so that the screens go on moving and drawing.
    void WaitPumping(int ms);
    bool Begin(const QString& destination);
    bool InstallFileEntries();
    bool ContinueAfterPump();
    bool InstallFileEntry(const QString& name);
    // The entry's own handling by its name; false when the installation was given up.
    bool HandleEntry(QString& name, QString& logLine, bool& noLog, bool& stepProgress);
    bool RenameEntry(QString& name, const QString& packedSuffix, const QString& finalSuffix,
                     QString& logLine);
    bool InstallUninstaller();
    bool InstallFolderEntries();
    // These two give the message to show in `error`.
    [[nodiscard]] bool CopyFile(const QString& from, const QString& to, QString* error);
    [[nodiscard]] bool ReplaceFile(const QString& from, const QString& to, QString* error);
    void SetNormal(const QString& path);
    // Shows why the installation cannot go on and rolls it back.
    void Abandon(const QString& text);
    // The records, the settings and the final message; false when the installation was rolled
    // back because the uninstaller's records cannot be written.
    bool Finish();
    [[nodiscard]] bool WriteUninstallRecords(QString* error);
    // "HKEY_CURRENT_USER\...\Section\Entry", to name an installer store value in a message.
    static QString StoreValueName(const QString& section, const QString& entry);

    Ports m_ports;
    InstallFolders m_folders;
    std::unique_ptr<InstallerStore> m_store;
    std::unique_ptr<RegistryRecords> m_records;
    std::unique_ptr<SystemRegistration> m_registration;
    std::unique_ptr<platform::InstanceLock> m_lock;

    PackageDescription m_description;
    bool m_skipSplash = false;
    int m_previousVersion = -1;
    int m_previousBeta = 0;
    bool m_replacePrevious = false;

    // One installation.
    QString m_installFolder;
    PackageEntries m_entries;
    UninstallLogWriter m_log;
    InstallJournal m_journal;
    std::unique_ptr<Shortcuts> m_shortcuts;
    QStringList m_systemFiles;
    QStringList m_batchFiles;
    int m_systemFileCount = 0;
    // What folder entries did not copy, with why.
    QStringList m_skipped;
    bool m_registrySettingsPending = false;
    bool m_aborted = false;
};
