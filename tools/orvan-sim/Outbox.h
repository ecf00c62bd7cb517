#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// Writes a connection's replies either as they come, or in pieces of a fixed size with
// a pause between them, each piece handed to the network on its own.
class Outbox : public QObject {
    Q_OBJECT
public:
    Outbox(QTcpSocket* socket, int pieceBytes, int gapMs, QObject* parent = nullptr);

    void Send(const QByteArray& bytes);
    // Bytes sent that have not reached the network yet.
    qint64 Backlog() const;
    // Closes the connection once everything queued so far has been written.
    void CloseWhenDrained();

private:
    void Pump();
    qsizetype Queued() const { return m_pending.size() - m_offset; }

    QTcpSocket* m_socket;
    int m_pieceBytes;
    QByteArray m_pending;
    qsizetype m_offset = 0;
    QTimer m_pause;
    bool m_closeWhenDrained = false;
};
