#pragma once

#include "imager/core/CommandIds.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/ImageTransfers.h"
#include "imager/ui/BitmapFiles.h"
#include "tests/support/ExpectedImages.h"
#include "tests/support/FakeDeviceSocket.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/VirtualMessageLoop.h"
#include "tools/orvan-sim/SimImage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The window as the transfers see it; each picture path loads as a raster of its own.
class TransferHost : public RecordingLinkHost {
public:
    QByteArray LoadDeviceRaster(const QString& path) override {
        loadedPaths << path;
        return rasters.value(path, raster);
    }
    QHash<QString, QByteArray> rasters;
    QStringList loadedPaths;
};

// The link with the real download and upload over the fake socket, the recorder window,
// scripted boxes and the virtual clock; patient Anna's folder is a fresh sandbox folder.
class TransferFixture : public testing::Test {
public:
    static QByteArray FramedLine(int line, QByteArrayView pixels) {
        QByteArray packet;
        packet += '<';
        packet += char(line >> 8);
        packet += char(line & 0xFF);
        packet += char(FrameCodec::FramedLineCheck(quint8(line >> 8), quint8(line & 0xFF)));
        packet += pixels;
        return packet;
    }

protected:
    TransferFixture() {
        host.storedIp = "10.0.0.5";
        link.SetDeviceAddress("10.0.0.5");
        host.patientId = "Anna";
        host.patientFolder = sandbox.File("Anna");
        QDir().mkpath(host.patientFolder);
        link.Log().SetImageRoot(sandbox.File("OrvanImages"));
    }

    // After a download ended, finished or aborted: nothing runs, Download is usable.
    void ExpectDownloadEnded() {
        EXPECT_FALSE(link.TransferInProgress()) << "the status line would never reset";
        EXPECT_EQ(link.CurrentOperation(), DeviceLink::Operation::Idle);
        EXPECT_EQ(link.PendingCommand(), DeviceLink::Pending::None);
        EXPECT_FALSE(loop.IsTimerRunning(ids::kDownloadTimer));
        EXPECT_TRUE(host.IsEnabled(ids::kDownload));
    }

    // The controller's send key, and its reply to the speed command that follows.
    void SendKeyAccepted() {
        socket.Feed("Z~=\x15");
        socket.Feed(QByteArray::fromHex("3e0001"));
        loop.Drain();
    }

    ImageDownload& download() { return transfers.Downloads(); }
    ImageUpload& upload() { return transfers.Uploads(); }

    // Connected and identified as `identHex` ('U', model number, model code).
    void Identified(const char* identHex = "5520cc") {
        link.Connect();
        socket.CompleteConnect();
        loop.Drain();
        socket.Feed(QByteArray::fromHex(identHex));
        ident = QByteArray::fromHex(identHex);
        socket.ClearSent();
    }
    // The check-connection reply that lets a prepared transfer start.
    void CheckConnectionAnswered() {
        loop.Drain();
        socket.Feed(ident);
        loop.Drain();
    }
    // Download command for buffers first .. last (0-based) up to the first image request.
    void StartDownload(int first, int last) {
        host.downloadChoice =
            DeviceLinkHost::DownloadChoice{first + 1, last + 1, host.patientFolder};
        transfers.Download();
        CheckConnectionAnswered();
        socket.Feed(QByteArray::fromHex("3e0001"));
        loop.Drain();
    }

    // Feeds the framed lines from .. to - 1 of the simulator's pattern for `buffer`.
    void FeedFramedImage(int buffer, int from = 0, int to = orvansim::kLinesPerImage) {
        const QByteArray raster = orvansim::PatternRaster(buffer);
        for (int line = from; line < to; ++line)
            socket.Feed(
                FramedLine(line, QByteArrayView(raster).sliced(orvansim::LineOffset(line), 128)));
    }
    // What a saved image of the pattern of `buffer` must hold: its border cleared.
    QByteArray ExpectedFile(int buffer) {
        return ExpectedDownloadedFile(buffer, sandbox.File("expected.bmp"));
    }
    QString PatientFile(const QString& name) const { return host.patientFolder + "/" + name; }
    QByteArray CounterFile() const { return ReadFileBytes(PatientFile("Annaset")); }
    // Image requests sent, as (buffer, line).
    QList<std::pair<int, int>> ImageRequests() const {
        QList<std::pair<int, int>> requests;
        for (const QByteArray& frame : socket.Sent())
            if (frame.size() == 10 && frame[0] == '<')
                requests.append({quint8(frame[1]), quint8(frame[2]) << 8 | quint8(frame[3])});
        return requests;
    }

    SandboxDir sandbox;
    VirtualMessageLoop loop;
    FakeDeviceSocket socket;
    ScriptedMessageBoxes boxes;
    TransferHost host;
    DeviceLink link{loop, socket, boxes, host};
    ImageTransfers transfers{link, loop, boxes, host};
    QByteArray ident;
};
