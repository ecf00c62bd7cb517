/*
 * Decides at start-up where the image root is and who the current patient is. Run reads
 * "FirstTime". On a first run, or after the user agrees to recreate a lost root, it builds Backup,
 * Guest, the patient list and Guest's counter, and then sets "FirstTime" to "1". On later runs it
 * recreates Backup and Guest when missing. When the patient list needs a rebuild, it asks the host
 * to rebuild it. MakeCurrent shows a chosen patient in the title and stores it as "CurPatId".
 */
#include "imager/core/StartupFolderCheck.h"

#include "imager/core/PatientStore.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/StartupHost.h"

#include <QDir>
#include <QFileInfo>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

constexpr const char* kGuest = PatientStore::kGuest;
constexpr const char* kNotSetUp = "0";
constexpr const char* kSetUp = "1";

constexpr const char* kMissingRootText = "Cannot find the 'OrvanImages' folder....\nA new folder "
                                         "will be created....\nDo you want to continue ?";
constexpr const char* kMissingRootCaption = "Startup Error!!!";

QString ImageRootIn(const QString& directory) {
    return directory + QLatin1Char('/') + QLatin1String(StartupFolderCheck::kImageRootName);
}

} // namespace

StartupFolderCheck::StartupFolderCheck(SettingsStore& settings, platform::MessageBoxes& boxes,
                                       StartupHost& host)
    : m_settings(settings), m_boxes(boxes), m_host(host) {}

StartupFolders StartupFolderCheck::Run(const QString& defaultDirectory,
                                       const QString& currentDirectory,
                                       const QString& currentPatientId) {
    // Starts from the caller's directory and patient. `ok` stays true unless the user refuses to
    // recreate the root.
    StartupFolders folders{true, ImageRootIn(currentDirectory), currentDirectory, currentPatientId};
    // A missing entry reads as "0". Any other stored value counts as set up before.
    if (m_settings.ReadText(SettingsStore::kFirstTime, kNotSetUp) != QLatin1String(kNotSetUp)) {
        if (!QFileInfo::exists(folders.imageRoot)) {
            if (m_boxes.Show(QLatin1String(kMissingRootText), QLatin1String(kMissingRootCaption),
                             MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) {
                folders.ok = false;
                return folders;
            }
            // Recreated beside the program, not under the folder that lost it.
            folders.currentDirectory = defaultDirectory;
            folders.imageRoot = ImageRootIn(defaultDirectory);
            // Setting "0" again sends the recreated root through the first-run structure below.
            m_settings.WriteText(SettingsStore::kFirstTime, kNotSetUp);
        }
    } else {
        // On the first run the root is made under the current directory. mkdir returns false for
        // an existing folder, and that result is ignored.
        QDir().mkdir(folders.imageRoot);
    }
    // Read again because the branch above may have reset it to "0".
    if (m_settings.ReadText(SettingsStore::kFirstTime, kNotSetUp) == QLatin1String(kNotSetUp))
        CreateFirstRunStructure(folders);
    else
        RepairLaterRun(folders);
    return folders;
}

void StartupFolderCheck::CreateFirstRunStructure(StartupFolders& folders) {
    QDir root(folders.imageRoot);
    // An absolute path is used as it stands, so this creates the root itself before the subfolders
    // that are named relative to it.
    root.mkdir(folders.imageRoot);
    root.mkdir(PatientStore::kBackupFolder);
    root.mkdir(kGuest);
    MakeCurrent(folders, kGuest);
    m_settings.WriteText(SettingsStore::kFirstTime, kSetUp);
    PatientStore store(folders.imageRoot, m_boxes);
    // The list is started only when absent, so a list from an earlier set-up keeps its IDs.
    if (!QFileInfo::exists(root.filePath(PatientStore::kPatientList)))
        store.AppendToPatientList(kGuest);
    // A Guest folder left from an earlier set-up keeps its counter, so that the next
    // download does not number its images from 1 again and replace them.
    const QString guestFolder = store.PatientFolder(kGuest);
    // One that cannot be written is asked for at the first download.
    if (!PatientStore::ReadSuffixCounter(guestFolder, kGuest))
        static_cast<void>(PatientStore::WriteSuffixCounter(guestFolder, kGuest, 0));
}

void StartupFolderCheck::RepairLaterRun(StartupFolders& folders) {
    QDir root(folders.imageRoot);
    root.mkdir(PatientStore::kBackupFolder);
    PatientStore store(folders.imageRoot, m_boxes);
    // mkdir succeeds only when Guest was missing. The new folder gets counter 0 and becomes
    // current, but is not written to "CurPatId".
    if (root.mkdir(kGuest)) {
        static_cast<void>(PatientStore::WriteSuffixCounter(store.PatientFolder(kGuest), kGuest, 0));
        folders.currentPatientId = kGuest;
    }
    if (store.PatientListNeedsRebuild()) {
        // A dialog that does not end with OK leaves the current patient as it was.
        if (const auto chosen = m_host.RebuildPatientList(folders.imageRoot))
            MakeCurrent(folders, *chosen);
    }
}

void StartupFolderCheck::MakeCurrent(StartupFolders& folders, const QString& id) {
    // Keeps the returned folders, the window title and "CurPatId" in step.
    folders.currentPatientId = id;
    m_host.ShowPatientTitle(id);
    m_settings.WriteText(SettingsStore::kCurPatId, id);
}
