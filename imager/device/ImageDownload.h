#pragma once

#include "imager/device/DeviceTransfers.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"

#include <QByteArray>
#include <QString>
#include <array>

class DeviceLink;
class DeviceLinkHost;

// Downloading images from the controller's buffers into the current patient's folder:
// the Download command, the controller's send key, the line receiver with its carry-over
// reassembly of split framed lines, the placement of lines into the device raster, the
// saving of each finished image, the line timeout with its retries, and the abort.
class ImageDownload {
public:
    static constexpr int kLinesPerImage = 3456;
    static constexpr int kLinesPerRow = 6;
    static constexpr int kLineBytes = 128;
    static constexpr int kCarryOverSize = 256;
    static constexpr int kLineTimeoutMs = 20000;
    static constexpr int kRawHeaderPaceMs = 300;
    static constexpr int kPopupLineEvery = 64;

    enum class LineResult { Success, Failure, Aborted };

    ImageDownload(DeviceLink& link, platform::MessageLoop& loop, platform::MessageBoxes& boxes,
                  DeviceLinkHost& host);

    // Download command (32776).
    void Download();
    // WM_ON_START_DOWNLOAD and WM_ON_SPEED_ACCEPTED.
    void StartDownload();
    void OnSpeedAccepted();
    // The controller's send key: every buffer or the first one, by the to-PC mode.
    void StartAutomaticDownload();

    void RequestImageLines();
    // Bytes arrived while an image request is pending.
    void ReceiveImageLines();
    LineResult ReceiveFramedLine();
    void ReceiveRawLine();
    // Places one line of 128 pixels at the line counter and ends the image after 3,456.
    void StoreImageLine(const char* pixels);
    void SaveDownloadedImage();
    // Timer 2030, already killed: no line, or no speed reply, in time.
    void OnDownloadTimeout();
    // The controller is quiet after a packet that could not be used: ask again from the
    // first line missing, as long as the retries last.
    void OnResynchronised();
    // Returns what the user must be told about an image left incomplete, or nothing.
    QString AbortDownload(TransferEnd why);
    bool AutomaticDownloadPending() const { return m_automatic; }

    // Offset in the device raster of image line `line`: six lines make one stored row, and
    // line 0 is the top-left corner of the picture, which is stored last.
    static constexpr int LineOffset(int line) {
        return (575 - line / kLinesPerRow) * 768 + (line % kLinesPerRow) * kLineBytes;
    }

    const QByteArray& Raster() const { return m_raster; }
    int LineCounter() const { return m_lineCounter; }
    int CurrentBuffer() const { return m_currentBuffer; }
    int LastBuffer() const { return m_lastBuffer; }
    int SuffixCounter() const { return m_suffixCounter; }
    int CarryOverCount() const { return m_carryCount; }
    const QString& DownloadFolder() const { return m_folder; }

private:
    // Reads the counter of the download folder; false (nothing changed) when the patient
    // cannot take downloads or the user refused to give a counter.
    bool PrepareCounter(const QString& folder);
    void BeginTransferState();
    bool PacedRawLines() const;
    bool Framed() const;
    void FinishDownload();
    void WriteCounter() const;
    void ClearRaster();
    void RetryRawRead();
    // A framed packet could not be used: what follows it is dropped until the stream is
    // quiet, and the user hears of it once per image.
    void OnFailedPacket();
    // The retries are used up: the image in progress cannot be completed.
    void GiveUp();
    void BeginImage();
    QString DescribeEnd(TransferEnd why) const;

    DeviceLink& m_link;
    platform::MessageLoop& m_loop;
    platform::MessageBoxes& m_boxes;
    DeviceLinkHost& m_host;

    QByteArray m_raster;
    // The next line the image needs: lines are taken only in order, so every line below
    // it has arrived.
    int m_lineCounter = 0;
    int m_firstBuffer = 0;
    int m_currentBuffer = 0;
    int m_lastBuffer = 0;
    int m_linesSinceRequest = 0;
    bool m_imageValid = true;
    bool m_automatic = false;
    bool m_errorShown = false;
    int m_savedImages = 0;
    QString m_lastSaved;
    // A raw line's 4-byte header carried the '<' marker.
    bool m_rawHeaderOk = true;
    int m_carryCount = 0;
    std::array<char, kCarryOverSize> m_carry{};
    // A complete framed line, rebuilt from the carry-over and the bytes that finished it.
    std::array<char, 132> m_packet{};
    int m_suffixCounter = 0;
    QString m_folder;
    QString m_patientId;
};
