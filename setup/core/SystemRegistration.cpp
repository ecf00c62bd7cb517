/*
 * Runs external programs through the platform shell. It starts the registration tool from the
 * installation folder once for each listed component, and starts each listed batch file. Every
 * program starts in the installation folder and is waited for at most kStartWaitMs.
 */
#include "setup/core/SystemRegistration.h"

#include "platform/Shell.h"

#include <QFile>

namespace {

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
        // The companion name is made by dropping the last four characters: "run.bat" gives
        // "run.pif".
        QFile::remove(path);
        // The companion file a shell may make for a batch file.
        QFile::remove(path.chopped(4) + QStringLiteral(".pif"));
    }
}
