/*
 * Combines one ImageDownload and one ImageUpload behind the DeviceTransfers interface, so the link
 * sends every transfer event to a single object that forwards it to the side it concerns. The
 * window's commands reach the same two objects through Download, Upload and ToOrvan. Both handlers
 * share the link, loop and host given to the constructor.
 */
#pragma once

#include "imager/device/DeviceTransfers.h"
#include "imager/device/ImageDownload.h"
#include "imager/device/ImageUpload.h"

// The download and the upload as one handler of the link's transfer events, and the
// window's transfer commands. Attaches itself to the link for its lifetime.
class ImageTransfers : public DeviceTransfers {
public:
    ImageTransfers(DeviceLink& link, platform::MessageLoop& loop, platform::MessageBoxes& boxes,
                   DeviceLinkHost& host);
    ~ImageTransfers() override;
    // Copying is barred because the constructor hands this object's address to the link and the
    // destructor clears it, so a copy's destructor would detach the original.
    ImageTransfers(const ImageTransfers&) = delete;
    ImageTransfers& operator=(const ImageTransfers&) = delete;

    // Commands of the main window: Download (32776), Upload (32777), TO Orvan (1088).
    void Download() { m_download.Download(); }
    void Upload() { m_upload.Upload(); }
    void ToOrvan() { m_upload.ToOrvan(); }

    ImageDownload& Downloads() { return m_download; }
    ImageUpload& Uploads() { return m_upload; }

    // DeviceTransfers
    void StartDownload() override { m_download.StartDownload(); }
    void OnSpeedAccepted() override { m_download.OnSpeedAccepted(); }
    void ReceiveImageLines() override { m_download.ReceiveImageLines(); }
    void OnDownloadTimeout() override { m_download.OnDownloadTimeout(); }
    void OnResynchronised() override { m_download.OnResynchronised(); }
    // Passes the reason through and returns the download's text for the user, which may be empty.
    QString AbortDownload(TransferEnd why) override { return m_download.AbortDownload(why); }
    void StartAutomaticDownload() override { m_download.StartAutomaticDownload(); }
    bool AutomaticDownloadPending() const override { return m_download.AutomaticDownloadPending(); }
    void StartUpload() override { m_upload.StartUpload(); }
    void ProcessUploadAck(QByteArrayView reply) override { m_upload.ProcessUploadAck(reply); }
    void ResendUploadChunk() override { m_upload.ResendUploadChunk(); }
    void OnUploadAckTimeout() override { m_upload.OnAckTimeout(); }
    QString AbortUpload(TransferEnd why) override { return m_upload.AbortUpload(why); }
    void StartAutomaticUpload() override { m_upload.StartAutomaticUpload(); }

private:
    DeviceLink& m_link;
    ImageDownload m_download;
    ImageUpload m_upload;
};
