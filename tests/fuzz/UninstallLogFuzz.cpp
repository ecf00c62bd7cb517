// uninstall.log as anyone may have edited it, removed by the uninstaller: whatever the log
// says, nothing outside what the installation made is deleted, and a log the start-up refuses
// changes nothing at all. In the input, {D} stands for the installation folder, {G} for the
// program group, {K} for the desktop, {S} for the system folder and {M} for the machine's root,
// so that the corpus reaches real paths. A desktop entry on the desktop that leads into the
// installation folder may be the installation's; any other file there is the user's, and the
// system folder's components are shared.
#include "platform/DesktopEntry.h"
#include "platform/Registry.h"
#include "setup/core/InstallerStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/VirtualMessageLoop.h"
#include "uninstall/core/RemovalEngine.h"
#include "uninstall/core/RemovalHost.h"

#include <QDir>
#include <cstdint>

namespace {

class QuietHost : public RemovalHost {
public:
    void ShowStatus(const QString&) override {}
    void SetProgressRange(qint64) override {}
    void StepProgress(qint64) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString machine = QDir::tempPath() + "/machine";
    QDir(machine).removeRecursively();
    const RemovalFolders folders{machine + "/opt/App", machine + "/Desktop",
                                 machine + "/applications", machine + "/system", machine + "/tmp"};
    for (const QString& folder : {folders.install, folders.desktop, folders.programsMenu + "/App",
                                  folders.system, folders.temp, machine + "/home"})
        QDir().mkpath(folder);
    // What the log may never reach, and what the installation placed.
    WriteFileBytes(machine + "/home/.bashrc", "a user's settings");
    WriteFileBytes(folders.desktop + "/notes.txt", "a user's notes");
    WriteFileBytes(machine + "/opt/Other.txt", "another product");
    QFile::link(machine + "/home", folders.install + "/out");
    WriteFileBytes(folders.install + "/Uninstall.exe", "the uninstaller");
    WriteFileBytes(folders.install + "/App.exe", "installed");
    WriteFileBytes(folders.desktop + "/App.desktop",
                   platform::DesktopEntryText(
                       {"App", "", folders.install + "/App.exe", folders.install, false}));
    WriteFileBytes(folders.desktop + "/other-app.desktop",
                   platform::DesktopEntryText({"Other", "", "/usr/bin/other", "/", false}));
    WriteFileBytes(folders.system + "/lib.dll", "another product's component");
    const auto outside = [&] {
        return FolderSnapshot(machine + "/home")
               << FolderSnapshot(folders.system)
               << QString::fromUtf8(ReadFileBytes(machine + "/opt/Other.txt"))
               << QString::fromUtf8(ReadFileBytes(folders.desktop + "/notes.txt"))
               << QString::fromUtf8(ReadFileBytes(folders.desktop + "/other-app.desktop"));
    };
    const QStringList before = outside();

    QString log = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    log.replace("{D}", folders.install)
        .replace("{G}", folders.programsMenu + "/App")
        .replace("{K}", folders.desktop)
        .replace("{S}", folders.system)
        .replace("{M}", machine);
    WriteFileBytes(folders.install + "/uninstall.log", "App\r\nPro\r\n" + log.toUtf8());

    platform::Registry registry;
    InstallerStore(registry).WriteText("Installations", "AppPro", "Installed");
    VirtualMessageLoop loop;
    ScriptedMessageBoxes boxes;
    RecordingShell shell;
    QuietHost host;
    RemovalEngine engine({loop, boxes, registry, shell}, folders);
    const QStringList whole = FolderSnapshot(machine);
    if (!engine.StartUp()) {
        if (FolderSnapshot(machine) != whole)
            __builtin_trap();
        return 0;
    }
    engine.RemoveInstallation(host);

    if (outside() != before)
        __builtin_trap();
    return 0;
}
