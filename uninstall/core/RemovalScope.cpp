#include "uninstall/core/RemovalScope.h"

#include "platform/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// `path` lies strictly below `base`, named without "." or ".." or empty parts, and no
// symbolic link lies between them.
bool Below(const QString& base, const QString& path) {
    if (base.isEmpty() || !path.startsWith(base + QLatin1Char('/')))
        return false;
    const QStringList parts = path.mid(base.size() + 1).split(QLatin1Char('/'));
    QString walked = base;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        walked += QLatin1Char('/') + part;
        if (i + 1 < parts.size() && QFileInfo(walked).isSymLink())
            return false;
    }
    return true;
}

bool HoldsControlCharacter(const QString& path) {
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// The bytes of a regular file of at most `bound` bytes, opened without following a link and
// without waiting on a FIFO.
std::optional<QByteArray> ReadSmallRegularFile(const QString& path, qint64 bound) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > bound ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray text = file.read(bound + 1);
    if (text.size() > bound)
        return std::nullopt;
    return text;
}

} // namespace

bool RemovalScope::Allows(const QString& path) const {
    if (HoldsControlCharacter(path) || InSystemFolder(path))
        return false;
    if (Below(m_places.installFolder, path) || Below(m_places.programGroup, path))
        return true;
    return IsOwnDesktopEntry(path);
}

bool RemovalScope::AllowsFolder(const QString& path) const {
    return !HoldsControlCharacter(path) && !InSystemFolder(path) &&
           Below(m_places.installFolder, path);
}

// At or below the system folder as spelled, or as the file system resolves the item's folder.
bool RemovalScope::InSystemFolder(const QString& path) const {
    const QString& system = m_places.system;
    if (system.isEmpty())
        return false;
    if (path == system || path.startsWith(system + QLatin1Char('/')))
        return true;
    const QString resolvedSystem = QFileInfo(system).canonicalFilePath();
    const QString folder = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    if (resolvedSystem.isEmpty() || folder.isEmpty())
        return false;
    const QString resolved = folder + QLatin1Char('/') + QFileInfo(path).fileName();
    return resolved == resolvedSystem || folder == resolvedSystem ||
           folder.startsWith(resolvedSystem + QLatin1Char('/'));
}

// A regular `.desktop` file directly on the desktop whose target lies below the installation
// folder: a desktop entry of another program, or any other file there, is the user's.
bool RemovalScope::IsOwnDesktopEntry(const QString& path) const {
    if (!Below(m_places.desktop, path) ||
        path.mid(m_places.desktop.size() + 1).contains(QLatin1Char('/')) ||
        !path.endsWith(QLatin1String(".desktop")))
        return false;
    const auto text = ReadSmallRegularFile(path, kMaxDesktopEntryBytes);
    if (!text)
        return false;
    const auto target = platform::DesktopEntryTarget(*text);
    return target && !HoldsControlCharacter(*target) && Below(m_places.installFolder, *target);
}
