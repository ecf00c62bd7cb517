#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// Points the home, the XDG folders, the temp folder and the registry folder into `root`,
// before Qt or a test looks at the environment: nothing run after it can reach the real
// home, registry or temp folder.
inline void SandboxEnvironment(const QString& root) {
    const QStringList folders{"home", "config", "data", "tmp", "registry", "runtime"};
    for (const QString& f : folders)
        QDir(root).mkpath(f);
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("TMPDIR", (root + "/tmp").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    QFile::setPermissions(root + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ORVAN_REGISTRY_DIR", (root + "/registry").toUtf8());
    qunsetenv("ORVAN_EXTRA_DRIVES");
    qunsetenv("ORVAN_DEVICE_PORT");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
