#pragma once

#include "imager/device/DeviceSocket.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

// DeviceSocket over a non-blocking IPv4 stream socket of the system, watched by the Qt
// event loop. Taken instead of QTcpSocket because Qt's network module and the Kerberos and
// proxy libraries it pulls in cost every start about two milliseconds, for a link that
// needs a numeric address and a byte stream. Bytes read wait in a buffer of the adapter's
// own, of at most about kInputBound: while it is that full the socket is not read, so a
// controller that sends faster than the program takes waits in the kernel (TCP flow
// control) instead of growing the program's memory. Bytes sent go to the kernel at once,
// and what it cannot take yet follows as it can.
class LinuxDeviceSocket : public QObject, public DeviceSocket {
public:
    static constexpr qsizetype kInputBound = 1024 * 1024;

    explicit LinuxDeviceSocket(QObject* parent = nullptr);
    ~LinuxDeviceSocket() override;

    void SetOwner(DeviceSocketOwner* owner) override { m_owner = owner; }
    bool Create() override;
    // `host` is a dotted IPv4 address (decimal, leading zeros allowed); anything else
    // never connects.
    void Connect(const QString& host, quint16 port) override;
    qint64 Send(const char* data, qint64 size) override;
    qint64 Receive(char* data, qint64 size) override;
    qint64 BytesAvailable() const override;
    QByteArray Peek(qint64 size) const override;
    void Close() override;
    bool SetReceiveBufferSize(int bytes) override;
    // A Windows Sockets error number, as the program has always shown them.
    int LastError() const override { return m_lastError; }

private:
    enum class State { Closed, Connecting, Connected };

    void OnWritable();
    void OnReadable();
    // Reads again once the owner has taken enough of a full input.
    void ResumeReading();
    void Flush();
    // The connection is gone: the descriptor is closed and the owner hears of it once.
    void Lose(int error);
    // Runs `action` from the event loop unless the connection has changed by then.
    template <typename F> void Later(F action);
    void DeliverData();
    void ScheduleDelivery();
    void Drop();

    int m_fd = -1;
    State m_state = State::Closed;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    // Received bytes from m_inStart on, and bytes the kernel has not taken yet.
    QByteArray m_in;
    qsizetype m_inStart = 0;
    QByteArray m_out;
    DeviceSocketOwner* m_owner = nullptr;
    // Bumped by every Create and Close so a queued call for an old connection is dropped.
    quint64 m_generation = 0;
    bool m_delivering = false;
    bool m_missed = false;
    bool m_open = false;
    int m_lastError = 0;
};
