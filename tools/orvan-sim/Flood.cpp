#include "Flood.h"

#include "Outbox.h"
#include "SimConsole.h"

#include <QTcpSocket>

namespace {
constexpr qint64 kPieceBytes = 64 * 1024;
} // namespace

Flood::Flood(QTcpSocket* socket, Outbox& outbox, qint64 bytes, QObject* parent)
    : QObject(parent), m_outbox(outbox), m_total(bytes), m_left(bytes) {
    // Queued: the signal also comes from inside the outbox's own writing.
    connect(socket, &QTcpSocket::bytesWritten, this, &Flood::Feed, Qt::QueuedConnection);
}

void Flood::Start() {
    SimLog(QStringLiteral("flood started (%1 bytes)").arg(m_total));
    Feed();
}

// Tops the backlog up to about two pieces; the client's reading frees room for more.
void Flood::Feed() {
    if (m_left == 0) {
        if (!m_done && m_outbox.Backlog() == 0) {
            m_done = true;
            SimLog(QStringLiteral("flood done %1 bytes").arg(m_total));
        }
        return;
    }
    if (m_outbox.Backlog() >= kPieceBytes)
        return;
    const qint64 size = qMin(kPieceBytes, m_left);
    m_outbox.Send(m_bytes.Next(size));
    m_left -= size;
}
