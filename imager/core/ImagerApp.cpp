/*
 * Holds the process-wide folders and address between main() and the main window. Start fills the
 * program folder, default and current directories and the IP address. CheckStartupFolders
 * overwrites the image root and current directory with what the folder check settles on. Exit
 * writes them back only if Start succeeded.
 */
#include "imager/core/ImagerApp.h"

#include "imager/core/PatientStore.h"
#include "imager/core/SettingsStore.h"
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

constexpr const char* kDisplayText = "Your display settings must be greater than or equal to "
                                     "1024 X 768.\nSo, Please change your display settings and "
                                     "restart the application.";
constexpr const char* kDisplayCaption = "Display Settings Error !!!";

// A path without '/' falls back to the working directory; "/opt/orvan/Orvan-Rivuze" gives
// "/opt/orvan".
QString FolderOf(const QString& programPath) {
    const qsizetype cut = programPath.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QDir::currentPath() : programPath.left(cut);
}

// The image root goes beside the program where the user may write there; a program installed
// read-only (under /opt by the system's package manager) keeps it in the user's data folder.
QString DefaultDirectoryFor(const QString& programFolder) {
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    // The user's data folder is created here, even when a stored current directory later makes it
    // unused.
    const QString folder = platform::UserDataFolder();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

CImagerApp::CImagerApp(SettingsStore& settings, platform::MessageBoxes& boxes)
    : m_settings(settings), m_boxes(boxes) {}

bool CImagerApp::Start(const QString& programPath, std::optional<QSize> screenSize) {
    // Sockets need no start-up on this platform.
    if (screenSize &&
        (screenSize->width() < kMinScreenWidth || screenSize->height() < kMinScreenHeight)) {
        m_boxes.Show(QLatin1String(kDisplayText), QLatin1String(kDisplayCaption), MsgIcon::Error,
                     MsgButtons::Ok);
        return false;
    }
    m_programFolder = FolderOf(programPath);
    m_defaultDirectory = DefaultDirectoryFor(m_programFolder);
    // A stored directory wins over the default; only an empty one falls back to it.
    m_currentDirectory = m_settings.ReadText(SettingsStore::kCurrentDirectory);
    if (m_currentDirectory.isEmpty())
        m_currentDirectory = m_defaultDirectory;
    m_ipAddress = m_settings.ReadText(SettingsStore::kIpAddress);
    // Set only on success, so Exit after a refused start writes nothing.
    m_started = true;
    return true;
}

StartupFolders CImagerApp::CheckStartupFolders(StartupHost& host) {
    StartupFolderCheck check(m_settings, m_boxes, host);
    const StartupFolders folders = check.Run(m_defaultDirectory, m_currentDirectory,
                                             m_settings.ReadText(SettingsStore::kCurPatId));
    m_imageRoot = folders.imageRoot;
    // The check's result replaces the directory that Start read, so Exit stores the settled one.
    m_currentDirectory = folders.currentDirectory;
    return folders;
}

void CImagerApp::Exit() {
    if (!m_started)
        return;
    QString directory = m_imageRoot;
    // Removes every occurrence of "/" plus the root's name, not only a trailing one.
    directory.remove(QLatin1Char('/') + QLatin1String(StartupFolderCheck::kImageRootName));
    m_settings.WriteText(SettingsStore::kCurrentDirectory, directory);
    // With no stored patient the Guest default is read, which never matches the backup prefix.
    if (m_settings.ReadText(SettingsStore::kCurPatId, PatientStore::kGuest)
            .startsWith(PatientStore::kBackupPrefix))
        m_settings.WriteText(SettingsStore::kCurPatId, PatientStore::kGuest);
}
