/*
 * Records what one installation does to the file system so that it can be undone. Begin sets the
 * installation folder. Prepare and MakeFolder run before each write and record placed files,
 * created folders and moved-aside originals. Undo or Commit then ends the installation: Undo
 * reverses each list newest first, and Commit only discards the kept copies. Both clear the lists.
 */
#include "setup/core/InstallJournal.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Converted through a UTF-8 std::string.
fs::path PathOf(const QString& path) {
    return fs::path(path.toStdString());
}

// symlink_status makes a dangling link count as existing; an error reads as absent.
bool Exists(const QString& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(PathOf(path), error));
}

// A rename that works across file systems too, moving a link as a link.
bool Move(const QString& from, const QString& to) {
    std::error_code error;
    fs::rename(PathOf(from), PathOf(to), error);
    if (!error)
        return true;
    // Only a cross-device failure falls back to copy and remove; any other rename error fails the
    // move.
    if (error != std::errc::cross_device_link)
        return false;
    error.clear();
    fs::copy(PathOf(from), PathOf(to), fs::copy_options::copy_symlinks, error);
    return !error && fs::remove(PathOf(from), error);
}

// Returns false so that callers can write `return Fail(...)`.
bool Fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

} // namespace

void InstallJournal::Begin(const QString& installFolder) {
    m_installFolder = installFolder;
}

// The installation folder itself is not tested. Example: folder "/opt/P", path "/opt/P/a/b" tests
// "/opt/P/a", then "/opt/P/a/b".
QString InstallJournal::LinkOnTheWay(const QString& path) const {
    if (m_installFolder.isEmpty() || !path.startsWith(m_installFolder + QLatin1Char('/')))
        return QString();
    QString walked = m_installFolder;
    for (const QString& part : path.mid(m_installFolder.size() + 1).split(QLatin1Char('/'))) {
        walked += QLatin1Char('/') + part;
        if (QFileInfo(walked).isSymLink())
            return walked;
    }
    return QString();
}

bool InstallJournal::RefuseLink(const QString& path, QString* error) const {
    const QString link = LinkOnTheWay(path);
    if (link.isEmpty())
        return false;
    *error = QStringLiteral("Setup does not write through the symbolic link %1").arg(link);
    return true;
}

bool InstallJournal::MakeFolder(const QString& folder, QString* error) {
    if (RefuseLink(folder, error))
        return false;
    QStringList missing;
    // Example: "/opt/P/a" with only "/opt" present collects "/opt/P", then "/opt/P/a". Folders
    // that already existed are never recorded, so Undo leaves them alone.
    QString level = QDir::cleanPath(folder);
    while (!QFileInfo(level).exists() && !level.isEmpty() && level != QLatin1String("/")) {
        missing.prepend(level);
        level = QFileInfo(level).path();
    }
    for (const QString& path : missing) {
        if (!QDir().mkdir(path))
            return Fail(error, QStringLiteral("Failed to create directory"));
        m_createdFolders.append(path);
    }
    // Covers a `folder` that exists but is a file.
    return QFileInfo(folder).isDir() || Fail(error, QStringLiteral("Failed to create directory"));
}

bool InstallJournal::Prepare(const QString& path, QString* error) {
    const QFileInfo info(path);
    // The folders above are checked for links; a link at `path` itself is moved aside.
    if (RefuseLink(info.path(), error))
        return false;
    // A real folder where the file goes cannot be moved aside, so it is refused.
    if ((info.isDir() && !info.isSymLink()) || !MakeFolder(info.path(), error))
        return Fail(error, QStringLiteral("Failed to install %1").arg(path));
    // Already recorded, so it is not kept: Undo just removes it, and the original stays kept only
    // once.
    if (m_placed.contains(path)) {
        // Ours already: written over again.
        QFile::remove(path);
        return true;
    }
    if (Exists(path) && !KeepCopy(path, error))
        return false;
    m_placed.append(path);
    return true;
}

void InstallJournal::Forget(const QString& path) {
    m_placed.removeAll(path);
}

// The kept folder is made on the first replacement and recorded as a created folder; copies are
// named by their index, the first "0", the second "1".
bool InstallJournal::KeepCopy(const QString& path, QString* error) {
    if (m_keptFolder.isEmpty()) {
        const QString folder = m_installFolder + QStringLiteral("/.setup-kept");
        if (!MakeFolder(folder, error))
            return false;
        m_keptFolder = folder;
    }
    const QString kept = m_keptFolder + QLatin1Char('/') + QString::number(m_kept.size());
    if (!Move(path, kept))
        return Fail(error, QStringLiteral("Failed to install %1").arg(path));
    m_kept.append({path, kept});
    return true;
}

void InstallJournal::Undo() {
    std::error_code error;
    for (auto it = m_placed.crbegin(); it != m_placed.crend(); ++it)
        fs::remove(PathOf(*it), error);
    // Newest first: a path kept twice ends with its earliest original back in place.
    for (auto it = m_kept.crbegin(); it != m_kept.crend(); ++it) {
        fs::remove(PathOf(it->first), error);
        Move(it->second, it->first);
    }
    // The kept folder must go before the created folders are removed, or its parent would not be
    // empty.
    DiscardKept();
    // Deepest first, so each parent is empty when its turn comes; rmdir leaves any non-empty
    // folder.
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        QDir().rmdir(*it);
    m_placed.clear();
    m_createdFolders.clear();
}

// With the lists cleared, a later Undo no longer touches this installation's files.
void InstallJournal::Commit() {
    DiscardKept();
    m_placed.clear();
    m_createdFolders.clear();
}

void InstallJournal::DiscardKept() {
    if (!m_keptFolder.isEmpty()) {
        std::error_code error;
        fs::remove_all(PathOf(m_keptFolder), error);
    }
    m_keptFolder.clear();
    m_kept.clear();
}
