#include "resources/Resources.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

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
    // Read as what they are: an icon told only a file name would have every picture
    // format's plug-in loaded to recognise it.
    for (const QString& name :
         folder.entryList({QStringLiteral("%1-*.png").arg(id)}, QDir::Files)) {
        QImageReader reader(folder.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace resources
