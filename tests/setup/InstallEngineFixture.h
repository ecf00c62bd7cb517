#pragma once

#include "platform/Registry.h"
#include "setup/core/InstallEngine.h"
#include "setup/core/InstallerStore.h"
#include "setup/core/UnattendedInstall.h"
#include "tests/setup/ScriptedProgress.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/VirtualMessageLoop.h"

#include <QDir>
#include <memory>

// An install engine over a made-up package, with every folder it reaches inside one sandbox
// ("machine"): package, desktop, programs menu, system folder and program files.
class InstallEngineFixture : public RegistrySandbox {
protected:
    InstallEngineFixture() {
        m_folders = {m_machine.File("package"), m_machine.File("Desktop"),
                     m_machine.File("applications"), m_machine.File("system"),
                     m_machine.File("opt")};
        QDir().mkpath(m_folders.package);
        QDir().mkpath(m_folders.programFiles);
    }

    // setup.cfg, the uninstaller and each named file (content: its name) in the package.
    void MakePackage(const QByteArray& description, const QStringList& files) {
        WriteFileBytes(Package("setup.cfg"), description);
        WriteFileBytes(Package("setup.un"), "#!/bin/sh\n# uninstaller\n");
        QFile::setPermissions(Package("setup.un"),
                              QFile::permissions(Package("setup.un")) | QFile::ExeOwner);
        for (const QString& name : files) {
            QDir().mkpath(QFileInfo(Package(name)).path());
            WriteFileBytes(Package(name), "content of " + name.toUtf8());
        }
    }
    QString Package(const QString& name) const { return m_folders.package + "/" + name; }

    InstallEngine& Engine() {
        if (!m_engine)
            m_engine = std::make_unique<InstallEngine>(
                InstallEngine::Ports{m_loop, m_boxes, m_registry, m_shell, *m_hostInUse,
                                     m_progress},
                m_folders);
        return *m_engine;
    }
    // A later run of setup: a new engine over the same machine.
    void RestartSetup() {
        m_engine.reset();
        m_boxes.Clear();
    }

    InstallEngine::Outcome StartAndInstall() {
        if (!Engine().StartUp(false))
            return InstallEngine::Outcome::Abandoned;
        return Engine().Install();
    }

    QString Status(const QString& key) {
        return InstallerStore(m_registry).ReadText(InstallerStore::kInstallations, key);
    }
    QStringList LogLines(const QString& installFolder) const {
        const QString text = QString::fromUtf8(ReadFileBytes(installFolder + "/uninstall.log"));
        QStringList lines = text.split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& box : m_boxes.Shown())
            texts.append(box.text);
        return texts;
    }
    // The machine without its package folder.
    QStringList Machine() const { return Without(FolderSnapshot(m_machine.Path()), {"package"}); }

    SandboxDir m_machine;
    InstallFolders m_folders;
    VirtualMessageLoop m_loop;
    ScriptedMessageBoxes m_boxes;
    platform::Registry m_registry;
    RecordingShell m_shell;
    UnattendedHost m_host;
    // The screens the engine drives: none, unless a test puts the wizard's in.
    InstallHost* m_hostInUse = &m_host;
    ScriptedProgress m_progress;
    std::unique_ptr<InstallEngine> m_engine;
};
