#pragma once

#include "uninstall/core/RemovalScope.h"
#include "uninstall/core/UninstallLog.h"

#include <QString>
#include <QStringList>
#include <memory>

class InstallerStore;
class RemovalHost;

namespace platform {
class InstanceLock;
class MessageBoxes;
class MessageLoop;
class Registry;
class Shell;
} // namespace platform

// The places a removal reaches: the uninstaller's own folder (the installation folder) and
// the special folders of the user it runs for.
struct RemovalFolders {
    QString install;
    QString desktop;
    QString programsMenu;
    QString system;
    QString temp;

    static RemovalFolders ForProgram(const QString& installFolder);
};

// The uninstaller's logic: start-up checks over uninstall.log and the installer store, the
// removal of what the log names, and the exit steps that hand the rest to vanish.bat. Time,
// boxes, the registry and started programs come in through ports.
class RemovalEngine {
public:
    struct Ports {
        platform::MessageLoop& loop;
        platform::MessageBoxes& boxes;
        platform::Registry& registry;
        platform::Shell& shell;
    };

    // The wait for each started uninstall script; the pause before each item is 2 s less.
    static constexpr int kScriptDelayMs = 2500;
    static constexpr int kItemDelayMs = kScriptDelayMs - 2000;
    static constexpr int kStepsPerItem = 1000;

    // The program's exit codes: it ended without a removal (Cancel), it removed the
    // installation and started vanish.bat, or a check ended it and nothing was removed (a
    // start-up check, or a log that could not be used for the removal).
    static constexpr int kExitKept = 0;
    static constexpr int kExitRemoved = 1;
    static constexpr int kExitNotRemoved = 2;

    RemovalEngine(const Ports& ports, RemovalFolders folders);
    ~RemovalEngine();

    // False: a message has been shown and the program ends, nothing changed. A log that does
    // not hold together (UninstallLog) ends it here, before anything is deleted.
    bool StartUp();
    // Reads and checks the log again, then deletes what it names and marks the installation
    // removed; the refused lines are listed in a file in the temporary folder. False when the
    // log could not be read again or no longer holds together (a message has been shown):
    // nothing has changed, and the window closes.
    bool RemoveInstallation(RemovalHost& host);
    // After the removal's own message: how many log lines were not removed, why, and the file
    // that lists them (nothing when every line was removed).
    void ReportRefused();
    // The user left without uninstalling.
    void KeepInstallation();
    // The program's end: after a removal, the uninstall entry, the scripts and vanish.bat,
    // started to delete this program and its folder; the program's exit code.
    int ExitSteps();

    const QString& ProductName() const { return m_productName; }
    const QString& Title() const { return m_title; }
    const QStringList& UninstallScripts() const { return m_scripts; }
    bool RemovalDone() const { return m_removalDone; }
    // Log lines naming anything outside the installation's places: never deleted.
    const QStringList& Refused() const { return m_refused; }
    // Items within the scope whose deletion failed.
    const QStringList& Undeleted() const { return m_undeleted; }
    // The file in the temporary folder that lists them; empty when none was written.
    const QString& RefusedList() const { return m_refusedList; }
    QString VanishScriptPath() const;

    // The command line (the arguments joined by blanks) "AUTO" in any letter case: the
    // removal runs at once and without a window, as an upgrade starts it.
    static bool AutomaticMode(const QString& commandLine);
    // The status line for an item: "Deleting File : ....." or "Deleting Shortcut : .....".
    static QString DeletingText(const QString& path);
    static QString RefusedText(const QString& path);
    // The message that ends a removal with refused lines.
    QString RefusedSummary() const;
    // Why the refused lines were not removed.
    QString RefusedReason() const;

private:
    void ShowInformation(const QString& text);
    void ShowCannotInitialize();
    void ShowCannotInitializeWizard();
    QString LogPath() const;
    int SystemFileCount() const;
    bool FindUninstallScripts();
    void RunUninstallScripts();
    void RemoveItems(const QStringList& items);
    void RemoveFolderGroups(const QList<UninstallLog::FolderGroup>& groups);
    void KeepRefusedList();
    // A folder group's file or shortcut, after its pause.
    void DeleteItem(const QString& path);
    // Deletes one file or link when the scope allows it; refuses it otherwise.
    void Delete(const QString& path, bool showStatus);
    void Refuse(const QString& path);
    RemovalScope Scope() const;
    QString InstallationKey() const { return m_productName + m_installTag; }
    QString ProgramGroup() const;

    Ports m_ports;
    RemovalFolders m_folders;
    std::unique_ptr<InstallerStore> m_store;
    std::unique_ptr<platform::InstanceLock> m_lock;
    RemovalHost* m_host = nullptr;

    QString m_productName;
    QString m_installTag;
    QString m_title;
    QStringList m_scripts;
    QStringList m_refused;
    QStringList m_undeleted;
    QString m_refusedList;
    bool m_removalDone = false;
    bool m_removalStopped = false;
};
