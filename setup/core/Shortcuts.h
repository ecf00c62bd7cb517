#pragma once

#include <QString>

class InstallJournal;

namespace platform {
class MessageBoxes;
}

// The installation's shortcuts: desktop entries on the desktop and in the program group, a
// folder of the programs menu named after the product.
class Shortcuts {
public:
    // Where a shortcut file name ends on this system.
    static constexpr const char* kLinkSuffix = ".desktop";

    // Folders and files are made through the installation's journal, so that a roll-back
    // removes them and puts back a shortcut file they replaced.
    Shortcuts(platform::MessageBoxes& boxes, InstallJournal& journal, QString productName,
              QString desktopFolder, QString programsMenuFolder);

    // The shortcut file name of an entry: every occurrence of its last four characters
    // replaced by the link suffix ("Orvan-Rivuze.exe" gives "Orvan-Rivuze.desktop").
    static QString LinkName(const QString& name);

    bool CreateDesktopShortcut(const QString& name, const QString& folder, const QString& target);
    // These two create the program group when it does not exist.
    bool CreateProgramsShortcut(const QString& name, const QString& folder, const QString& target);
    bool CreateFolderShortcut(const QString& name, const QString& folder, const QString& target);

    QString ProgramGroup() const;
    // The shortcut file most recently made (or attempted).
    const QString& LastShortcut() const { return m_lastShortcut; }

private:
    bool CreateShortcut(const QString& target, const QString& link, const QString& name,
                        const QString& folder, bool isFolder);

    platform::MessageBoxes& m_boxes;
    InstallJournal& m_journal;
    QString m_productName;
    QString m_desktopFolder;
    QString m_programsMenuFolder;
    QString m_lastShortcut;
};
