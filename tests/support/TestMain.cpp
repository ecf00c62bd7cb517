// Every test executable starts here: the process is sandboxed before Qt or any test
// looks at the environment, so no test can reach the real home, registry or temp folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Sandbox(const QString& root) {
    const QStringList folders{"home", "config", "data", "tmp", "registry", "runtime"};
    for (const QString& f : folders)
        QDir(root).mkpath(f);
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("TMPDIR", (root + "/tmp").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ORVAN_REGISTRY_DIR", (root + "/registry").toUtf8());
    qunsetenv("ORVAN_EXTRA_DRIVES");
    qunsetenv("ORVAN_DEVICE_PORT");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char** argv) {
    // Made before the sandbox, so it lives in the real temp folder and is removed at exit.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    Sandbox(sandbox.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
