#include "resources/Resources.h"

#include <QDir>
#include <QFile>

namespace resources {

namespace {
const QString kRoot = QStringLiteral(":/orvan");
} // namespace

QByteArray BitmapResource(int id) {
    QFile file(QStringLiteral("%1/bitmap/%2").arg(kRoot).arg(id));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QIcon IconResource(int id) {
    QIcon icon;
    const QDir folder(kRoot + QStringLiteral("/icon"));
    for (const QString& name : folder.entryList({QStringLiteral("%1-*.png").arg(id)}, QDir::Files))
        icon.addFile(folder.filePath(name));
    return icon;
}

} // namespace resources
