#include "setup/core/InstallJournal.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const QString& path) {
    return fs::path(path.toStdString());
}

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
    if (error != std::errc::cross_device_link)
        return false;
    error.clear();
    fs::copy(PathOf(from), PathOf(to), fs::copy_options::copy_symlinks, error);
    return !error && fs::remove(PathOf(from), error);
}

} // namespace

void InstallJournal::Begin(const QString& installFolder) {
    m_installFolder = installFolder;
}

bool InstallJournal::MakeFolder(const QString& folder) {
    QStringList missing;
    QString level = QDir::cleanPath(folder);
    while (!QFileInfo(level).exists() && !level.isEmpty() && level != QLatin1String("/")) {
        missing.prepend(level);
        level = QFileInfo(level).path();
    }
    for (const QString& path : missing) {
        if (!QDir().mkdir(path))
            return false;
        m_createdFolders.append(path);
    }
    return QFileInfo(folder).isDir();
}

bool InstallJournal::Prepare(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return false;
    if (!MakeFolder(info.path()))
        return false;
    if (m_placed.contains(path)) {
        // Ours already: written over again.
        QFile::remove(path);
        return true;
    }
    if (Exists(path) && !KeepCopy(path))
        return false;
    m_placed.append(path);
    return true;
}

void InstallJournal::Forget(const QString& path) {
    m_placed.removeAll(path);
}

bool InstallJournal::KeepCopy(const QString& path) {
    if (m_keptFolder.isEmpty()) {
        const QString folder = m_installFolder + QStringLiteral("/.setup-kept");
        if (!MakeFolder(folder))
            return false;
        m_keptFolder = folder;
    }
    const QString kept = m_keptFolder + QLatin1Char('/') + QString::number(m_kept.size());
    if (!Move(path, kept))
        return false;
    m_kept.append({path, kept});
    return true;
}

void InstallJournal::Undo() {
    std::error_code error;
    for (auto it = m_placed.crbegin(); it != m_placed.crend(); ++it)
        fs::remove(PathOf(*it), error);
    for (auto it = m_kept.crbegin(); it != m_kept.crend(); ++it) {
        fs::remove(PathOf(it->first), error);
        Move(it->second, it->first);
    }
    DiscardKept();
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        QDir().rmdir(*it);
    m_placed.clear();
    m_createdFolders.clear();
}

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
