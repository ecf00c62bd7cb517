// Setup.avi as any encoder, or a damaged copy, may have left it.
#include "setup/core/AviReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<AviClip> clip = AviReader::Read(bytes)) {
        qint64 pixels = 0;
        for (const QImage& frame : clip->frames)
            pixels += qint64(frame.width()) * frame.height();
        // The limits hold whatever the headers claim.
        if (clip->frames.isEmpty() || clip->frames.size() > AviReader::kMaxFrames ||
            pixels > AviReader::kMaxPixels)
            __builtin_trap();
    }
    return 0;
}
