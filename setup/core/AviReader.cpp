/*
 * Turns the bytes of an AVI file into a clip of RGB32 frames and a frame period. Reader walks the
 * RIFF chunks recursively and picks up the period from 'avih'. It takes the format from the first
 * stream's 'strf' when that stream is video, then decodes each '00db'/'00dc' chunk into a kept
 * frame. Eight-bit frames, plain or RLE8, are drawn into one lasting index image that is coloured
 * for each frame, so RLE8 skips and short lines keep the pixels of the frame before. A truncated
 * chunk or a frame or pixel limit sets m_stopped and ends the walk with the frames kept so far.
 */
#include "setup/core/AviReader.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The only compression codes a format may carry; any other makes the stream unplayable.
constexpr quint32 kRgb = 0;
constexpr quint32 kRle8 = 1;
// Used when there is no 'avih' chunk or its period is 0.
constexpr int kDefaultFrameMs = 100;
constexpr int kMaxFrameMs = 10000;
constexpr int kMinFrameMs = 10;
// RIFF lists nest a few levels: hdrl/strl, movi/rec.
constexpr int kMaxListDepth = 4;

// No bounds check here: each caller has already made sure that the bytes at `at` lie inside the
// array.
quint32 U32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 U16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
// False, not an out-of-range read, when fewer than four bytes remain at `at`.
bool Is(const QByteArray& bytes, qsizetype at, const char* fourcc) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.constData() + at, fourcc, 4) == 0;
}

// The video format from 'strf'. The height is stored positive, and topDown keeps its sign.
struct Format {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    quint32 compression = 0;
    QList<QRgb> palette;
};

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_in(bytes) {}

    std::optional<AviClip> Run() {
        if (!Is(m_in, 0, "RIFF") || !Is(m_in, 8, "AVI "))
            return std::nullopt;
        // The walk stops at the RIFF size or the end of the array, whichever comes first: a RIFF
        // size of 1000 gives 1008 in a 5000-byte file, and 500 in a 500-byte one.
        const qsizetype end = std::min<qsizetype>(m_in.size(), qsizetype(U32(m_in, 4)) + 8);
        Walk(12, end, 0);
        if (m_clip.frames.isEmpty())
            return std::nullopt;
        m_clip.frameMs = m_frameMs;
        return m_clip;
    }

private:
    // The chunks in [at, end). A list cut short by the end of the file is read as far as it
    // goes; any other chunk cut short (a frame half there) ends the walk.
    void Walk(qsizetype at, qsizetype end, int depth) {
        while (at + 8 <= end && !m_stopped) {
            const qsizetype size = U32(m_in, at + 4);
            const qsizetype body = at + 8;
            // A chunk whose stated size runs past `end`. `size` is read unsigned, so it is never
            // negative.
            const bool cut = size > end - body;
            // The four bytes after a list's size are its type, so the children start at body + 4.
            // Lists deeper than kMaxListDepth are passed to Chunk, which ignores them.
            if (Is(m_in, at, "LIST") && size >= 4 && depth < kMaxListDepth)
                Walk(body + 4, cut ? end : body + size, depth + 1);
            else if (!cut)
                Chunk(at, body, size);
            if (cut) {
                m_stopped = true;
                return;
            }
            // Chunk bodies are padded to even length: a size of 7 puts the next chunk at body + 8.
            at = body + size + (size & 1);
        }
    }

    void Chunk(qsizetype at, qsizetype body, qsizetype size) {
        if (Is(m_in, at, "avih") && size >= 40) {
            const quint32 us = U32(m_in, body);
            // Microseconds rounded to milliseconds: 66667 gives (66667 + 500) / 1000 = 67 ms, then
            // clamped to 10–10000.
            m_frameMs = us == 0 ? kDefaultFrameMs
                                : std::clamp<int>(int((us + 500) / 1000), kMinFrameMs, kMaxFrameMs);
        } else if (Is(m_in, at, "strh") && size >= 8) {
            ++m_streams;
            // Only the first 'strh' can mark a video stream. Every later one clears the mark, so
            // their 'strf' chunks are ignored.
            m_videoStream = m_streams == 1 && Is(m_in, body, "vids");
        } else if (Is(m_in, at, "strf") && m_videoStream && !m_format) {
            ReadFormat(body, size);
        } else if ((Is(m_in, at, "00db") || Is(m_in, at, "00dc")) && m_format) {
            Frame(body, size);
        }
    }

    void ReadFormat(qsizetype body, qsizetype size) {
        if (size < 40)
            return;
        const quint32 headerSize = U32(m_in, body);
        Format format;
        format.width = qint32(U32(m_in, body + 4));
        const qint32 height = qint32(U32(m_in, body + 8));
        format.topDown = height < 0;
        // Capped at kMaxSide + 1 so that any larger height fails the check below. The 64-bit abs
        // also keeps the lowest 32-bit value from overflowing.
        format.height = int(std::min<qint64>(std::abs(qint64(height)), AviReader::kMaxSide + 1));
        format.bits = U16(m_in, body + 14);
        format.compression = U32(m_in, body + 16);
        // RLE8 is accepted only bottom-up.
        const bool playable = (format.compression == kRgb &&
                               (format.bits == 8 || format.bits == 24 || format.bits == 32)) ||
                              (format.compression == kRle8 && format.bits == 8 && !format.topDown);
        if (!playable || format.width <= 0 || format.height <= 0 ||
            format.width > AviReader::kMaxSide || format.height > AviReader::kMaxSide ||
            headerSize < 40 || headerSize > size)
            return;
        if (format.bits == 8) {
            const quint32 used = U32(m_in, body + 32);
            // The colour count is the header's used count (0 means 256), capped at 256 and at the
            // entries that fit after the header. A 0 with only 64 bytes after the header gives 16
            // colours.
            const qsizetype colours = std::min<qsizetype>(
                used == 0 ? 256 : std::min<quint32>(used, 256), (size - headerSize) / 4);
            for (qsizetype i = 0; i < colours; ++i) {
                const qsizetype entry = body + headerSize + 4 * i;
                format.palette.append(
                    qRgb(quint8(m_in[entry + 2]), quint8(m_in[entry + 1]), quint8(m_in[entry])));
            }
            // Indices beyond the stored colours show black.
            format.palette.resize(256, qRgb(0, 0, 0));
        }
        m_format = format;
        // Starts all zero, so the first RLE8 frame draws over palette index 0.
        m_indices = QImage(format.width, format.height, QImage::Format_Indexed8);
        m_indices.fill(0);
    }

    void Frame(qsizetype body, qsizetype size) {
        const Format& f = *m_format;
        // With 1024×1024 frames the pixel budget allows 32 of them; the 33rd would exceed it and
        // stops the walk.
        if (m_clip.frames.size() >= AviReader::kMaxFrames ||
            m_pixels + qint64(f.width) * f.height > AviReader::kMaxPixels) {
            m_stopped = true;
            return;
        }
        // An empty chunk repeats the frame before it.
        if (size == 0) {
            // A repeat before any frame is dropped. A repeat still counts against both limits
            // through Keep.
            if (!m_clip.frames.isEmpty())
                Keep(m_clip.frames.last());
            return;
        }
        // A view into m_in, not a copy.
        const QByteArray data = QByteArray::fromRawData(m_in.constData() + body, size);
        if (f.compression == kRle8) {
            DecodeRle8(data);
            Keep(Coloured());
            return;
        }
        // Rows padded to 4 bytes: 10 pixels of 24 bits give (240 + 31) / 32 * 4 = 32 bytes.
        const qsizetype stride = (qsizetype(f.width) * f.bits + 31) / 32 * 4;
        if (size < stride * f.height)
            return; // a frame of the wrong size is left out
        // Written into the lasting index image, so uncompressed and RLE8 frames share it.
        if (f.bits == 8) {
            for (int y = 0; y < f.height; ++y)
                std::memcpy(m_indices.scanLine(Row(y)), data.constData() + y * stride, f.width);
            Keep(Coloured());
            return;
        }
        // Stored bytes are blue, green, red; the fourth byte of a 32-bit pixel is skipped.
        QImage frame(f.width, f.height, QImage::Format_RGB32);
        const int bytesPerPixel = f.bits / 8;
        for (int y = 0; y < f.height; ++y) {
            const uchar* from = reinterpret_cast<const uchar*>(data.constData()) + y * stride;
            auto* to = reinterpret_cast<QRgb*>(frame.scanLine(Row(y)));
            for (int x = 0; x < f.width; ++x, from += bytesPerPixel)
                to[x] = qRgb(from[2], from[1], from[0]);
        }
        Keep(frame);
    }

    // The image row of stored row `y`: stored bottom row first unless the height was negative.
    int Row(int y) const { return m_format->topDown ? y : m_format->height - 1 - y; }

    // RLE8 draws over the frame before it: runs, end of line, end of picture, moves, literals.
    void DecodeRle8(const QByteArray& data) {
        const int width = m_format->width;
        const int height = m_format->height;
        const auto* p = reinterpret_cast<const uchar*>(data.constData());
        const uchar* end = p + data.size();
        int x = 0;
        int y = 0;
        // Stops when fewer than two bytes remain or the row passes the last one.
        while (end - p >= 2 && y < height) {
            const int count = p[0];
            const int value = p[1];
            p += 2;
            // A run: `count` copies of `value`, cut at the right edge. x still advances by the
            // full count, so a later run on the same line draws nothing.
            if (count > 0) {
                const int n = std::min(count, width - x);
                if (n > 0)
                    std::memset(m_indices.scanLine(Row(y)) + x, value, n);
                x += count;
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                if (end - p < 2)
                    return;
                x += p[0];
                // A downward move can take y past the height, which ends the loop.
                y += p[1];
                p += 2;
            } else {
                const int padded = value + (value & 1);
                if (end - p < value)
                    return;
                const int n = std::clamp(width - x, 0, value);
                if (n > 0)
                    std::memcpy(m_indices.scanLine(Row(y)) + x, p, n);
                x += value;
                p += std::min<qsizetype>(padded, end - p);
            }
        }
    }

    // A copy, so later frames drawing into m_indices leave the kept frames as they are.
    QImage Coloured() const {
        QImage frame = m_indices.copy();
        frame.setColorTable(m_format->palette);
        return frame.convertToFormat(QImage::Format_RGB32);
    }

    void Keep(const QImage& frame) {
        m_clip.frames.append(frame);
        m_pixels += qint64(frame.width()) * frame.height();
    }

    // A reference: the bytes given to the Reader must outlive it.
    const QByteArray& m_in;
    AviClip m_clip;
    int m_frameMs = kDefaultFrameMs;
    int m_streams = 0;
    bool m_videoStream = false;
    std::optional<Format> m_format;
    QImage m_indices;
    qint64 m_pixels = 0;
    // Once set, every level of Walk returns.
    bool m_stopped = false;
};

} // namespace

// Oversized input is refused before any parsing.
std::optional<AviClip> AviReader::Read(const QByteArray& bytes) {
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    return Reader(bytes).Run();
}

std::optional<AviClip> AviReader::ReadFile(const QString& path) {
    QFile file(path);
    // The size is checked before reading, so an oversized file is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    return Read(file.readAll());
}
