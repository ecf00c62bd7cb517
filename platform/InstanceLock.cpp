#include "platform/InstanceLock.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

// Of a file name's 255 bytes, what the title may take beside the prefix, the suffix and the
// lock file's own temporary suffix.
constexpr qsizetype kMaxNameBytes = 200;

QString LockPath(const QString& title) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Any title becomes one file name; a long one is cut and told apart by its hash, so that
    // the name fits the file system's limit.
    QByteArray name = QUrl::toPercentEncoding(title, " ");
    if (name.size() > kMaxNameBytes)
        name = name.left(kMaxNameBytes - 65) + '-' +
               QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder + QStringLiteral("/orvan-window-") + QString::fromLatin1(name) +
           QStringLiteral(".lock");
}

} // namespace

InstanceLock::InstanceLock(const QString& title)
    : m_lock(std::make_unique<QLockFile>(LockPath(title))) {}

bool InstanceLock::TryLock() {
    return m_lock->isLocked() || m_lock->tryLock(0);
}

} // namespace platform
