#include "setup/core/SystemRegistration.h"

#include "platform/MessageLoop.h"
#include "platform/Registry.h"
#include "platform/Shell.h"

#include <QFile>

namespace {

constexpr int kWritePauseMs = 20;

QString Quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

void SystemRegistration::RegisterSystemFiles(const QString& installFolder,
                                             const QStringList& systemFiles) {
    const QString tool = installFolder + QLatin1Char('/') + kRegistrationTool;
    for (const QString& path : systemFiles)
        m_shell.Open(tool, Quoted(path), installFolder, kStartWaitMs);
}

void SystemRegistration::RunBatchFiles(const QString& installFolder,
                                       const QStringList& batchFiles) {
    for (const QString& name : batchFiles) {
        const QString path = installFolder + QLatin1Char('/') + name;
        m_shell.Open(path, QString(), installFolder, kStartWaitMs);
        QFile::remove(path);
        // The companion file a shell may make for a batch file.
        QFile::remove(path.chopped(4) + QStringLiteral(".pif"));
    }
}

void SystemRegistration::WriteSystemUninstallEntry(const QString& productName,
                                                   const QString& installFolder) {
    const QString key = QLatin1String(kUninstallKey) + productName;
    const auto root = platform::RegistryRoot::LocalMachine;
    if (m_registry.WriteString(root, key, QStringLiteral("DisplayName"), productName))
        m_loop.Sleep(kWritePauseMs);
    if (m_registry.WriteString(root, key, QStringLiteral("UninstallString"),
                               installFolder + QStringLiteral("/Uninstall.exe")))
        m_loop.Sleep(kWritePauseMs);
}
