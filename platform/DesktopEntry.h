#pragma once

#include <QString>
#include <optional>

namespace platform {

// A shortcut on this system: a freedesktop desktop entry (the counterpart of a shell link).
struct DesktopEntry {
    QString name;
    QString comment;
    // The file or folder the shortcut opens.
    QString target;
    // The working folder of a program; folder shortcuts carry none.
    QString workingFolder;
    bool folder = false;
};

// Writes `entry` to `path`, replacing any file there, and makes it executable so that
// desktops launch it. A file shortcut is an application entry that starts an executable
// target itself and opens any other file with xdg-open; a folder shortcut is a link entry.
bool WriteDesktopEntry(const QString& path, const DesktopEntry& entry);

// The desktop entry text itself.
QByteArray DesktopEntryText(const DesktopEntry& entry);

// The file or folder a desktop entry opens, read from its text without running anything: the
// program of an application entry's Exec (or the one file of "xdg-open FILE"), or the local
// file of a link entry's URL. Nothing when the text is no single [Desktop Entry] group with
// its Type and that key once each, or when the target is no fixed path (a field code, an
// unclosed quote, a URL that is no local file).
std::optional<QString> DesktopEntryTarget(const QByteArray& text);

} // namespace platform
