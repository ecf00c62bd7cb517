#include "platform/InstanceLock.h"

#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

QString LockPath(const QString& title) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Any title becomes one file name.
    const QByteArray name = QUrl::toPercentEncoding(title, " ");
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
