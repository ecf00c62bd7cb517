/*
 * Drives the network link to the device controller: connecting, identifying it, checking and
 * re-establishing the connection, aborting, and reading incoming bytes according to which reply is
 * awaited. It registers with the message loop as a target and with the socket as owner, so
 * OnTimer, OnMessage and OnDeviceData arrive as callbacks. m_pending decides how received bytes
 * are read, m_operation decides what an abort undoes, and m_connected and m_linkUp record the link
 * state. Downloads and uploads are delegated to m_transfers when it is set, and every window
 * change goes through the host. Follow-up steps are usually posted as messages so that they run
 * after the current handler returns.
 */
#include "imager/device/DeviceLink.h"

#include "imager/core/CommandIds.h"
#include "imager/device/DeviceLinkHost.h"
#include "imager/device/DeviceTransfers.h"

#include <algorithm>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Timer periods and pauses, all in milliseconds.
constexpr int kConnectTimeoutMs = 5000;
constexpr int kIdentifyTimeoutMs = 20000;
constexpr int kReconnectTimeoutMs = 3000;
constexpr int kCheckConnectionTimeoutMs = 100;
constexpr int kSendPaceMs = 20;
constexpr int kClosePaceMs = 50;
constexpr int kConnectPaceMs = 100;

} // namespace

DeviceLink::DeviceLink(platform::MessageLoop& loop, DeviceSocket& socket,
                       platform::MessageBoxes& boxes, DeviceLinkHost& host)
    : m_loop(loop), m_socket(socket), m_boxes(boxes), m_host(host),
      m_receive(kReceiveBufferSize, '\0') {
    // Registering here and unregistering in the destructor keeps socket and loop callbacks from
    // reaching a destroyed link.
    m_socket.SetOwner(this);
    m_loop.AddTarget(this);
}

DeviceLink::~DeviceLink() {
    m_loop.RemoveTarget(this);
    m_socket.SetOwner(nullptr);
}

void DeviceLink::EnableItems(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        m_host.EnableItem(id, on);
}

// ---------------------------------------------------------------------------------------
// Connection

void DeviceLink::Connect() {
    // No connection is attempted without a current patient.
    if (m_host.CurrentPatientId().isEmpty()) {
        m_boxes.Show("Please select a Patient Id or create a new one...", "Alert",
                     MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    // The connect dialog runs only while no address is known yet.
    if (m_address.isEmpty()) {
        const std::optional<QString> address = m_host.RunConnectDialog();
        if (!address)
            return;
        m_address = *address;
    } else {
        m_address = m_host.StoredIpAddress();
    }
    StartConnection();
    // Set after the attempt starts, so the connected message later sends the identification.
    m_requested = Requested::Identify;
}

bool DeviceLink::CreateSocket(const char* caption) {
    // Any previous socket is closed before a new one is created.
    m_socket.Close();
    if (m_socket.Create())
        return true;
    m_boxes.Show("Cannot create Socket", caption, MsgIcon::Information, MsgButtons::Ok);
    return false;
}

void DeviceLink::StartConnection() {
    m_host.SetStatusLine("Connecting to " + m_address);
    if (!CreateSocket("Error..."))
        return;
    OpenConnectingWindow();
    m_host.EnableItem(ids::kConnect, false);
    m_host.EnableItem(ids::kAbort, true);
    m_operation = Operation::Connecting;
    // The stored address is the one dialed, whatever was set before.
    m_address = m_host.StoredIpAddress();
    m_socket.Connect(m_address, DevicePort());
    m_host.SetStatusLine("Trying to connect to " + m_address);
    // OnDeviceConnected kills this timer; if it fires first, OnConnectionTimeout gives the attempt
    // up.
    m_loop.SetTimer(ids::kConnectTimer, kConnectTimeoutMs);
}

void DeviceLink::OpenConnectingWindow() {
    // The progress lines are filled only when the window actually opened.
    if (!m_host.OpenProgressWindow("Connecting...", DeviceLinkHost::Animation::Connecting))
        return;
    m_host.SetProgressLine(1, "Please Wait...");
    m_host.SetProgressLine(2, "Connecting to " + m_address);
    m_host.SetProgressLine(3, "This may take a few minutes.");
    m_host.ShowProgressWindow();
}

void DeviceLink::OnDeviceConnected() {
    EnableItems({ids::kDisconnect, ids::kDownload, ids::kUpload}, true);
    m_host.EnableItem(ids::kAbort, false);
    m_host.EnableItem(ids::kToOrvan, true);
    m_host.ShowProgressBar(false);
    m_connected = true;
    // m_connected can later be cleared by a rejected identification while m_linkUp stays set;
    // teardown checks both.
    m_linkUp = true;
    m_host.SetStatusLine("Connected to " + m_address);
    m_loop.Sleep(kConnectPaceMs);
    m_loop.KillTimer(ids::kReconnectTimer);
    m_loop.KillTimer(ids::kConnectTimer);
    m_socket.SetReceiveBufferSize(kSocketReceiveBuffer);
    // Posted, so the requested follow-up runs from the loop after this handler has finished.
    m_loop.PostMessage(ids::WM_ON_DEVICE_CONNECTED, 0);
    m_host.SetLamp(true);
    if (m_host.IsProgressWindowOpen())
        m_host.CloseProgressWindow();
}

void DeviceLink::OnDeviceConnectedMessage() {
    // Chooses what follows a connection: a posted transfer start, or the identification sent at
    // once.
    switch (m_requested) {
    case Requested::Download:
        m_loop.PostMessage(ids::WM_ON_START_DOWNLOAD, 0);
        break;
    case Requested::Upload:
        m_loop.PostMessage(ids::WM_ON_START_UPLOAD, 0);
        break;
    case Requested::Identify:
        SendIdentification();
        break;
    }
}

void DeviceLink::OnConnectionTimeout() {
    m_loop.KillTimer(ids::kConnectTimer);
    m_host.SetStatusLine("Connection Timed Out....");
    if (m_host.IsProgressWindowOpen())
        m_host.CloseProgressWindow();
    m_loop.Sleep(kConnectPaceMs);
    // Its teardown runs only when a connection flag is set; in every case it closes the progress
    // window and shows any report.
    OnConnectionClosed();
    // The attempt is given up: a late completion must not connect behind the user's back.
    m_socket.Close();
    m_host.EnableItem(ids::kConnect, true);
    m_host.SetStatusLine("Connection Timed Out....");
    m_boxes.Show("Failed to connect...", "Error...", MsgIcon::Information, MsgButtons::Ok);
}

void DeviceLink::OnConnectionClosed(TransferEnd why) {
    m_loop.Sleep(kClosePaceMs);
    QString report;
    // A rejected identification clears `m_connected` while the socket is still up; it is
    // torn down all the same, or Connect would stay disabled for good.
    if (m_connected || m_linkUp) {
        m_loop.KillTimer(ids::kConnectTimer);
        m_loop.KillTimer(ids::kIdentifyTimer);
        m_loop.KillTimer(ids::kCheckConnectionTimer);
        m_loop.KillTimer(ids::kStaleRepliesTimer);
        m_host.ShowProgressBar(false);
        // Even a controller-started download ends here: its first image can no longer come.
        report = AbortOperation(why);
        m_socket.Close();
        // After the abort, which enables the transfer commands of a live link.
        EnableItems({ids::kDisconnect, ids::kDownload, ids::kUpload, ids::kAbort, ids::kToOrvan},
                    false);
        m_host.EnableItem(ids::kConnect, true);
        // Only the discard states are cleared; any other awaited reply is left as it is.
        if (m_pending == Pending::Stale || m_pending == Pending::Resync)
            m_pending = Pending::None;
        m_connected = false;
        m_linkUp = false;
        m_host.SetStatusLine("Connection Closed..");
        m_host.SetLamp(false);
    }
    if (m_host.IsProgressWindowOpen())
        m_host.CloseProgressWindow();
    Tell(report);
}

// Like StartConnection, but with the shorter reconnect timer, and the request kind is left
// unchanged.
void DeviceLink::Reconnect() {
    m_host.SetStatusLine("Reconnecting...");
    if (!CreateSocket("Error"))
        return;
    m_address = m_host.StoredIpAddress();
    // The progress window carries the Abort that stops the reconnection and the restart
    // of the interrupted transfer; the main window's own Abort is hidden.
    OpenConnectingWindow();
    m_host.EnableItem(ids::kConnect, false);
    m_host.EnableItem(ids::kAbort, true);
    m_operation = Operation::Connecting;
    m_socket.Connect(m_address, DevicePort());
    m_host.SetStatusLine("Trying to connect to " + m_address);
    m_loop.SetTimer(ids::kReconnectTimer, kReconnectTimeoutMs);
}

void DeviceLink::OnReconnectionTimeout() {
    m_loop.KillTimer(ids::kReconnectTimer);
    // Marking Reconnecting makes AbortOperation report the failure rather than abort a transfer.
    m_operation = Operation::Reconnecting;
    AbortCurrentOperation();
}

void DeviceLink::ReportReconnectionFailure() {
    m_loop.KillTimer(ids::kReconnectTimer);
    m_socket.Close();
    m_host.EnableItem(ids::kConnect, true);
    EnableItems({ids::kDisconnect, ids::kUpload, ids::kDownload}, false);
    m_host.SetStatus("Reconnection failed...");
    if (m_host.IsProgressWindowOpen())
        m_host.CloseProgressWindow();
}

void DeviceLink::AbortConnecting() {
    m_loop.KillTimer(ids::kConnectTimer);
    m_loop.KillTimer(ids::kIdentifyTimer);
    // A reconnection is aborted too: nothing may restart behind the user's back.
    m_loop.KillTimer(ids::kReconnectTimer);
    m_socket.Close();
    m_host.EnableItem(ids::kConnect, true);
    m_host.SetStatus("Connection Aborted...");
    if (m_host.IsProgressWindowOpen())
        m_host.CloseProgressWindow();
}

void DeviceLink::AbortCurrentOperation(TransferEnd why) {
    // While an automatic download is pending, a user abort is ignored.
    if (why == TransferEnd::ByUser && m_transfers && m_transfers->AutomaticDownloadPending())
        return;
    // Read before AbortOperation resets m_operation to Idle.
    const bool transfer =
        m_operation == Operation::Downloading || m_operation == Operation::Uploading;
    const QString report = AbortOperation(why);
    // Replies to the aborted transfer may still arrive on a live link; they are discarded until it
    // has been quiet.
    if (transfer && m_connected)
        StartDiscarding();
    Tell(report);
}

void DeviceLink::Tell(const QString& report) {
    // An empty report shows nothing.
    if (!report.isEmpty())
        m_boxes.Show(report, "Error...", MsgIcon::Information, MsgButtons::Ok);
}

QString DeviceLink::AbortOperation(TransferEnd why) {
    // An abort inside the check-connection wait must not end in a reconnection that
    // restarts the aborted transfer.
    m_loop.KillTimer(ids::kCheckConnectionTimer);
    QString report;
    switch (m_operation) {
    case Operation::Connecting:
        AbortConnecting();
        break;
    case Operation::Downloading:
        if (m_transfers)
            report = m_transfers->AbortDownload(why);
        break;
    case Operation::Uploading:
        if (m_transfers)
            report = m_transfers->AbortUpload(why);
        break;
    case Operation::Reconnecting:
        ReportReconnectionFailure();
        break;
    case Operation::Idle:
        break;
    }
    // Whatever was running, the operation is Idle afterwards and Abort is disabled.
    m_operation = Operation::Idle;
    m_host.EnableItem(ids::kAbort, false);
    return report;
}

void DeviceLink::OnAbortRequest() {
    m_abortRequest = true;
    m_keepSelection = false;
    // During identification or before a link is up, only the connection attempt is abandoned.
    if (m_requested == Requested::Identify || !m_connected) {
        AbortConnecting();
        return;
    }
    // A download ends now, not at its next line: a controller that has stopped sending
    // would never let it look at the request. What is still on its way is discarded.
    AbortCurrentOperation();
}

void DeviceLink::StartDiscarding() {
    // While Stale, OnDeviceData drops every arrival and restarts the timer; once it has been quiet
    // for kStaleQuietMs, OnTimer returns to None.
    m_pending = Pending::Stale;
    m_loop.SetTimer(ids::kStaleRepliesTimer, kStaleQuietMs);
}

// Unlike Stale, when the quiet period ends the pending reply becomes ImageRequest and the
// transfers are told they can continue.
void DeviceLink::Resynchronise() {
    DiscardStaleBytes();
    m_pending = Pending::Resync;
    m_loop.SetTimer(ids::kStaleRepliesTimer, kStaleQuietMs);
}

void DeviceLink::DiscardStaleBytes() {
    // Reads in pieces no larger than the receive buffer until nothing is left or a read fails.
    for (qint64 left = m_socket.BytesAvailable(); left > 0; left = m_socket.BytesAvailable())
        if (ReceiveBytes(int(std::min<qint64>(left, kReceiveBufferSize))) == DeviceSocket::kError)
            break;
}

// ---------------------------------------------------------------------------------------
// Protocol

bool DeviceLink::SendFrame(QByteArrayView payload) {
    // A send on a link that is down tears its state down before telling the user.
    if (!m_connected) {
        OnConnectionClosed();
        m_boxes.Show("Orvan not connected..", "Error...", MsgIcon::Information, MsgButtons::Ok);
        return false;
    }
    m_loop.Sleep(kSendPaceMs);
    // The payload is wrapped into a frame by FrameCodec before it is sent.
    const QByteArray frame = FrameCodec::Frame(payload);
    if (m_socket.Send(frame.constData(), frame.size()) == DeviceSocket::kError) {
        m_host.SetStatusLine(
            QString::asprintf("There was an Error in Sending Data %d", m_socket.LastError()));
        return false;
    }
    return true;
}

qint64 DeviceLink::ReceiveBytes(int size) {
    // Keeps the read inside m_receive; a negative size becomes 0.
    size = std::clamp(size, 0, kReceiveBufferSize);
    const qint64 got = m_socket.Receive(m_receive.data(), size);
    if (got != DeviceSocket::kError)
        m_log.WriteReceived(QByteArrayView(m_receive).first(size));
    return got;
}

bool DeviceLink::ReplyComplete(int size) const {
    return m_socket.BytesAvailable() >= size;
}

// Returns true when the waiting data does not begin an unsolicited message, so the awaited reply
// can be read; it returns false while such a message is only partly in, and the caller waits. Each
// complete unsolicited message is consumed and logged.
bool DeviceLink::SkipUnsolicited() {
    const int size = FrameCodec::UnsolicitedSize(m_identity.modelCode);
    for (;;) {
        const QByteArray head = m_socket.Peek(size);
        if (!FrameCodec::StartsUnsolicited(head, m_identity.modelCode))
            return true;
        if (head.size() < size)
            return false;
        ReceiveBytes(size);
        WriteTransferLog("ProcessExtraCommands\r\nIgnored while a reply is awaited.\r\n");
    }
}

void DeviceLink::SendIdentification() {
    m_pending = Pending::Identification;
    // Taken before the send, because a send on a link that is down clears the state.
    const bool linkWasUp = m_connected;
    SendFrame(FrameCodec::IdentificationPayload());
    // After a send error the reply timeout reports; a link found down is torn down instead.
    if (linkWasUp)
        m_loop.SetTimer(ids::kIdentifyTimer, kIdentifyTimeoutMs);
}

void DeviceLink::SendCheckConnection() {
    // Leftover bytes from an aborted transfer are flushed first, so they are not read as the check
    // reply.
    if (m_pending == Pending::Stale) {
        DiscardStaleBytes();
        m_loop.KillTimer(ids::kStaleRepliesTimer);
    }
    m_pending = Pending::CheckConnection;
    SendFrame(FrameCodec::CheckConnectionPayload());
    // If no reply comes in time, OnTimer posts a reconnection.
    m_loop.SetTimer(ids::kCheckConnectionTimer, kCheckConnectionTimeoutMs);
}

void DeviceLink::SendSpeedCommand() {
    // The speed is read from the host when the command is sent and kept for the download.
    m_linesPerRequest = m_host.DownloadSpeed();
    m_pending = Pending::Speed;
    SendFrame(FrameCodec::SpeedPayload(m_linesPerRequest));
    // Bounded like a line: a controller that never answers must not hold the download.
    m_loop.SetTimer(ids::kDownloadTimer, kReplyTimeoutMs);
}

void DeviceLink::OnDeviceData() {
    // m_pending, set by whatever was sent last, decides how the arrived bytes are read.
    switch (m_pending) {
    case Pending::UploadChunk:
        ReceiveUploadAck();
        break;
    case Pending::Identification:
        ReceiveIdentification();
        break;
    case Pending::ImageRequest:
        m_operation = Operation::Downloading;
        if (m_transfers) {
            // Abort stays disabled during an automatic download, matching AbortCurrentOperation
            // ignoring user aborts then.
            if (!m_transfers->AutomaticDownloadPending())
                m_host.EnableItem(ids::kAbort, true);
            m_transfers->ReceiveImageLines();
        }
        break;
    case Pending::Speed:
        ReceiveSpeedReply();
        break;
    case Pending::CheckConnection:
        ReceiveCheckConnection();
        break;
    case Pending::None:
        ReceiveUnsolicited();
        break;
    case Pending::Stale:
    case Pending::Resync:
        DiscardStaleBytes();
        // Every arrival restarts the quiet period.
        m_loop.SetTimer(ids::kStaleRepliesTimer, kStaleQuietMs);
        break;
    }
}

void DeviceLink::ShowCommunicationError() {
    m_boxes.Show("Communication to Orvan is not possible...", "Error...", MsgIcon::Information,
                 MsgButtons::Ok);
}

void DeviceLink::ReceiveUploadAck() {
    m_operation = Operation::Uploading;
    m_host.EnableItem(ids::kAbort, true);
    // Until the whole acknowledgement is in, nothing is consumed; a later data event reads it.
    if (!SkipUnsolicited() || !ReplyComplete(FrameCodec::kAckSize))
        return;
    m_loop.KillTimer(ids::kUploadAckTimer);
    const qint64 got = ReceiveBytes(FrameCodec::kAckSize);
    if (got == DeviceSocket::kError) {
        // After kRetryLimit resends in a row the error is shown and the count starts again; a good
        // acknowledgement also resets it.
        if (m_retryCount == kRetryLimit) {
            ShowCommunicationError();
            m_retryCount = 0;
        } else {
            m_host.SetStatus("Retrying Sending Images...");
            if (m_transfers)
                m_transfers->ResendUploadChunk();
            ++m_retryCount;
        }
        return;
    }
    m_host.SetStatus("Sending Images...");
    if (m_transfers)
        m_transfers->ProcessUploadAck(QByteArrayView(m_receive).first(FrameCodec::kAckSize));
    m_retryCount = 0;
}

void DeviceLink::AcceptIdentity(QByteArrayView reply) {
    // Callers call this only after DecodeIdentity has accepted the reply, so the dereference has a
    // value.
    m_identity = *FrameCodec::DecodeIdentity(reply);
    m_host.SetStatusLine(FrameCodec::ModelStatusText(m_identity));
}

void DeviceLink::ReceiveIdentification() {
    if (!SkipUnsolicited() || !ReplyComplete(FrameCodec::kReplySize))
        return;
    const qint64 got = ReceiveBytes(FrameCodec::kReplySize);
    bool retry = got == DeviceSocket::kError;
    if (!retry) {
        WriteTransferLog("ProcessOrvanIdentificationCmd\r\n");
        const QByteArrayView reply = QByteArrayView(m_receive).first(FrameCodec::kReplySize);
        // An identity that does not decode counts as a failed attempt, like a read error.
        if (FrameCodec::DecodeIdentity(reply)) {
            AcceptIdentity(reply);
            m_loop.KillTimer(ids::kIdentifyTimer);
            m_connected = true;
            m_retryCount = 0;
            m_pending = Pending::None;
        } else {
            m_connected = false;
            retry = true;
        }
        ClearReceiveBuffer();
    }
    if (!retry)
        return;
    // Once the limit is reached, the attempts stop and no reply is awaited any more.
    if (m_retryCount == kRetryLimit) {
        m_retryCount = 0;
        m_pending = Pending::None;
    } else {
        ++m_retryCount;
        SendIdentification();
    }
}

void DeviceLink::ReceiveSpeedReply() {
    if (!SkipUnsolicited() || !ReplyComplete(FrameCodec::kReplySize))
        return;
    ReceiveBytes(FrameCodec::kReplySize);
    WriteTransferLog("ProcessSpeedCmd\r\n");
    // Posted; OnMessage then passes the acceptance to the transfers.
    m_loop.PostMessage(ids::WM_ON_SPEED_ACCEPTED, 0);
}

void DeviceLink::ReceiveCheckConnection() {
    if (!SkipUnsolicited() || !ReplyComplete(FrameCodec::kReplySize))
        return;
    ReceiveBytes(FrameCodec::kReplySize);
    WriteTransferLog("ProcessSendCheckConnection\r\n");
    // Answered either way: a timeout left running would reconnect a second time and
    // restart the transfer that the first reconnection has already restarted.
    m_loop.KillTimer(ids::kCheckConnectionTimer);
    const QByteArrayView reply = QByteArrayView(m_receive).first(FrameCodec::kReplySize);
    // A reply that is not a valid identity is taken as a lost link and leads to a reconnection.
    if (!FrameCodec::DecodeIdentity(reply)) {
        m_loop.PostMessage(ids::WM_ON_RECONNECT, 0);
        return;
    }
    AcceptIdentity(reply);
    // A valid reply restarts the transfer that was running when the check was sent.
    if (m_operation == Operation::Downloading)
        m_loop.PostMessage(ids::WM_ON_START_DOWNLOAD, 0);
    else if (m_operation == Operation::Uploading)
        m_loop.PostMessage(ids::WM_ON_START_UPLOAD, 0);
}

void DeviceLink::ReceiveUnsolicited() {
    const int size = FrameCodec::UnsolicitedSize(m_identity.modelCode);
    // Bytes that cannot begin a message are dropped together, not a message size at a time:
    // a controller that floods the idle link costs a few turns of the loop per 4,000 bytes.
    const QByteArray head = m_socket.Peek(kReceiveBufferSize);
    qsizetype junk = 0;
    // Moves forward one byte at a time until a position can begin a message: with two stray bytes
    // before a message start, junk becomes 2.
    while (junk < head.size() &&
           !FrameCodec::StartsUnsolicited(QByteArrayView(head).sliced(junk), m_identity.modelCode))
        ++junk;
    if (junk > 0) {
        ReceiveBytes(int(junk));
        WriteTransferLog(
            QString::asprintf("Dropped %d byte(s) that begin no message.\r\n", int(junk))
                .toLatin1());
        return;
    }
    // The message is read only once all of it has arrived.
    if (!ReplyComplete(size))
        return;
    if (ReceiveBytes(size) == DeviceSocket::kError)
        return;
    WriteTransferLog("ProcessExtraCommands\r\n");
    // A SendKey starts an automatic download and a PictureRequest an automatic upload.
    switch (FrameCodec::DecodeUnsolicited(QByteArrayView(m_receive).first(size),
                                          m_identity.modelCode)) {
    case FrameCodec::Unsolicited::SendKey:
        WriteTransferLog("AUTOMATICDATAFRMPC\r\n");
        if (m_transfers)
            m_transfers->StartAutomaticDownload();
        break;
    case FrameCodec::Unsolicited::PictureRequest:
        WriteTransferLog("AUTOMATICDATATOORVAN\r\n");
        if (m_transfers)
            m_transfers->StartAutomaticUpload();
        break;
    case FrameCodec::Unsolicited::None:
        break;
    }
}

void DeviceLink::ToggleLogMode() {
    // Each call flips the receive log on or off.
    m_log.SetOn(!m_log.IsOn());
    m_host.SetStatus(m_log.IsOn() ? "Log Mode Enabled..." : "Log Mode Disabled...");
}

// ---------------------------------------------------------------------------------------
// Timers and posted messages

void DeviceLink::OnTimer(int timerId) {
    switch (timerId) {
    case ids::kConnectTimer:
        OnConnectionTimeout();
        break;
    case ids::kIdentifyTimer:
        // An identification that got no answer only sets the status; nothing else is torn down
        // here.
        m_loop.KillTimer(ids::kIdentifyTimer);
        m_host.SetStatus("Orvan not found....");
        break;
    case ids::kDownloadTimer:
        m_loop.KillTimer(ids::kDownloadTimer);
        if (m_transfers)
            m_transfers->OnDownloadTimeout();
        break;
    case ids::kReconnectTimer:
        OnReconnectionTimeout();
        break;
    case ids::kCheckConnectionTimer:
        m_loop.KillTimer(ids::kCheckConnectionTimer);
        // No check reply within the timeout leads to a posted reconnection.
        m_loop.PostMessage(ids::WM_ON_RECONNECT, 0);
        break;
    case ids::kStaleRepliesTimer:
        m_loop.KillTimer(ids::kStaleRepliesTimer);
        if (m_pending == Pending::Stale) {
            m_pending = Pending::None;
        } else if (m_pending == Pending::Resync) {
            m_pending = Pending::ImageRequest;
            if (m_transfers)
                m_transfers->OnResynchronised();
        }
        break;
    case ids::kUploadAckTimer:
        m_loop.KillTimer(ids::kUploadAckTimer);
        // An acknowledgement timeout counts only while an upload chunk is still awaited.
        if (m_transfers && m_pending == Pending::UploadChunk)
            m_transfers->OnUploadAckTimeout();
        break;
    default:
        break; // the window's own timers
    }
}

void DeviceLink::OnMessage(int message, qintptr /*wparam*/) {
    switch (message) {
    case ids::WM_ON_DEVICE_ABORT:
        OnAbortRequest();
        break;
    case ids::WM_ON_START_DOWNLOAD:
        if (m_transfers)
            m_transfers->StartDownload();
        break;
    case ids::WM_ON_START_UPLOAD:
        if (m_transfers)
            m_transfers->StartUpload();
        break;
    case ids::WM_ON_CHECK_CONNECTION:
        SendCheckConnection();
        break;
    case ids::WM_ON_RECONNECT:
        // A reconnection tears the link down first, then dials the stored address again.
        OnConnectionClosed();
        Reconnect();
        break;
    case ids::WM_ON_DEVICE_CONNECTED:
        OnDeviceConnectedMessage();
        break;
    case ids::WM_ON_SPEED_ACCEPTED:
        if (m_transfers)
            m_transfers->OnSpeedAccepted();
        break;
    default:
        break; // the window's own messages
    }
}
