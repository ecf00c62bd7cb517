#include "resources/Resources.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QResource>

namespace resources {

namespace {
const QString kRoot = QStringLiteral(":/orvan");

QByteArray BytesOf(const QResource& resource) {
    if (!resource.isValid())
        return {};
    // Stored unpacked, the bytes are used where they lie in the program.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                       resource.size());
    return resource.uncompressedData();
}
} // namespace

QByteArray BitmapResource(int id) {
    return BytesOf(QResource(QStringLiteral("%1/bitmap/%2").arg(kRoot).arg(id)));
}

QIcon IconResource(int id) {
    QIcon icon;
    const QDir folder(kRoot + QStringLiteral("/icon"));
    // Raw pixels, so that no picture reader (nor the search for its plug-ins) is started
    // for the window icon at every start.
    const QString prefix = QStringLiteral("%1-").arg(id);
    // Matched by hand: a name filter compiles a pattern at every start.
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".argb")))
            continue;
        const int side = name.sliced(prefix.size()).chopped(5).toInt();
        const QByteArray pixels = BytesOf(QResource(folder.filePath(name)));
        if (side > 0 && pixels.size() == qsizetype(side) * side * 4)
            icon.addPixmap(
                QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(pixels.constData()), side,
                                          side, side * 4, QImage::Format_ARGB32)));
    }
    return icon;
}

} // namespace resources
