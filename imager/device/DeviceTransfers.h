#pragma once

#include <QByteArrayView>
#include <QString>

// Why a transfer ends before its last image: the user's Abort, retries that could not get
// a complete image or acknowledgement, the connection gone, or the controller refusing.
enum class TransferEnd { ByUser, Failed, ConnectionLost, Refused };

// The image download and upload as the link drives them: the link owns the connection,
// the messages, the timers and the receive dispatcher, and hands these events over.
// Until a handler is attached the link ignores them.
class DeviceTransfers {
public:
    virtual ~DeviceTransfers() = default;

    // WM_ON_START_DOWNLOAD: a download prepared by the Download command may begin.
    virtual void StartDownload() = 0;
    // WM_ON_SPEED_ACCEPTED: the controller took the speed command.
    virtual void OnSpeedAccepted() = 0;
    // Bytes arrived while an image request is pending.
    virtual void ReceiveImageLines() = 0;
    // Timer 2030, already killed.
    virtual void OnDownloadTimeout() = 0;
    // The controller has been quiet after a packet that could not be used.
    virtual void OnResynchronised() = 0;
    // Ends a download; returns what the user must be told once the link is settled, or
    // nothing.
    virtual QString AbortDownload(TransferEnd why) = 0;
    // The controller's send key ('='), already logged.
    virtual void StartAutomaticDownload() = 0;
    // While the first image of a controller-started download is unsaved, Abort does
    // nothing and stays disabled.
    virtual bool AutomaticDownloadPending() const = 0;

    // WM_ON_START_UPLOAD.
    virtual void StartUpload() = 0;
    // A complete 4-byte reply to the chunk just sent.
    virtual void ProcessUploadAck(QByteArrayView reply) = 0;
    // The reply could not be read: send the same chunk again.
    virtual void ResendUploadChunk() = 0;
    // No acknowledgement in time (timer 2053, already killed).
    virtual void OnUploadAckTimeout() = 0;
    // Ends an upload; returns what the user must be told, as for downloads.
    virtual QString AbortUpload(TransferEnd why) = 0;
    // The controller asks for the picture on the PC's screen ('?'), already logged.
    virtual void StartAutomaticUpload() = 0;
};
