#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class MessageLoop;
class Registry;
class Shell;
} // namespace platform

// What an installation registers with the system besides its files.
class SystemRegistration {
public:
    static constexpr const char* kRegistrationTool = "regsvr32.exe";
    static constexpr const char* kUninstallKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    // The longest a started tool or batch file is waited for.
    static constexpr int kStartWaitMs = 3000;

    SystemRegistration(platform::Shell& shell, platform::Registry& registry,
                       platform::MessageLoop& loop)
        : m_shell(shell), m_registry(registry), m_loop(loop) {}

    // Starts the package's registration tool once per component, with its full path.
    void RegisterSystemFiles(const QString& installFolder, const QStringList& systemFiles);
    // Starts each batch file (names relative to the installation folder), then deletes it.
    void RunBatchFiles(const QString& installFolder, const QStringList& batchFiles);
    // The entry in the system's list of installed software.
    void WriteSystemUninstallEntry(const QString& productName, const QString& installFolder);

private:
    platform::Shell& m_shell;
    platform::Registry& m_registry;
    platform::MessageLoop& m_loop;
};
