#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Shell;
}

// What an installation registers with the system besides its files. (The entry in the
// system's list of installed software is one of the records the install engine writes and
// puts back together.)
class SystemRegistration {
public:
    static constexpr const char* kRegistrationTool = "regsvr32.exe";
    static constexpr const char* kUninstallKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    // The longest a started tool or batch file is waited for.
    static constexpr int kStartWaitMs = 3000;

    explicit SystemRegistration(platform::Shell& shell) : m_shell(shell) {}

    // Starts the package's registration tool once per component, with its full path.
    void RegisterSystemFiles(const QString& installFolder, const QStringList& systemFiles);
    // Starts each batch file (names relative to the installation folder), then deletes it.
    void RunBatchFiles(const QString& installFolder, const QStringList& batchFiles);

private:
    platform::Shell& m_shell;
};
