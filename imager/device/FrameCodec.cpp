/*
 * Builds the controller's command payloads and decodes its fixed-size replies, without touching
 * any socket. Frame appends the 16-bit byte sum to any payload, high byte first. Multi-byte fields
 * are written high byte first through High8 and Low8, which keep only the low 16 bits of an int.
 * Unsolicited messages are sized and checked by model code: framed controllers send a four-byte
 * 'Z' '~' message with a check byte, the others a single command byte.
 */
#include "imager/device/FrameCodec.h"

namespace {

char Low8(int value) {
    return static_cast<char>(value & 0xFF);
}
char High8(int value) {
    return static_cast<char>((value >> 8) & 0xFF);
}

} // namespace

// Each byte is widened as unsigned first, so 0xFF adds 255, not -1; the quint16 cast wraps the sum
// modulo 65536.
quint16 FrameCodec::Checksum(QByteArrayView payload) {
    quint16 sum = 0;
    for (char byte : payload)
        sum = static_cast<quint16>(sum + static_cast<quint8>(byte));
    return sum;
}

QByteArray FrameCodec::Frame(QByteArrayView payload) {
    const quint16 sum = Checksum(payload);
    QByteArray frame;
    frame.reserve(payload.size() + 2);
    frame.append(payload);
    // High byte first: a sum of 0x01D0, as eight ':' bytes give, appends 0x01 then 0xD0.
    frame.append(High8(sum));
    frame.append(Low8(sum));
    return frame;
}

QByteArray FrameCodec::IdentificationPayload() {
    return QByteArray(kCommandSize, kIdentMarker);
}

QByteArray FrameCodec::SpeedPayload(int linesPerRequest) {
    QByteArray payload;
    payload.append(kSpeedMarker);
    payload.append(High8(linesPerRequest));
    payload.append(Low8(linesPerRequest));
    payload.append(QByteArray(5, kSpeedMarker));
    return payload;
}

QByteArray FrameCodec::ImageRequestPayload(int buffer, int line) {
    QByteArray payload;
    payload.append(kImageMarker);
    payload.append(Low8(buffer));
    payload.append(High8(line));
    payload.append(Low8(line));
    payload.append(QByteArray(4, kImageMarker));
    return payload;
}

QByteArray FrameCodec::UploadChunkPayload(int buffer, int chunk, QByteArrayView raster) {
    QByteArray payload;
    payload.reserve(4 + kChunkBytes);
    payload.append(kChunkMarker);
    payload.append(Low8(buffer));
    payload.append(High8(chunk));
    payload.append(Low8(chunk));
    // Chunk 431 starts at 441,344 and takes the raster's last 1024 bytes; a chunk beyond a short
    // raster takes none.
    const qsizetype offset = qsizetype(chunk) * kChunkBytes;
    const QByteArrayView bytes = offset < raster.size() ? raster.sliced(offset) : QByteArrayView();
    payload.append(bytes.first(std::min<qsizetype>(bytes.size(), kChunkBytes)));
    // Pads with zeros, so every chunk payload is 1028 bytes, however short the raster.
    payload.append(QByteArray(4 + kChunkBytes - payload.size(), '\0'));
    return payload;
}

QByteArray FrameCodec::UploadAbortPayload(int bufferByte) {
    QByteArray payload;
    payload.append(kChunkMarker);
    payload.append(Low8(bufferByte));
    payload.append('\x01');
    payload.append('\xFF');
    payload.append(QByteArray(768, kChunkMarker));
    return payload;
}

std::optional<FrameCodec::Identity> FrameCodec::DecodeIdentity(QByteArrayView reply) {
    if (reply.size() < kReplySize || reply[0] != kReplyMarker)
        return std::nullopt;
    return Identity{static_cast<quint8>(reply[1]), static_cast<quint8>(reply[2])};
}

int FrameCodec::UnsolicitedSize(quint8 modelCode) {
    return modelCode == kFramedModelCode ? kFramedUnsolicitedSize : kRawUnsolicitedSize;
}

bool FrameCodec::StartsUnsolicited(QByteArrayView head, quint8 modelCode) {
    if (head.isEmpty())
        return false;
    // With only one byte buffered, a leading 'Z' already counts, so a partial header is still
    // recognised.
    if (modelCode == kFramedModelCode)
        return head[0] == 'Z' && (head.size() < 2 || head[1] == '~');
    return head[0] == kSendKey || head[0] == kPictureRequest;
}

FrameCodec::Unsolicited FrameCodec::DecodeUnsolicited(QByteArrayView message, quint8 modelCode) {
    if (message.size() < UnsolicitedSize(modelCode))
        return Unsolicited::None;
    char command = message[0];
    if (modelCode == kFramedModelCode) {
        command = message[2];
        const bool header = message[0] == 'Z' && message[1] == '~';
        // For '=' (0x3D), the check byte must be 0x15; the subtraction wraps when it is compared
        // as quint8.
        if (!header || static_cast<quint8>(message[3]) != static_cast<quint8>(command - 0x28))
            return Unsolicited::None;
    }
    switch (command) {
    case kSendKey:
        return Unsolicited::SendKey;
    case kPictureRequest:
        return Unsolicited::PictureRequest;
    default:
        return Unsolicited::None;
    }
}

quint8 FrameCodec::FramedLineCheck(quint8 lineHigh, quint8 lineLow) {
    return static_cast<quint8>(lineHigh + lineLow + 0x4C);
}

QString FrameCodec::ModelStatusText(const Identity& identity) {
    return QString::asprintf("%s(%02x) : %d", "Model ", identity.modelCode, identity.modelNumber);
}
