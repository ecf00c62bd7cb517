/*
 * A gtest fixture that gives each test a sandbox folder tree acting as a whole machine. The tree
 * holds a home, XDG config and data folders, a runtime folder, a temporary folder, a registry
 * folder and a package folder, with sentinel files beside each place an installation writes. A
 * test first fills the package folder with CopyBuiltPackage or MakePackage. It then runs setup or
 * another program through RunProgram, which points the environment into the sandbox and captures
 * stderr and stdout. Results are checked through the uninstall log, registry reads via
 * platform::Registry, and Outside. Outside snapshots the tree minus the places an installation may
 * change, so two snapshots compare everything else.
 */
#pragma once

// A sandboxed machine for the real setup and Uninstall programs: its own HOME, XDG folders,
// TMPDIR and registry folder, with sentinel files around everything they may touch.
#include "platform/Registry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/SandboxDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

class MachineFixture : public ::testing::Test {
protected:
    MachineFixture() {
        for (const char* folder : {"home/Desktop", "config", "data/applications", "tmp", "runtime",
                                   "registry", "package", "opt/Other"})
            QDir().mkpath(Path(folder));
        // XDG runtime folders must be owner-only (0700) under the XDG base directory rules.
        QFile::setPermissions(Path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Sentinels: a user's files next to every place an installation writes.
        WriteFileBytes(Path("opt/Other/keep.txt"), "another product");
        WriteFileBytes(Path("home/Desktop/Mine.desktop"), "a user's own launcher");
        WriteFileBytes(Path("data/applications/mine.desktop"), "a user's own menu entry");
        WriteFileBytes(Path("home/notes.txt"), "a user's file");
        // A hive file an installation must not touch; tests compare its bytes afterwards.
        WriteFileBytes(Path("registry/HKEY_USERS.reg"), "untouched hive");
    }

    QString Path(const QString& relative) const { return m_machine.File(relative); }
    QString Package(const QString& name) const { return Path("package/" + name); }
    QString Folder(const QString& product) const { return Path("opt/" + product); }

    // The built package folder, copied.
    void CopyBuiltPackage() {
        // ORVAN_PACKAGE_DIR is fixed at build time. Only plain files are copied, and a failed copy
        // ends the call through ASSERT.
        const QDir built(ORVAN_PACKAGE_DIR);
        for (const QString& name : built.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(built.filePath(name), Package(name))) << name.toStdString();
    }
    // A made-up package around the real setup program and uninstaller.
    void MakePackage(const QByteArray& description, const QMap<QString, QByteArray>& files) {
        // The real setup program and uninstaller go in beside a made-up setup.cfg, so the real
        // code reads the test's description.
        ASSERT_TRUE(QFile::copy(ORVAN_SETUP_PATH, Package("setup")));
        ASSERT_TRUE(QFile::copy(QString(ORVAN_PACKAGE_DIR) + "/setup.un", Package("setup.un")));
        WriteFileBytes(Package("setup.cfg"), description);
        for (auto it = files.begin(); it != files.end(); ++it) {
            // Names such as "Skins/a.bmp" need their parent folder made first.
            QDir().mkpath(QFileInfo(Package(it.key())).path());
            WriteFileBytes(Package(it.key()), it.value());
            // Content starting with "#!" is a script. It gets the owner execute bit so an
            // installation can run it.
            if (it.value().startsWith("#!"))
                QFile::setPermissions(Package(it.key()),
                                      QFile::permissions(Package(it.key())) | QFile::ExeOwner);
        }
    }

    int RunSetup(const QStringList& arguments) { return RunProgram(Package("setup"), arguments); }

    // Runs `program` in the sandboxed machine; its exit status, -1 when it crashed.
    int RunProgram(const QString& program, const QStringList& arguments) {
        // The rest of the environment is inherited. Every folder setup may write to is redirected
        // into the sandbox.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", Path("home"));
        environment.insert("XDG_CONFIG_HOME", Path("config"));
        environment.insert("XDG_DATA_HOME", Path("data"));
        environment.insert("XDG_RUNTIME_DIR", Path("runtime"));
        environment.insert("TMPDIR", Path("tmp"));
        environment.insert("ORVAN_REGISTRY_DIR", Path("registry"));
        // Removed, so an inherited value cannot send desktop entries outside the sandbox.
        environment.remove("XDG_DESKTOP_DIR");
        QProcess setup;
        setup.setProcessEnvironment(environment);
        setup.setWorkingDirectory(Path("home"));
        setup.start(program, arguments);
        // A run that takes over a minute fails the test, but its output is still read.
        EXPECT_TRUE(setup.waitForFinished(60000));
        m_errors = QString::fromLocal8Bit(setup.readAllStandardError());
        m_output = QString::fromLocal8Bit(setup.readAllStandardOutput());
        // A crash has no meaningful exit code, so −1 stands apart from any status setup returns.
        return setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
    }
    // opt is the base folder. The product's own folder is made inside it.
    int Install() { return RunSetup({"--silent", "--dir", Path("opt")}); }

    QStringList LogLines(const QString& folder) const {
        // Lines end in CRLF, so splitting leaves an empty last element, which is dropped. A
        // missing or empty log gives an empty list.
        QStringList lines =
            QString::fromUtf8(ReadFileBytes(folder + "/uninstall.log")).split("\r\n");
        lines.removeLast();
        return lines;
    }
    // The machine apart from the places listed.
    QStringList Outside(const QStringList& places) const {
        // Snapshots the whole sandbox with the listed places removed, so two calls differ only if
        // something else changed.
        return Without(FolderSnapshot(m_machine.Path()), places);
    }
    // Runs the external desktop-file-validate tool. An empty result means it exited 0 with nothing
    // on stdout, and a tool that did not finish gives a message.
    static QString ValidatorComplaints(const QString& path) {
        QProcess validator;
        validator.start("desktop-file-validate", {path});
        if (!validator.waitForFinished())
            return "desktop-file-validate did not run";
        const QString output = QString::fromUtf8(validator.readAllStandardOutput());
        return validator.exitCode() == 0 && output.isEmpty() ? QString() : output;
    }
    QString Store(const QString& section, const QString& entry) const {
        return platform::Registry(Path("registry"))
            .ReadString(platform::RegistryRoot::CurrentUser,
                        "Software\\Brisk_Installer\\Setup\\" + section, entry)
            .value_or("<none>");
    }

    SandboxDir m_machine;
    QString m_errors;
    QString m_output;
};

// Places a finished installation of `product` writes: its folder, menu folder and desktop
// entries, the system folder, the hives it changes, its lock; and the package.
inline QStringList InstallationPlaces(const QString& product, const QStringList& desktopEntries) {
    // package, runtime and tmp are listed because the test and setup themselves change them.
    QStringList places{"package",
                       "opt/" + product,
                       "data/applications/" + product,
                       "data/orvan",
                       "registry/HKEY_CURRENT_USER.reg",
                       "registry/HKEY_LOCAL_MACHINE.reg",
                       "runtime",
                       "tmp"};
    for (const QString& entry : desktopEntries)
        places.append("home/Desktop/" + entry);
    return places;
}
