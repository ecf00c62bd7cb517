#include "uninstall/core/RemovalScope.h"

#include <QFileInfo>
#include <QStringList>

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

} // namespace

bool RemovalScope::Allows(const QString& path) const {
    if (Below(m_places.installFolder, path) || Below(m_places.programGroup, path) ||
        Below(m_places.system, path))
        return true;
    return Below(m_places.desktop, path) && !path.mid(m_places.desktop.size() + 1).contains('/') &&
           path.endsWith(QLatin1String(".desktop"));
}

bool RemovalScope::AllowsFolder(const QString& path) const {
    return Below(m_places.installFolder, path);
}
