#pragma once

#include "imager/device/DeviceTransfers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class DeviceLink;
class DeviceLinkHost;
namespace platform {
class MessageLoop;
}

// Uploading pictures into the controller's buffers: the Upload command with its list,
// TO Orvan and the controller's request for the picture on screen, each picture turned
// into the device raster and sent in 432 acknowledged chunks of 1,024 bytes. The list is
// consumed from its end while the target buffer counts down from the last buffer, so the
// first file listed lands in the first buffer.
class ImageUpload {
public:
    static constexpr int kChunkCount = 432;
    static constexpr int kPrepareBeforeMs = 10;
    static constexpr int kPrepareAfterMs = 5;

    ImageUpload(DeviceLink& link, platform::MessageLoop& loop, DeviceLinkHost& host);

    // Upload command (32777), TO Orvan (1088) and the controller's '?'.
    void Upload();
    void ToOrvan();
    void StartAutomaticUpload();
    // WM_ON_START_UPLOAD.
    void StartUpload();

    void PrepareNextUploadImage();
    void PrepareTestImage();
    void SendUploadChunk();
    void ProcessUploadAck(QByteArrayView reply);
    // The acknowledgement could not be read: the same chunk again.
    void ResendUploadChunk() { SendUploadChunk(); }
    // Timer 2053, already killed: the same chunk again, as long as the retries last.
    void OnAckTimeout();
    // Returns what the user must be told about a picture the controller did not take.
    QString AbortUpload(TransferEnd why);

    int TargetBuffer() const { return m_lastBuffer - m_uploadIndex; }
    int ChunkCounter() const { return m_chunkCounter; }
    int CurrentImageCounter() const { return m_currentImage; }
    int LastBuffer() const { return m_lastBuffer; }
    const QByteArray& Raster() const { return m_raster; }

private:
    // Fresh upload state for the buffers first .. last.
    void Reset(int firstBuffer, int lastBuffer);
    // Copies the picture's device raster; false when it could not be read.
    bool LoadRaster(const QString& path);
    // After the raster is ready: the status texts, the bar and the index of the image.
    void BeginImage();
    void OpenProgressWindow(const QString& what);
    void EndOfImage();
    void FinishUpload();
    // Back to idle with `status` in the status line.
    void EndUpload(const QString& status);
    QString DescribeEnd(TransferEnd why) const;

    DeviceLink& m_link;
    platform::MessageLoop& m_loop;
    DeviceLinkHost& m_host;

    QByteArray m_raster;
    // The picture being sent, and how many were sent whole before it.
    QString m_pictureName;
    int m_sentPictures = 0;
    int m_currentImage = 0;
    int m_lastBuffer = 0;
    int m_uploadIndex = -1;
    int m_chunkCounter = 0;
};
