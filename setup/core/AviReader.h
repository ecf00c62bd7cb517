#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// A silent animation as the billboard plays it: every frame and the pause between frames.
struct AviClip {
    int frameMs = 0;
    QList<QImage> frames;
};

// Reads the AVI files an animation control plays: RIFF 'AVI ' with one video stream,
// uncompressed (8-bit with palette, 24 or 32 bits) or RLE8, frames in '00db' / '00dc' chunks,
// the frame period from the main header. A damaged file gives the frames before the damage,
// a long one its first kMaxFrames; frames of the wrong size are left out. A file with no
// frame to show, or with sizes beyond the limits, gives nothing.
class AviReader {
public:
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr int kMaxSide = 1024;
    static constexpr int kMaxFrames = 1000;
    // Decoded frames are kept; their pixels together stay under this.
    static constexpr qint64 kMaxPixels = 32 * 1024 * 1024;

    static std::optional<AviClip> Read(const QByteArray& bytes);
    static std::optional<AviClip> ReadFile(const QString& path);
};
