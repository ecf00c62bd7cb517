#pragma once

#include "imager/device/DeviceSocket.h"

#include <QByteArray>
#include <QList>

// A scripted controller connection: the test completes the connect, feeds reply bytes
// (delivered level-triggered, as the Qt adapter does) and closes from the peer side.
class FakeDeviceSocket : public DeviceSocket {
public:
    void SetOwner(DeviceSocketOwner* owner) override { m_owner = owner; }
    bool Create() override;
    void Connect(const QString& host, quint16 port) override;
    qint64 Send(const char* data, qint64 size) override;
    qint64 Receive(char* data, qint64 size) override;
    qint64 BytesAvailable() const override { return m_incoming.size(); }
    QByteArray Peek(qint64 size) const override {
        return m_incoming.first(qMin(size, BytesAvailable()));
    }
    void Close() override;
    bool SetReceiveBufferSize(int bytes) override;
    int LastError() const override { return kSendErrorCode; }

    // Test side.
    static constexpr int kSendErrorCode = 10054;
    void FailCreate(bool fail) { m_failCreate = fail; }
    void FailSend(bool fail) { m_failSend = fail; }
    void CompleteConnect();
    // Appends bytes and notifies while the owner keeps taking them.
    void Feed(const QByteArray& bytes);
    void PeerClose();

    bool IsOpen() const { return m_open; }
    const QString& Host() const { return m_host; }
    quint16 Port() const { return m_port; }
    int Creates() const { return m_creates; }
    int Connects() const { return m_connects; }
    int ReceiveBufferSize() const { return m_receiveBuffer; }
    const QList<QByteArray>& Sent() const { return m_sent; }
    QByteArray LastSent() const { return m_sent.isEmpty() ? QByteArray() : m_sent.last(); }
    void ClearSent() { m_sent.clear(); }

private:
    DeviceSocketOwner* m_owner = nullptr;
    QByteArray m_incoming;
    QList<QByteArray> m_sent;
    QString m_host;
    quint16 m_port = 0;
    bool m_open = false;
    bool m_failCreate = false;
    bool m_failSend = false;
    int m_creates = 0;
    int m_connects = 0;
    int m_receiveBuffer = 0;
};
