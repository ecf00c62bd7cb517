#include "resources/Resources.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QResource>

namespace resources {

namespace {
const QString kRoot = QStringLiteral(":/orvan");
} // namespace

QByteArray BitmapResource(int id) {
    const QResource resource(QStringLiteral("%1/bitmap/%2").arg(kRoot).arg(id));
    if (!resource.isValid())
        return {};
    // Stored unpacked, the bytes are used where they lie in the program.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                       resource.size());
    return resource.uncompressedData();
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
