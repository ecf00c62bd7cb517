#include "ControllerSession.h"

#include "Flood.h"
#include "ImageBuffers.h"
#include "SimConsole.h"
#include "SimImage.h"
#include "SimOptions.h"

#include <QTcpSocket>
#include <utility>

using namespace orvansim;

namespace {

constexpr char kIdentify = ':';
constexpr char kUpload = ';';
constexpr char kImage = '<';
constexpr char kSpeed = '>';
constexpr char kIdentReply = 'U';
constexpr char kRefused = '!'; // answer to an upload chunk that cannot be taken

constexpr int kCommandPayload = 8;
constexpr int kCommandFrame = kCommandPayload + 2;
constexpr int kChunkPayload = 4 + kChunkBytes;
constexpr int kAbortPayload = 4 + 768;
constexpr int kLineHeader = 4;

uchar At(const char* data, int i) {
    return uchar(data[i]);
}

// Frames end in the 16-bit sum of their payload bytes, high byte first.
bool ChecksumOk(const char* frame, int payload) {
    quint16 sum = 0;
    for (int i = 0; i < payload; ++i)
        sum = quint16(sum + At(frame, i));
    return At(frame, payload) == (sum >> 8) && At(frame, payload + 1) == (sum & 0xFF);
}

// True when the bytes [from, to) that have arrived so far all equal `fill`.
bool FilledSoFar(const char* data, qsizetype size, int from, int to, char fill) {
    for (qsizetype i = from; i < qMin<qsizetype>(size, to); ++i)
        if (data[i] != fill)
            return false;
    return true;
}

template <typename... Values> QByteArray Bytes(Values... values) {
    const char bytes[] = {char(values)...};
    return QByteArray(bytes, sizeof...(Values));
}

} // namespace

ControllerSession::ControllerSession(QTcpSocket* socket, const SimOptions& options,
                                     ImageBuffers& buffers, FaultCounters& faults, QObject* parent)
    : QObject(parent), m_socket(socket), m_options(options), m_buffers(buffers), m_faults(faults),
      m_outbox(socket, options.splitBytes, options.gapMs) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &ControllerSession::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ControllerSession::Closed);
}

void ControllerSession::SendUnsolicited(char command) {
    if (m_options.Framed())
        m_outbox.Send(Bytes('Z', '~', command, uchar(command) - 0x28));
    else
        m_outbox.Send(QByteArray(1, command));
}

void ControllerSession::Abort() {
    m_socket->abort();
}

void ControllerSession::OnReadyRead() {
    m_inbox += m_socket->readAll();
    for (;;) {
        const Parse result = ParseOne();
        if (result == Parse::NeedMore)
            break;
        if (result == Parse::Invalid) {
            m_garbage += m_inbox.at(m_start);
            ++m_start;
        }
    }
    m_inbox.remove(0, m_start);
    m_start = 0;
    FlushGarbageLog();
}

ControllerSession::Parse ControllerSession::ParseOne() {
    if (m_start >= m_inbox.size())
        return Parse::NeedMore;
    switch (m_inbox.at(m_start)) {
    case kIdentify:
        return ParseCommand(kIdentify, 1);
    case kSpeed:
        return ParseCommand(kSpeed, 3);
    case kImage:
        return ParseCommand(kImage, 4);
    case kUpload:
        return ParseUpload();
    default:
        return Parse::Invalid;
    }
}

// Eight-byte commands: the marker, its arguments, the marker repeated from `fillFrom` on.
ControllerSession::Parse ControllerSession::ParseCommand(char marker, int fillFrom) {
    const char* frame = m_inbox.constData() + m_start;
    const qsizetype size = m_inbox.size() - m_start;
    if (!FilledSoFar(frame, size, fillFrom, kCommandPayload, marker))
        return Parse::Invalid;
    if (size < kCommandFrame)
        return Parse::NeedMore;
    if (!ChecksumOk(frame, kCommandPayload))
        return Parse::Invalid;
    FlushGarbageLog();
    m_start += kCommandFrame;
    if (marker == kIdentify)
        Identify();
    else if (marker == kSpeed)
        SetSpeed(At(frame, 1) << 8 | At(frame, 2));
    else
        StreamLines(At(frame, 1), At(frame, 2) << 8 | At(frame, 3));
    return Parse::Consumed;
}

// Upload chunks, and the abort frame that carries chunk number 0x01FF.
ControllerSession::Parse ControllerSession::ParseUpload() {
    const char* frame = m_inbox.constData() + m_start;
    const qsizetype size = m_inbox.size() - m_start;
    if (size < 4)
        return Parse::NeedMore;
    const int buffer = At(frame, 1);
    const int chunk = At(frame, 2) << 8 | At(frame, 3);
    if (chunk == 0x01FF) {
        if (!FilledSoFar(frame, size, 4, kAbortPayload, kUpload))
            return Parse::Invalid;
        if (size < kAbortPayload + 2)
            return Parse::NeedMore;
        if (!ChecksumOk(frame, kAbortPayload))
            return Parse::Invalid;
        FlushGarbageLog();
        m_start += kAbortPayload + 2;
        SimLog(QStringLiteral("upload abort (byte 0x%1), unfinished uploads discarded")
                   .arg(buffer, 2, 16, QLatin1Char('0')));
        m_buffers.DiscardUploads();
        return Parse::Consumed;
    }
    if (size < kChunkPayload + 2)
        return Parse::NeedMore;
    FlushGarbageLog();
    m_start += kChunkPayload + 2;
    ReceiveChunk(buffer, chunk, frame + 4, ChecksumOk(frame, kChunkPayload));
    return Parse::Consumed;
}

void ControllerSession::FlushGarbageLog() {
    if (m_garbage.isEmpty())
        return;
    SimLog(QStringLiteral("ignored %1 byte(s) that make no command: %2%3")
               .arg(m_garbage.size())
               .arg(QString::fromLatin1(m_garbage.left(16).toHex(' ')))
               .arg(m_garbage.size() > 16 ? " ..." : ""));
    m_garbage.clear();
}

void ControllerSession::Identify() {
    if (m_options.noIdent) {
        SimLog("identification (not answered)");
        return;
    }
    SimLog("identification");
    const bool answered = SendUnit(Bytes(kIdentReply, m_options.modelNumber, m_options.modelCode));
    // Only the first answer of the run: a client that reconnects gets a quiet link.
    if (answered && m_options.floodBytes > 0 && !std::exchange(m_faults.floodStarted, true))
        (new Flood(m_socket, m_outbox, m_options.floodBytes, this))->Start();
}

void ControllerSession::SetSpeed(int speed) {
    SimLog(QStringLiteral("speed %1").arg(speed));
    m_speed = speed;
    SendUnit(Bytes(kSpeed, speed >> 8, speed));
}

void ControllerSession::StreamLines(int buffer, int line) {
    if (buffer >= m_buffers.Count() || line >= kLinesPerImage) {
        SimLog(
            QStringLiteral("image request buffer %1 line %2: no such buffer or line, not answered")
                .arg(buffer)
                .arg(line));
        return;
    }
    // Raw models 32 and 64 are paced by the client: each request fetches `speed` lines.
    // Otherwise a request streams the image from the requested line to its end.
    const bool paced =
        !m_options.Framed() && (m_options.modelNumber == 32 || m_options.modelNumber == 64);
    const int end = paced ? qMin(kLinesPerImage, line + qMax(1, m_speed)) : kLinesPerImage;
    SimLog(QStringLiteral("image request buffer %1 line %2: lines %2 to %3")
               .arg(buffer)
               .arg(line)
               .arg(end - 1));
    const auto [gapFirst, gapLast] = TakeGap(line, end - 1);
    for (int l = line; l < end; ++l) {
        if (l >= gapFirst && l <= gapLast)
            continue;
        if (!BeginUnit())
            return;
        SendUnit(LineUnit(buffer, l));
        EndUnit();
    }
}

// The lines of [first, last] that --drop-lines leaves out of this stream; an empty range
// (first above last) while the stream goes whole.
std::pair<int, int> ControllerSession::TakeGap(int first, int last) {
    const int gapFirst = qMax(first, m_options.dropFirst);
    const int gapLast = qMin(last, m_options.dropLast);
    const bool due = m_options.dropTimes == 0 || m_faults.gapStreams < m_options.dropTimes;
    if (gapFirst > gapLast || !due)
        return {1, 0};
    ++m_faults.gapStreams;
    SimLog(QStringLiteral("lines %1 to %2 left out (gap %3)")
               .arg(gapFirst)
               .arg(gapLast)
               .arg(m_faults.gapStreams));
    return {gapFirst, gapLast};
}

// A framed line is the 4-byte header and 128 pixels; a raw line is the pixels alone,
// with the same header before the first line of an image and before every paced line.
QByteArray ControllerSession::LineUnit(int buffer, int line) {
    const bool header = m_options.Framed() || line == 0 || m_options.modelNumber == 32 ||
                        m_options.modelNumber == 64;
    if (!header)
        return m_buffers.Line(buffer, line);
    const int number = WireNumber(line);
    int check = ((number >> 8) + (number & 0xFF) + 0x4C) & 0xFF;
    if (line == m_options.badCheckLine)
        check = (check + 1) & 0xFF;
    return Bytes(kImage, number >> 8, number & 0xFF, check) + m_buffers.Line(buffer, line);
}

// The number a framed line carries: its own, except once the next one's for --misnumber.
int ControllerSession::WireNumber(int line) {
    if (line != m_options.misnumberLine || std::exchange(m_faults.misnumberDone, true))
        return line;
    SimLog(QStringLiteral("line %1 sent numbered %2").arg(line).arg(line + 1));
    return line + 1;
}

void ControllerSession::ReceiveChunk(int buffer, int chunk, const char* pixels, bool checksumOk) {
    const QString what = QStringLiteral("upload chunk buffer %1 chunk %2").arg(buffer).arg(chunk);
    const char* fault = m_options.refuseUploads       ? "every upload is refused"
                        : !checksumOk                 ? "bad checksum"
                        : buffer >= m_buffers.Count() ? "no such buffer"
                        : chunk >= kChunksPerImage    ? "no such chunk"
                                                      : nullptr;
    if (fault) {
        SimLog(what + ": refused, " + fault);
        Reply(Bytes(kRefused, buffer, chunk >> 8, chunk & 0xFF));
        return;
    }
    if (!BeginUnit()) {
        SimLog(what + ": not answered");
        return;
    }
    if (m_options.verbose || chunk == 0)
        SimLog(what);
    const bool complete = m_buffers.StoreChunk(buffer, chunk, pixels);
    SendUnit(Bytes(kUpload, buffer, chunk >> 8, chunk & 0xFF));
    EndUnit();
    if (complete)
        emit UploadCompleted(buffer);
}

// Called before each line or acknowledgement; false when the faults say not to send it.
bool ControllerSession::BeginUnit() {
    if (m_stalled || m_closing)
        return false;
    if (Due(m_options.stallAfter, &m_faults.stallDone)) {
        m_stalled = true;
        SimLog(QStringLiteral("stalled after %1 lines or chunks").arg(m_faults.units));
        return false;
    }
    if (Due(m_options.closeAfter, &m_faults.closeDone)) {
        Drop(QStringLiteral("after %1 lines or chunks").arg(m_faults.units));
        return false;
    }
    return true;
}

void ControllerSession::EndUnit() {
    ++m_faults.units;
    if (Due(m_options.closeAfter, &m_faults.closeDone))
        Drop(QStringLiteral("after %1 lines or chunks").arg(m_faults.units));
}

bool ControllerSession::Due(qint64 limit, bool* done) const {
    if (*done || limit < 0 || m_faults.units < limit)
        return false;
    *done = true;
    return true;
}

// Identification and speed replies, image lines and upload acknowledgements all leave
// here, so that the storm's send-key request can come first. False when nothing is sent.
bool ControllerSession::SendUnit(const QByteArray& bytes) {
    if (m_stalled || m_closing)
        return false;
    if (m_options.stormEvery > 0 && ++m_faults.stormUnits % m_options.stormEvery == 0) {
        SimLog(QStringLiteral("storm: send key before reply %1").arg(m_faults.stormUnits));
        SendUnsolicited('=');
    }
    m_outbox.Send(bytes);
    return true;
}

void ControllerSession::Reply(const QByteArray& bytes) {
    if (!m_stalled && !m_closing)
        m_outbox.Send(bytes);
}

void ControllerSession::Drop(const QString& why) {
    m_closing = true;
    SimLog("dropping the connection " + why);
    m_outbox.CloseWhenDrained();
}
