#pragma once

#include "Outbox.h"

#include <QByteArray>
#include <QObject>
#include <utility>

class ImageBuffers;
class QTcpSocket;
struct SimOptions;

// Fault counters of the whole run: image lines sent and upload chunks acknowledged, reply
// units for the storm, image streams given the gap.
struct FaultCounters {
    qint64 units = 0;
    qint64 stormUnits = 0;
    int gapStreams = 0;
    bool stallDone = false;
    bool closeDone = false;
    bool misnumberDone = false;
    bool floodStarted = false;
};

// The controller's side of one client connection: reads the client's command frames,
// answers them, and sends the unsolicited requests on command.
class ControllerSession : public QObject {
    Q_OBJECT
public:
    ControllerSession(QTcpSocket* socket, const SimOptions& options, ImageBuffers& buffers,
                      FaultCounters& faults, QObject* parent = nullptr);

    // Sends the controller's own request with command byte '=' or '?'.
    void SendUnsolicited(char command);
    // Drops the connection at once.
    void Abort();

signals:
    void Closed();
    // A buffer received its last upload chunk; its picture has been replaced.
    void UploadCompleted(int buffer);

private:
    enum class Parse { NeedMore, Consumed, Invalid };

    void OnReadyRead();
    Parse ParseOne();
    Parse ParseCommand(char marker, int fillFrom);
    Parse ParseUpload();
    void FlushGarbageLog();

    void Identify();
    void SetSpeed(int speed);
    void StreamLines(int buffer, int line);
    void ReceiveChunk(int buffer, int chunk, const char* pixels, bool checksumOk);

    std::pair<int, int> TakeGap(int first, int last);
    QByteArray LineUnit(int buffer, int line);
    int WireNumber(int line);
    bool BeginUnit();
    void EndUnit();
    bool Due(qint64 limit, bool* done) const;
    bool SendUnit(const QByteArray& bytes);
    void Reply(const QByteArray& bytes);
    void Drop(const QString& why);

    QTcpSocket* m_socket;
    const SimOptions& m_options;
    ImageBuffers& m_buffers;
    FaultCounters& m_faults;
    Outbox m_outbox;
    QByteArray m_inbox;
    qsizetype m_start = 0; // first byte of m_inbox not parsed yet
    QByteArray m_garbage;  // bytes skipped since the last valid frame
    int m_speed = 1;
    bool m_stalled = false;
    bool m_closing = false;
};
