#pragma once

#include <QString>

// The shell's special folders, as they map onto a freedesktop system. Paths carry no
// trailing separator and the folders are not created here.
namespace platform {

// Qt's desktop location (xdg-user-dirs, else ~/Desktop).
QString DesktopFolder();
// $XDG_DATA_HOME/applications: where menu entries live.
QString ProgramsMenuFolder();
// ~/.local/opt, or /opt when running as root.
QString ProgramFilesFolder();
// $XDG_DATA_HOME/orvan/system: where shared components are registered.
QString SystemFolder();
// $XDG_DATA_HOME/orvan: the user's own data, for a program whose folder the user cannot write.
QString UserDataFolder();
QString TempFolder();

} // namespace platform
