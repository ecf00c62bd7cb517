#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Receives the socket's notifications, always on the thread that owns the link.
class DeviceSocketOwner {
public:
    virtual ~DeviceSocketOwner() = default;
    virtual void OnSocketConnected() = 0;
    // Bytes are waiting. Level-triggered: while the owner takes bytes and some remain,
    // the socket notifies again, so one reply may be read per notification. An owner
    // that takes nothing (a reply still incomplete) is notified when more bytes arrive.
    virtual void OnSocketData() = 0;
    virtual void OnSocketClosed() = 0;
};

// The TCP client to the controller. Adapters: LinuxDeviceSocket and, in tests,
// FakeDeviceSocket.
class DeviceSocket {
public:
    static constexpr qint64 kError = -1;

    virtual ~DeviceSocket() = default;
    virtual void SetOwner(DeviceSocketOwner* owner) = 0;
    // Makes a fresh stream socket; a previous one must have been closed.
    virtual bool Create() = 0;
    // Non-blocking; success arrives as OnSocketConnected, failure not at all.
    virtual void Connect(const QString& host, quint16 port) = 0;
    // Byte count or kError.
    virtual qint64 Send(const char* data, qint64 size) = 0;
    // At most `size` bytes; the count, or kError when nothing could be read.
    virtual qint64 Receive(char* data, qint64 size) = 0;
    virtual qint64 BytesAvailable() const = 0;
    // The first `size` buffered bytes at most, left in the buffer.
    virtual QByteArray Peek(qint64 size) const = 0;
    // Drops the connection and whatever is buffered; harmless when not open.
    virtual void Close() = 0;
    virtual bool SetReceiveBufferSize(int bytes) = 0;
    // Code of the last failure, for the "Error in Sending Data" text.
    virtual int LastError() const = 0;
};

// The controller's TCP port: 20, or $ORVAN_DEVICE_PORT so a simulator can run without
// privileges.
quint16 DevicePort();
