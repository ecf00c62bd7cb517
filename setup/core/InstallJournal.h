#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// What one installation has done to the file system, so that a roll-back can undo exactly
// that: the files it placed, the folders it created, and a kept copy of every file it
// replaced (a user's own readme.txt, an older shortcut). Symbolic links are moved and
// removed as links, never followed.
class InstallJournal {
public:
    // Kept copies go into a hidden folder inside the installation folder.
    void Begin(const QString& installFolder);

    // Makes room for a file this installation is about to write at `path`: creates the
    // missing folders above it and moves an existing file (not one of ours) aside. False when
    // no file can be placed there.
    bool Prepare(const QString& path);
    // Creates `folder` and its missing parents; false when it cannot be made.
    bool MakeFolder(const QString& folder);
    // A placed file that has been renamed or deleted by the installation itself.
    void Forget(const QString& path);
    bool Placed(const QString& path) const { return m_placed.contains(path); }

    // Removes every placed file, puts the kept copies back and removes the created folders
    // that are empty.
    void Undo();
    // A finished installation: the kept copies are discarded.
    void Commit();

private:
    bool KeepCopy(const QString& path);
    void DiscardKept();

    QString m_installFolder;
    QString m_keptFolder;
    QStringList m_placed;
    QList<std::pair<QString, QString>> m_kept;
    QStringList m_createdFolders;
};
