/*
 * Paces a connection's output. With a piece size of zero every Send goes straight to the socket;
 * otherwise Send appends to a pending buffer and a single-shot timer runs Pump, which writes one
 * piece only when the socket's own buffer is empty. The bytesWritten handler restarts the pause
 * each time a piece leaves while more is queued, so pieces are spaced by at least the gap, and
 * CloseWhenDrained disconnects as soon as Pump has emptied the queue.
 */
#include "Outbox.h"

#include <QTcpSocket>

Outbox::Outbox(QTcpSocket* socket, int pieceBytes, int gapMs, QObject* parent)
    : QObject(parent), m_socket(socket), m_pieceBytes(pieceBytes) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(gapMs);
    connect(&m_pause, &QTimer::timeout, this, &Outbox::Pump);
    if (m_pieceBytes > 0) {
        // Small pieces must leave as they are written, not gathered into one segment.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (Queued() > 0 && !m_pause.isActive())
                m_pause.start();
        });
    }
}

void Outbox::Send(const QByteArray& bytes) {
    if (m_pieceBytes == 0) {
        m_socket->write(bytes);
        return;
    }
    // Bytes already written are cut off only once they make up at least half the buffer, so the
    // copying is spread over many sends instead of happening on each one.
    if (m_offset > 0 && m_offset >= m_pending.size() / 2) {
        m_pending.remove(0, m_offset);
        m_offset = 0;
    }
    m_pending += bytes;
    if (!m_pause.isActive())
        m_pause.start();
}

qint64 Outbox::Backlog() const {
    return Queued() + m_socket->bytesToWrite();
}

void Outbox::CloseWhenDrained() {
    m_closeWhenDrained = true;
    if (Queued() == 0)
        m_socket->disconnectFromHost();
}

void Outbox::Pump() {
    // The next piece waits until the previous one has reached the network.
    if (m_socket->bytesToWrite() > 0 || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const qsizetype size = qMin<qsizetype>(m_pieceBytes, Queued());
    m_socket->write(m_pending.constData() + m_offset, size);
    m_socket->flush();
    m_offset += size;
    if (Queued() > 0) {
        if (m_socket->bytesToWrite() == 0)
            m_pause.start();
        return;
    }
    m_pending.clear();
    m_offset = 0;
    if (m_closeWhenDrained)
        m_socket->disconnectFromHost();
}
