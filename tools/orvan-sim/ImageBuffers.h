#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QHash>
#include <QStringList>

// The controller's numbered image buffers. A buffer holds a generated pattern until a
// file or a completed upload gives it a picture of its own.
class ImageBuffers {
public:
    explicit ImageBuffers(int count) : m_count(count) {}

    int Count() const { return m_count; }

    // Fills buffers from the device image files in `dir`; returns one log line per file.
    QStringList LoadFolder(const QString& dir);

    QByteArray Raster(int buffer) const;
    // The 128 pixels of image line `line` of `buffer`.
    QByteArray Line(int buffer, int line) const;

    // Keeps one uploaded chunk. Returns true when this chunk completed the buffer's picture,
    // which then replaces the buffer.
    bool StoreChunk(int buffer, int chunk, const char* pixels);
    void DiscardUploads() { m_uploads.clear(); }

    static QString FileName(int buffer);
    bool WriteFile(int buffer, const QString& dir, QString* path) const;

private:
    struct Upload {
        QByteArray raster;
        QBitArray received;
        int receivedCount = 0;
    };

    int m_count;
    QHash<int, QByteArray> m_pictures;
    QHash<int, Upload> m_uploads;
};
