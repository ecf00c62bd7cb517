/*
 * Creates the installation's shortcut files as desktop entries, either on the desktop or in the
 * product's folder under the programs menu. Each public Create method builds a link path from a
 * folder and the entry name, then passes it to CreateShortcut. CreateShortcut first has the
 * journal prepare that path and writes the entry only after that succeeds. A path the journal
 * refuses shows an error box and returns false; otherwise the result is true.
 */
#include "setup/core/Shortcuts.h"

#include "platform/DesktopEntry.h"
#include "platform/MessageBoxes.h"
#include "setup/core/InstallJournal.h"

#include <QFileInfo>

Shortcuts::Shortcuts(platform::MessageBoxes& boxes, InstallJournal& journal, QString productName,
                     QString desktopFolder, QString programsMenuFolder)
    : m_boxes(boxes), m_journal(journal), m_productName(std::move(productName)),
      m_desktopFolder(std::move(desktopFolder)),
      m_programsMenuFolder(std::move(programsMenuFolder)) {}

QString Shortcuts::LinkName(const QString& name) {
    const QString fileName = QFileInfo(name).fileName();
    // A name of four characters or fewer leaves nothing in front of the replaced part, so ".exe"
    // gives just ".desktop".
    if (fileName.size() <= 4)
        return QLatin1String(kLinkSuffix);
    return QString(fileName).replace(fileName.right(4), QLatin1String(kLinkSuffix));
}

QString Shortcuts::ProgramGroup() const {
    // For a programs menu folder "menu" and product "P" this is "menu/P".
    return m_programsMenuFolder + QLatin1Char('/') + m_productName;
}

bool Shortcuts::CreateDesktopShortcut(const QString& name, const QString& folder,
                                      const QString& target) {
    return CreateShortcut(target, m_desktopFolder + QLatin1Char('/') + LinkName(name), name, folder,
                          false);
}

bool Shortcuts::CreateProgramsShortcut(const QString& name, const QString& folder,
                                       const QString& target) {
    return CreateShortcut(target, ProgramGroup() + QLatin1Char('/') + LinkName(name), name, folder,
                          false);
}

bool Shortcuts::CreateFolderShortcut(const QString& name, const QString& folder,
                                     const QString& target) {
    // Unlike the other two methods, this keeps the name whole: "Tools" gives "Tools.desktop", and
    // the entry is marked as a folder.
    return CreateShortcut(target, ProgramGroup() + QLatin1Char('/') + name + kLinkSuffix, name,
                          folder, true);
}

bool Shortcuts::CreateShortcut(const QString& target, const QString& link, const QString& name,
                               const QString& folder, bool isFolder) {
    // This is set before anything can fail, so LastShortcut names the link even when false is
    // returned.
    m_lastShortcut = link;
    // No place for the shortcut is what a link that cannot be made is here. The journal makes
    // the program group when it is missing, and remembers that this installation made it.
    if (QString error; !m_journal.Prepare(link, &error)) {
        m_boxes.Show(QStringLiteral("Unable to create the shortcut.\nThe Installer package is "
                                    "corrupt.\nContact your system administrator.\n"),
                     QStringLiteral("Install Error !!!"), platform::MsgIcon::Error,
                     platform::MsgButtons::Ok);
        return false;
    }
    platform::DesktopEntry entry;
    entry.name = QFileInfo(link).completeBaseName();
    // completeBaseName is empty for a link named only ".desktop", which is what LinkName gives for
    // a name of four characters or fewer.
    if (entry.name.isEmpty())
        entry.name = QFileInfo(name).fileName();
    entry.comment = QStringLiteral("Shortcut to ") + QFileInfo(name).fileName();
    entry.target = target;
    entry.folder = isFolder;
    if (!isFolder)
        entry.workingFolder = folder;
    // A shortcut that could not be saved still counts as made: it is logged all the same.
    platform::WriteDesktopEntry(link, entry);
    return true;
}
