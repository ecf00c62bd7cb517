// uninstall.log as anyone may have edited it, removed by the uninstaller: whatever the log
// says, nothing outside the installation's places is deleted. In the input, {D} stands for
// the installation folder, {G} for the program group, {K} for the desktop and {M} for the
// machine's root, so that the corpus reaches real paths. A desktop entry on the desktop may
// be the installation's; any other file there is the user's.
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
    WriteFileBytes(folders.system + "/lib.dll", "installed");
    const auto outside = [&] {
        return FolderSnapshot(machine + "/home")
               << QString::fromUtf8(ReadFileBytes(machine + "/opt/Other.txt"))
               << QString::fromUtf8(ReadFileBytes(folders.desktop + "/notes.txt"));
    };
    const QStringList before = outside();

    QString log = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    log.replace("{D}", folders.install)
        .replace("{G}", folders.programsMenu + "/App")
        .replace("{K}", folders.desktop)
        .replace("{M}", machine);
    WriteFileBytes(folders.install + "/uninstall.log", "App\r\nPro\r\n" + log.toUtf8());

    platform::Registry registry;
    InstallerStore(registry).WriteText("Installations", "AppPro", "Installed");
    VirtualMessageLoop loop;
    ScriptedMessageBoxes boxes;
    RecordingShell shell;
    QuietHost host;
    RemovalEngine engine({loop, boxes, registry, shell}, folders);
    if (engine.StartUp())
        engine.RemoveInstallation(host);

    if (outside() != before)
        __builtin_trap();
    return 0;
}
