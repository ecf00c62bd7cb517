#pragma once

#include "imager/device/DeviceSocket.h"
#include "imager/device/DeviceTransfers.h"
#include "imager/device/FrameCodec.h"
#include "imager/device/TransferLog.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"

#include <QByteArray>
#include <QString>

class DeviceLinkHost;

// The connection to the controller and its command protocol: connect, reconnect and
// tear-down, the receive dispatcher that routes each reply by the pending command,
// identification, check connection, speed, the controller's own requests, and the
// transfer log. Every step is chained through the message loop's timers and posted
// messages; nothing blocks except the short paced waits of the exchange.
class DeviceLink : public platform::MessageTarget, public DeviceSocketOwner {
public:
    enum class Operation { Idle, Connecting, Downloading, Uploading, Reconnecting };
    enum class Requested { Identify, Download, Upload };
    // Stale: what the controller still sends for an aborted transfer is read and dropped.
    // Resync: the same within a download, after a packet that could not be used; the
    // download asks again once the controller is quiet.
    enum class Pending {
        None,
        Identification,
        CheckConnection,
        Speed,
        ImageRequest,
        UploadChunk,
        Stale,
        Resync
    };

    static constexpr int kRetryLimit = 8;
    // Every reply of a transfer (a line, the speed reply, an acknowledgement) comes within.
    static constexpr int kReplyTimeoutMs = 20000;
    static constexpr int kReceiveBufferSize = 4000;
    static constexpr int kSocketReceiveBuffer = 128;
    // Silence after an abort that ends the discarding of stale bytes.
    static constexpr int kStaleQuietMs = 500;

    DeviceLink(platform::MessageLoop& loop, DeviceSocket& socket, platform::MessageBoxes& boxes,
               DeviceLinkHost& host);
    ~DeviceLink() override;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    void SetTransfers(DeviceTransfers* transfers) { m_transfers = transfers; }

    // Commands of the main window.
    void Connect();                                                // 32779
    void Disconnect() { OnConnectionClosed(TransferEnd::ByUser); } // 32780
    void Abort() { AbortCurrentOperation(); }                      // 1014
    void ToggleLogMode();                                          // Ctrl+Shift+F4

    // Connection.
    void StartConnection();
    void OnDeviceConnected();
    // `why` tells a transfer cut short by it what to say.
    void OnConnectionClosed(TransferEnd why = TransferEnd::ConnectionLost);
    void Reconnect();
    void AbortCurrentOperation(TransferEnd why = TransferEnd::ByUser);
    // The progress window's Abort (WM_ON_DEVICE_ABORT).
    void OnAbortRequest();

    // Protocol.
    bool SendFrame(QByteArrayView payload);
    // One receive of at most `size` bytes into the start of the receive buffer; the
    // count or DeviceSocket::kError.
    qint64 ReceiveBytes(int size);
    // True when `size` bytes are buffered: fixed-size replies are taken whole only.
    bool ReplyComplete(int size) const;
    // Reads and logs the controller's own messages that arrived ahead of an awaited reply,
    // so that they are not taken for it. False while one is still incomplete.
    bool SkipUnsolicited();
    // After a packet that could not be used: drops what is buffered and what still comes
    // until the controller is quiet, then hands back to the download.
    void Resynchronise();
    // "Communication to Orvan is not possible..." after a reply that could not be used.
    void ShowCommunicationError();
    void OnDeviceData();
    void SendIdentification();
    void SendCheckConnection();
    void SendSpeedCommand();
    void WriteTransferLog(QByteArrayView text) const { m_log.Write(text); }

    // platform::MessageTarget
    void OnTimer(int timerId) override;
    void OnMessage(int message, qintptr wparam) override;
    // DeviceSocketOwner
    void OnSocketConnected() override { OnDeviceConnected(); }
    void OnSocketData() override { OnDeviceData(); }
    void OnSocketClosed() override { OnConnectionClosed(TransferEnd::ConnectionLost); }

    // State shared with the transfers and the window.
    const QString& DeviceAddress() const { return m_address; }
    void SetDeviceAddress(const QString& address) { m_address = address; }
    bool IsConnected() const { return m_connected; }
    Operation CurrentOperation() const { return m_operation; }
    void SetCurrentOperation(Operation operation) { m_operation = operation; }
    Requested RequestedOperation() const { return m_requested; }
    void SetRequestedOperation(Requested requested) { m_requested = requested; }
    Pending PendingCommand() const { return m_pending; }
    void SetPendingCommand(Pending pending) { m_pending = pending; }
    int RetryCount() const { return m_retryCount; }
    void SetRetryCount(int count) { m_retryCount = count; }
    bool TransferInProgress() const { return m_transferInProgress; }
    void SetTransferInProgress(bool on) { m_transferInProgress = on; }
    bool AbortRequested() const { return m_abortRequest; }
    void SetAbortRequested(bool on) { m_abortRequest = on; }
    bool KeepSelection() const { return m_keepSelection; }
    void SetKeepSelection(bool on) { m_keepSelection = on; }
    const FrameCodec::Identity& Identity() const { return m_identity; }
    // Lines per image request, as last sent by the speed command.
    int LinesPerRequest() const { return m_linesPerRequest; }
    const QByteArray& ReceiveBuffer() const { return m_receive; }
    void ClearReceiveBuffer() { m_receive.fill('\0'); }
    TransferLog& Log() { return m_log; }
    const TransferLog& Log() const { return m_log; }

private:
    void OnConnectionTimeout();
    void OnReconnectionTimeout();
    void OnDeviceConnectedMessage();
    void AbortConnecting();
    void OpenConnectingWindow();
    // After an abort on a live link: drop the rest of the aborted reply until the
    // controller has been quiet for kStaleQuietMs.
    void StartDiscarding();
    void DiscardStaleBytes();
    // What the current operation needs to end, whatever the controller started; returns
    // what the transfer has to tell the user.
    QString AbortOperation(TransferEnd why);
    // The transfer's own account of why it ended, once the link is settled.
    void Tell(const QString& report);
    void ReportReconnectionFailure();
    bool CreateSocket(const char* caption);
    void ReceiveUploadAck();
    void ReceiveIdentification();
    void ReceiveCheckConnection();
    void ReceiveSpeedReply();
    void ReceiveUnsolicited();
    void AcceptIdentity(QByteArrayView reply);
    void EnableItems(std::initializer_list<int> ids, bool on);

    platform::MessageLoop& m_loop;
    DeviceSocket& m_socket;
    platform::MessageBoxes& m_boxes;
    DeviceLinkHost& m_host;
    DeviceTransfers* m_transfers = nullptr;
    TransferLog m_log;

    QString m_address;
    bool m_connected = false;
    // The connection completed and has not been torn down, whatever `m_connected` says
    // after a rejected identification.
    bool m_linkUp = false;
    Operation m_operation = Operation::Idle;
    Requested m_requested = Requested::Identify;
    Pending m_pending = Pending::None;
    int m_retryCount = 0;
    bool m_transferInProgress = false;
    bool m_abortRequest = false;
    bool m_keepSelection = false;
    int m_linesPerRequest = 1;
    FrameCodec::Identity m_identity;
    QByteArray m_receive;
};
