#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The controller's wire format without any I/O: command frames with their 16-bit sum,
// and the decoding of the fixed-size replies and unsolicited messages.
class FrameCodec {
public:
    static constexpr char kIdentMarker = 0x3A;    // ':'
    static constexpr char kChunkMarker = 0x3B;    // ';'
    static constexpr char kImageMarker = 0x3C;    // '<'
    static constexpr char kSendKey = 0x3D;        // '=' controller sends its images to the PC
    static constexpr char kSpeedMarker = 0x3E;    // '>'
    static constexpr char kPictureRequest = 0x3F; // '?' controller asks for the PC's picture
    static constexpr char kReplyMarker = 0x55;    // 'U'

    static constexpr quint8 kFramedModelCode = 0xCC;
    static constexpr int kCommandSize = 8;
    static constexpr int kReplySize = 3; // 'U' and speed replies
    static constexpr int kAckSize = 4;   // upload acknowledgement
    static constexpr int kFramedUnsolicitedSize = 4;
    static constexpr int kRawUnsolicitedSize = 1;
    static constexpr int kFramedLineSize = 132;
    static constexpr int kRawLineSize = 128;
    static constexpr int kChunkBytes = 1024;
    static constexpr int kChunkCount = 432;
    static constexpr int kMaxFrameSize = 1030;

    struct Identity {
        quint8 modelNumber = 0;
        quint8 modelCode = 0;
    };
    enum class Unsolicited { None, SendKey, PictureRequest };

    // Sum of the payload bytes as unsigned, modulo 65536.
    static quint16 Checksum(QByteArrayView payload);
    // The payload followed by the high and low byte of its sum.
    static QByteArray Frame(QByteArrayView payload);

    static QByteArray IdentificationPayload();
    static QByteArray CheckConnectionPayload() { return IdentificationPayload(); }
    // Lines per request; only its low 16 bits travel.
    static QByteArray SpeedPayload(int linesPerRequest);
    static QByteArray ImageRequestPayload(int buffer, int line);
    // `chunk` selects bytes chunk*1024 .. +1023 of the 442,368-byte raster.
    static QByteArray UploadChunkPayload(int buffer, int chunk, QByteArrayView raster);
    static QByteArray UploadAbortPayload(int bufferByte);

    // A 3-byte 'U' reply; none when its first byte is not 'U' or it is short.
    static std::optional<Identity> DecodeIdentity(QByteArrayView reply);
    static int UnsolicitedSize(quint8 modelCode);
    // True when `head`, the first bytes buffered, begins a message of the controller's own:
    // 'Z' '~' for framed controllers, the send-key or picture byte for the others.
    static bool StartsUnsolicited(QByteArrayView head, quint8 modelCode);
    // Framed controllers send 'Z' '~' command check (check = command - 0x28); the
    // others send the command byte alone. Anything that fails its check is None.
    static Unsolicited DecodeUnsolicited(QByteArrayView message, quint8 modelCode);
    // Check byte of a framed image line: (line high + line low + 0x4C) modulo 256.
    static quint8 FramedLineCheck(quint8 lineHigh, quint8 lineLow);

    // "Model (cc) : 32": the model code in two lowercase hex digits, the number decimal.
    static QString ModelStatusText(const Identity& identity);
};
