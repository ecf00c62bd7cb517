#pragma once

#include "platform/MessageBoxes.h"

#include <QString>

class SettingsStore;
class StartupHost;

// Where the images are and who the patient is once the start-up folder check has run.
struct StartupFolders {
    bool ok = true; // cleared when the user refused to recreate a missing image root
    QString imageRoot;
    QString currentDirectory;
    QString currentPatientId;
};

// Locates the image root under the current directory, creates its structure on the first
// run (Backup, Guest, "patidlog", Guest's counter) and repairs what later runs find
// missing: the image root itself (after asking), "Guest" and the patient ID list.
class StartupFolderCheck {
public:
    static constexpr const char* kImageRootName = "OrvanImages";

    StartupFolderCheck(SettingsStore& settings, platform::MessageBoxes& boxes, StartupHost& host);

    // `currentPatientId` is "CurPatId" as the window read it before the check; a missing
    // image root is recreated under `defaultDirectory`.
    StartupFolders Run(const QString& defaultDirectory, const QString& currentDirectory,
                       const QString& currentPatientId);

private:
    void CreateFirstRunStructure(StartupFolders& folders);
    void RepairLaterRun(StartupFolders& folders);
    void MakeCurrent(StartupFolders& folders, const QString& id);

    SettingsStore& m_settings;
    platform::MessageBoxes& m_boxes;
    StartupHost& m_host;
};
