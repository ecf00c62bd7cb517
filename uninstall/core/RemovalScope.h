#pragma once

#include <QString>

// The places an uninstaller may delete in: what an installation makes. A log is a text file
// anyone can edit, so a line is deleted only when it names something below the installation
// folder or the program group, or a desktop entry directly on the desktop that leads into the
// installation folder (its Exec program, the one file it opens, or its URL; read, never run).
// Nothing in the system folder goes, wherever it lies: its components are shared. No symbolic
// link may lie on the way from such a place to the item (the item itself may be a link: it is
// removed as a link), and a name holding a control character names nothing.
class RemovalScope {
public:
    struct Places {
        QString installFolder;
        QString programGroup;
        QString desktop;
        QString system;
    };

    // Desktop entries larger than this are no installation's.
    static constexpr qint64 kMaxDesktopEntryBytes = 64 * 1024;

    explicit RemovalScope(Places places) : m_places(std::move(places)) {}

    bool Allows(const QString& path) const;
    // A folder of a folder group: below the installation folder, reached without a link.
    bool AllowsFolder(const QString& path) const;

private:
    bool InSystemFolder(const QString& path) const;
    bool IsOwnDesktopEntry(const QString& path) const;

    Places m_places;
};
