#pragma once

#include "platform/DesktopEntry.h"
#include "platform/Registry.h"
#include "setup/core/InstallerStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/VirtualMessageLoop.h"
#include "uninstall/core/RemovalEngine.h"
#include "uninstall/core/RemovalHost.h"

#include <QDir>
#include <functional>
#include <memory>

// The virtual clock, with something to do at each pause: what happens while the removal
// waits (a click, a key, a second program).
class PausingLoop : public VirtualMessageLoop {
public:
    void Sleep(int ms) override {
        VirtualMessageLoop::Sleep(ms);
        if (onSleep)
            onSleep();
    }
    std::function<void()> onSleep;
};

// Records what the removal shows in the window.
class RecordingRemovalHost : public RemovalHost {
public:
    void ShowStatus(const QString& text) override { statuses.append(text); }
    void SetProgressRange(qint64 upper) override {
        range = upper;
        pos = 0;
    }
    void StepProgress(qint64 steps) override { pos += steps; }

    QStringList statuses;
    qint64 range = -1;
    qint64 pos = 0;
};

// An installation of "App" (tag "Pro") in a sandboxed machine: its folder opt/App, the desktop,
// the programs menu with the program group, the system folder and the temporary folder, with
// a user's files around them: among them another program's desktop entry and another
// product's component in the system folder.
class RemovalFixture : public RegistrySandbox {
protected:
    RemovalFixture() {
        m_folders = {Path("opt/App"), Path("Desktop"), Path("applications"), Path("system"),
                     Path("tmp")};
        for (const QString& folder : {m_folders.install, m_folders.desktop, m_folders.programsMenu,
                                      m_folders.system, m_folders.temp, Path("home"), Path("etc")})
            QDir().mkpath(folder);
        WriteFileBytes(Path("home/.bashrc"), "a user's shell settings");
        WriteFileBytes(Path("Desktop/Mine.desktop"), "a user's launcher");
        WriteFileBytes(Path("Desktop/notes.txt"), "a user's notes");
        WriteFileBytes(Path("Desktop/other-app.desktop"),
                       platform::DesktopEntryText({"Other", "", "/usr/bin/other-app", "/", false}));
        WriteFileBytes(Path("system/shared.ocx"), "another product's component");
        WriteFileBytes(Path("applications/mine.desktop"), "a user's menu entry");
        WriteFileBytes(Path("opt/Other.txt"), "another product");
        WriteFileBytes(Path("etc/passwd"), "root:x:0:0");
        WriteFileBytes(Install("Uninstall.exe"), "the uninstaller");
        MarkInstalled();
    }

    QString Path(const QString& relative) const { return m_machine.File(relative); }
    QString Install(const QString& name) const { return m_folders.install + "/" + name; }
    QString Group() const { return m_folders.programsMenu + "/App"; }

    void MarkInstalled() {
        InstallerStore(m_registry).WriteText("Installations", "AppPro", "Installed");
    }
    QString Status() const {
        return InstallerStore(m_registry).ReadText("Installations", "AppPro", "<none>");
    }
    // uninstall.log from its lines, CR LF ended as setup writes them.
    void WriteLog(const QStringList& lines) {
        WriteFileBytes(Install("uninstall.log"), (lines.join("\r\n") + "\r\n").toUtf8());
    }
    // Installed files (content: their names) at the given places; a shortcut "X.desktop" is
    // the desktop entry setup makes for the installed program X.exe.
    void Place(const QStringList& paths) {
        for (const QString& path : paths) {
            QDir().mkpath(QFileInfo(path).path());
            const QFileInfo info(path);
            if (info.suffix() == "desktop")
                WriteFileBytes(
                    path, platform::DesktopEntryText({info.completeBaseName(), "",
                                                      Install(info.completeBaseName() + ".exe"),
                                                      m_folders.install, false}));
            else
                WriteFileBytes(path, "installed " + info.fileName().toUtf8());
        }
    }

    RemovalEngine& Engine() {
        if (!m_engine)
            m_engine = std::make_unique<RemovalEngine>(
                RemovalEngine::Ports{m_loop, m_boxes, m_registry, m_shell}, m_folders);
        return *m_engine;
    }
    bool StartAndRemove() { return Engine().StartUp() && Engine().RemoveInstallation(m_host); }

    QStringList Machine() const { return FolderSnapshot(m_machine.Path()); }
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& box : m_boxes.Shown())
            texts.append(box.text);
        return texts;
    }

    SandboxDir m_machine;
    RemovalFolders m_folders;
    PausingLoop m_loop;
    ScriptedMessageBoxes m_boxes;
    mutable platform::Registry m_registry;
    RecordingShell m_shell;
    RecordingRemovalHost m_host;
    std::unique_ptr<RemovalEngine> m_engine;
};
