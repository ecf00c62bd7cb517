#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// What one installation has done to the file system, so that a roll-back can undo exactly
// that: the files it placed, the folders it created, and a kept copy of every file it
// replaced (a user's own readme.txt, an older shortcut). Symbolic links are moved and
// removed as links, never followed: a link on the way to a place below the installation folder
// (a planted folder or kept-files folder) is refused, and one where a file goes is moved aside.
class InstallJournal {
public:
    // Kept copies go into a hidden folder inside the installation folder.
    void Begin(const QString& installFolder);

    // Makes room for a file this installation is about to write at `path`: creates the
    // missing folders above it and moves an existing file (not one of ours) aside. False when
    // no file can be placed there, with the message in `error`.
    [[nodiscard]] bool Prepare(const QString& path, QString* error);
    // Creates `folder` and its missing parents; false when it cannot be made or is reached
    // through a link, with the message in `error`.
    [[nodiscard]] bool MakeFolder(const QString& folder, QString* error);
    // A placed file that has been renamed or deleted by the installation itself.
    void Forget(const QString& path);
    bool Placed(const QString& path) const { return m_placed.contains(path); }

    // Removes every placed file, puts the kept copies back and removes the created folders
    // that are empty.
    void Undo();
    // A finished installation: the kept copies are discarded.
    void Commit();

private:
    // The first symbolic link on the way from the installation folder down to `path`, `path`
    // itself included; empty when there is none or `path` lies elsewhere.
    QString LinkOnTheWay(const QString& path) const;
    // True when such a link lies on the way to `path`; `error` then names it.
    bool RefuseLink(const QString& path, QString* error) const;
    bool KeepCopy(const QString& path, QString* error);
    void DiscardKept();

    QString m_installFolder;
    QString m_keptFolder;
    QStringList m_placed;
    QList<std::pair<QString, QString>> m_kept;
    QStringList m_createdFolders;
};
