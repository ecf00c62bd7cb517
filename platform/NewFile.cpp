/*
 * Publishes a finished file under its final name by hard-linking it there, which fails instead of
 * replacing an existing name, and then removes the written name.
 */
#include "platform/NewFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace platform {

Publish PublishWithoutReplacing(const QString& written, const QString& target) {
    const QByteArray from = QFile::encodeName(written);
    const QByteArray to = QFile::encodeName(target);
    Publish result = Publish::Done;
    if (::link(from.constData(), to.constData()) != 0) {
        if (errno == EEXIST)
            result = Publish::Taken;
        else if (QFileInfo::exists(target))
            result = Publish::Taken;
        else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
            // Qt's rename refuses an existing target.
            if (QFile::rename(written, target))
                return Publish::Done;
            result = QFileInfo::exists(target) ? Publish::Taken : Publish::Failed;
        } else
            result = Publish::Failed;
    }
    QFile::remove(written);
    return result;
}

} // namespace platform
