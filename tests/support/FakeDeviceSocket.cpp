/*
 * Plays the controller's socket: Create opens it, Connect only records the address, and the test
 * drives the owner's callbacks through CompleteConnect, Feed and PeerClose, which reach the owner
 * only while open. Fed bytes wait in m_incoming until Receive takes them.
 */
#include "tests/support/FakeDeviceSocket.h"

#include <algorithm>
#include <cstring>

bool FakeDeviceSocket::Create() {
    if (m_failCreate)
        return false;
    ++m_creates;
    m_open = true;
    return true;
}

void FakeDeviceSocket::Connect(const QString& host, quint16 port) {
    m_host = host;
    m_port = port;
    ++m_connects;
}

qint64 FakeDeviceSocket::Send(const char* data, qint64 size) {
    // A failed or closed send records nothing.
    if (m_failSend || !m_open)
        return kError;
    m_sent.append(QByteArray(data, size));
    return size;
}

qint64 FakeDeviceSocket::Receive(char* data, qint64 size) {
    if (m_incoming.isEmpty())
        return kError;
    const qint64 count = std::min<qint64>(size, m_incoming.size());
    std::memcpy(data, m_incoming.constData(), size_t(count));
    m_incoming.remove(0, count);
    return count;
}

void FakeDeviceSocket::Close() {
    // Unread bytes are dropped, and later Feed or PeerClose calls no longer reach the owner.
    m_open = false;
    m_incoming.clear();
}

bool FakeDeviceSocket::SetReceiveBufferSize(int bytes) {
    m_receiveBuffer = bytes;
    return m_open;
}

void FakeDeviceSocket::CompleteConnect() {
    if (m_open && m_owner)
        m_owner->OnSocketConnected();
}

void FakeDeviceSocket::Feed(const QByteArray& bytes) {
    if (!m_open)
        return;
    m_incoming.append(bytes);
    // Two replies fed at once get one notification each: the loop repeats while the owner keeps
    // removing bytes.
    while (m_owner && !m_incoming.isEmpty()) {
        const qsizetype before = m_incoming.size();
        m_owner->OnSocketData();
        if (m_incoming.size() == before)
            break; // an incomplete reply waits for more bytes
    }
}

void FakeDeviceSocket::PeerClose() {
    if (m_open && m_owner)
        m_owner->OnSocketClosed();
}
