#pragma once

#include "imager/device/DeviceSocket.h"

#include <QObject>
#include <QTcpSocket>

// DeviceSocket over one QTcpSocket that lives as long as the adapter; Create and Close
// open and drop its connection. Notifications arrive from the Qt event loop.
class QtDeviceSocket : public QObject, public DeviceSocket {
    Q_OBJECT
public:
    explicit QtDeviceSocket(QObject* parent = nullptr);
    ~QtDeviceSocket() override;

    void SetOwner(DeviceSocketOwner* owner) override { m_owner = owner; }
    bool Create() override;
    void Connect(const QString& host, quint16 port) override;
    qint64 Send(const char* data, qint64 size) override;
    qint64 Receive(char* data, qint64 size) override;
    qint64 BytesAvailable() const override;
    void Close() override;
    bool SetReceiveBufferSize(int bytes) override;
    int LastError() const override { return m_lastError; }

private:
    void OnConnected();
    void OnDisconnected();
    void DeliverData();
    void ScheduleDelivery();

    QTcpSocket m_socket;
    DeviceSocketOwner* m_owner = nullptr;
    // Bumped by every Create and Close so a queued delivery for an old connection is
    // dropped.
    quint64 m_generation = 0;
    bool m_delivering = false;
    bool m_missed = false;
    bool m_open = false;
    int m_lastError = 0;
};
