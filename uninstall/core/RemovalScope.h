#pragma once

#include <QString>

// The places an uninstaller may delete in. A log is a text file anyone can edit, so a line is
// deleted only when it names something below the installation folder, the program group or the
// system folder, or a desktop entry directly on the desktop. No symbolic link may lie on the
// way from such a place to the item (the item itself may be a link: it is removed as a link).
class RemovalScope {
public:
    struct Places {
        QString installFolder;
        QString programGroup;
        QString desktop;
        QString system;
    };

    explicit RemovalScope(Places places) : m_places(std::move(places)) {}

    bool Allows(const QString& path) const;
    // A folder of a folder group: below the installation folder, reached without a link.
    bool AllowsFolder(const QString& path) const;

private:
    Places m_places;
};
