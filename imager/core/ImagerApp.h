#pragma once

#include "imager/core/StartupFolderCheck.h"
#include "platform/MessageBoxes.h"

#include <QSize>
#include <QString>
#include <optional>

class SettingsStore;
class StartupHost;

// The application object of Orvan-Rivuze: what the process knows before and after its
// main window runs. The program's main() calls Start, runs the main window (whose
// initialisation calls CheckStartupFolders) and calls Exit when the window has closed.
class CImagerApp {
public:
    static constexpr int kMinScreenWidth = 1024;
    static constexpr int kMinScreenHeight = 768;

    CImagerApp(SettingsStore& settings, platform::MessageBoxes& boxes);

    // Process start: refuses a screen below 1024 x 768 (none: the size is unknown and the
    // check passes), then takes the program folder from `programPath` and the current
    // directory and IP address from the settings. Without a stored directory the image root
    // goes beside the program, or into the user's data folder when the program's folder
    // cannot be written. False: the program ends, nothing written.
    bool Start(const QString& programPath, std::optional<QSize> screenSize);

    // The start-up folder check, run from the main window's initialisation with the
    // current patient "CurPatId"; the image root and current directory it settles on are
    // kept for Exit.
    StartupFolders CheckStartupFolders(StartupHost& host);

    // After the main window: stores the current directory (the image root without its
    // "/OrvanImages") and never leaves a backup patient current for the next start.
    // Does nothing when Start refused the start.
    void Exit();

    const QString& ProgramFolder() const { return m_programFolder; }
    const QString& CurrentDirectory() const { return m_currentDirectory; }
    const QString& ImageRoot() const { return m_imageRoot; }
    const QString& IpAddress() const { return m_ipAddress; }
    // The Connect dialog's confirmed address.
    void SetIpAddress(const QString& address) { m_ipAddress = address; }

private:
    SettingsStore& m_settings;
    platform::MessageBoxes& m_boxes;
    bool m_started = false;
    QString m_programFolder;
    QString m_defaultDirectory;
    QString m_currentDirectory;
    QString m_imageRoot;
    QString m_ipAddress;
};
