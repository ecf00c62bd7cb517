#pragma once

#include "FloodBytes.h"

#include <QObject>

class Outbox;
class QTcpSocket;

// Sends a run of pseudo-random bytes as fast as the client takes them. Each piece is made
// only once the previous ones have nearly left, so the simulator holds little of it.
class Flood : public QObject {
    Q_OBJECT
public:
    Flood(QTcpSocket* socket, Outbox& outbox, qint64 bytes, QObject* parent = nullptr);

    void Start();

private:
    void Feed();

    Outbox& m_outbox;
    orvansim::FloodBytes m_bytes;
    qint64 m_total;
    qint64 m_left;
    bool m_done = false;
};
