#include "imager/device/QtDeviceSocket.h"

#include <QSignalBlocker>
#include <utility>

QtDeviceSocket::QtDeviceSocket(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QTcpSocket::connected, this, &QtDeviceSocket::OnConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &QtDeviceSocket::DeliverData);
    connect(&m_socket, &QTcpSocket::disconnected, this, &QtDeviceSocket::OnDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { m_lastError = int(error); });
}

QtDeviceSocket::~QtDeviceSocket() {
    m_owner = nullptr;
    Close();
}

bool QtDeviceSocket::Create() {
    Close();
    m_open = true;
    return true;
}

void QtDeviceSocket::Connect(const QString& host, quint16 port) {
    if (m_open)
        m_socket.connectToHost(host, port);
}

qint64 QtDeviceSocket::Send(const char* data, qint64 size) {
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        m_lastError = int(QAbstractSocket::NetworkError);
        return kError;
    }
    const qint64 written = m_socket.write(data, size);
    if (written < 0) {
        m_lastError = int(m_socket.error());
        return kError;
    }
    // Hand the bytes to the kernel now: the caller may block in a paced wait next.
    m_socket.flush();
    return written;
}

qint64 QtDeviceSocket::Receive(char* data, qint64 size) {
    if (m_socket.bytesAvailable() <= 0)
        return kError; // would block
    return m_socket.read(data, size);
}

qint64 QtDeviceSocket::BytesAvailable() const {
    return m_socket.bytesAvailable();
}

void QtDeviceSocket::Close() {
    ++m_generation;
    m_open = false;
    // abort() emits disconnected(); the owner is tearing down already and must not
    // hear about its own close.
    const QSignalBlocker blocker(m_socket);
    m_socket.abort();
}

bool QtDeviceSocket::SetReceiveBufferSize(int /*bytes*/) {
    // Left at the kernel's size: shrunk after the connection is made, the window falls far
    // below the segment size agreed at connect, and the peer then sends only on its slow
    // window probes (a stream of seconds per image on loopback). Replies are still read
    // one at a time, so the small buffer's pacing is not needed.
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void QtDeviceSocket::OnConnected() {
    if (m_owner)
        m_owner->OnSocketConnected();
}

void QtDeviceSocket::OnDisconnected() {
    if (m_owner)
        m_owner->OnSocketClosed();
}

void QtDeviceSocket::DeliverData() {
    if (!m_owner)
        return;
    if (m_delivering) {
        // A nested event loop (a message box) saw new bytes; deliver after this round.
        m_missed = true;
        return;
    }
    const quint64 generation = m_generation;
    const qint64 before = m_socket.bytesAvailable();
    m_delivering = true;
    m_owner->OnSocketData();
    m_delivering = false;
    const bool missed = std::exchange(m_missed, false);
    const qint64 after = m_socket.bytesAvailable();
    // Only after progress: an incomplete reply waits for readyRead instead of spinning.
    if (generation == m_generation && after > 0 && (after != before || missed))
        ScheduleDelivery();
}

void QtDeviceSocket::ScheduleDelivery() {
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation)
                DeliverData();
        },
        Qt::QueuedConnection);
}
