/*
 * Keeps the simulator's buffer contents: pictures loaded from a folder or completed by upload live
 * in a hash keyed by buffer number, and any buffer missing from it is computed from the generated
 * pattern when asked for. Uploads build up in a separate record per buffer that starts as a copy
 * of the buffer's current raster, and they move into the pictures only once every chunk number has
 * been received. Raster, Line and WriteFile all read through the same fallback, so a dump of an
 * untouched buffer writes its pattern.
 */
#include "ImageBuffers.h"

#include "SimImage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <cstring>

using namespace orvansim;

QStringList ImageBuffers::LoadFolder(const QString& dir) {
    const QDir folder(dir);
    QStringList log;
    // Stores the file's picture in `buffer`; false when it is not a device image file.
    const auto take = [&](const QString& name, int buffer) {
        QFile file(folder.filePath(name));
        const QByteArray raster =
            file.open(QIODevice::ReadOnly) ? RasterOfDeviceImageFile(file.readAll()) : QByteArray();
        if (raster.isEmpty()) {
            log << QStringLiteral("images: %1 skipped, not a device image file").arg(name);
            return;
        }
        m_pictures[buffer] = raster;
        log << QStringLiteral("images: %1 -> buffer %2").arg(name).arg(buffer);
    };

    // The digits after "buffer" pick the buffer; a number at or above the model's buffer count is
    // logged as skipped rather than stored.
    static const QRegularExpression named("^buffer(\\d+)\\.bmp$",
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList unnamed;
    // Named files first, so that the others only take the buffers left free.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = named.match(name);
        if (!match.hasMatch())
            unnamed << name;
        else if (const int buffer = match.captured(1).toInt(); buffer < m_count)
            take(name, buffer);
        else
            log << QStringLiteral("images: %1 skipped, no buffer %2").arg(name).arg(buffer);
    }
    // The buffer index only moves forward, because buffers taken by earlier files stay taken; e.g.
    // named files in buffers 0 and 2 send the first unnamed file to 1 and the next to 3.
    int buffer = 0;
    for (const QString& name : unnamed) {
        while (buffer < m_count && m_pictures.contains(buffer))
            ++buffer;
        if (buffer < m_count)
            take(name, buffer);
        else
            log << QStringLiteral("images: %1 skipped, no free buffer").arg(name);
    }
    return log;
}

QByteArray ImageBuffers::Raster(int buffer) const {
    // A buffer without its own picture yields a newly generated 442,368-byte pattern on each call.
    return m_pictures.value(buffer, PatternRaster(buffer));
}

QByteArray ImageBuffers::Line(int buffer, int line) const {
    const int offset = LineOffset(line);
    const auto picture = m_pictures.constFind(buffer);
    if (picture != m_pictures.cend())
        return picture->mid(offset, kLineBytes);
    QByteArray pixels(kLineBytes, Qt::Uninitialized);
    const int row = offset / kRasterWidth;
    const int column = offset % kRasterWidth;
    for (int i = 0; i < kLineBytes; ++i)
        pixels[i] = PatternPixel(buffer, row, column + i);
    return pixels;
}

bool ImageBuffers::StoreChunk(int buffer, int chunk, const char* pixels) {
    Upload& upload = m_uploads[buffer];
    // The first chunk of an upload copies the buffer's current raster, so chunks that have not
    // arrived keep the old pixels in the upload until it completes.
    if (upload.raster.isEmpty()) {
        upload.raster = Raster(buffer);
        upload.received.resize(kChunksPerImage);
    }
    std::memcpy(upload.raster.data() + chunk * kChunkBytes, pixels, kChunkBytes);
    // A repeated chunk overwrites its pixels but is counted once, so completion needs all 432
    // distinct chunk numbers.
    if (!upload.received.testBit(chunk)) {
        upload.received.setBit(chunk);
        ++upload.receivedCount;
    }
    if (upload.receivedCount < kChunksPerImage)
        return false;
    m_pictures[buffer] = upload.raster;
    m_uploads.remove(buffer);
    return true;
}

QString ImageBuffers::FileName(int buffer) {
    return QStringLiteral("buffer%1.bmp").arg(buffer, 2, 10, QLatin1Char('0'));
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any earlier file in place; *path is set even on failure, for the caller's message.
bool ImageBuffers::WriteFile(int buffer, const QString& dir, QString* path) const {
    *path = QDir(dir).filePath(FileName(buffer));
    QSaveFile file(*path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(DeviceImageFile(Raster(buffer))) == kDeviceImageFileBytes && file.commit();
}
