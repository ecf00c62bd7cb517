/*
 * Uploads through the real window into the simulator. The simulator is started with --upload-dir,
 * so each buffer it stores lands as a file in the sandbox. SimBuffer reads such a file back as a
 * raster, and tests compare it with the window's own LoadDeviceRaster of the source picture. Each
 * test fills UploadList, queues the starting buffer in the scripted dialogs, sends the upload
 * command and waits for idle before checking the status text, message boxes and the simulator's
 * log.
 */
#include "tests/e2e/SimWindowFixture.h"
#include "tests/support/CutBitmaps.h"

#include <QImage>

namespace {

class UploadSim : public SimWindowFixture {
protected:
    // Taken by value, so appending the upload folder leaves the caller's list as it was.
    void StartWithUploadDir(QStringList arguments = {}) {
        Start(arguments << "--upload-dir" << SandboxFile("sim-out"));
    }
    // Writes a 200 by 150 solid picture; QImage::save picks the format from the extension, so the
    // names choose BMP, JPEG or PNG.
    QString Picture(const QString& name, QColor colour) {
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = SandboxFile(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    // The buffer number is zero-padded to two digits, so buffer 5 is read from
    // sim-out/buffer05.bmp.
    QByteArray SimBuffer(int buffer) {
        return orvansim::RasterOfDeviceImageFile(ReadFileBytes(
            SandboxFile(QStringLiteral("sim-out/buffer%1.bmp").arg(buffer, 2, 10, QChar('0')))));
    }
};

// Starting at 5, the three files go to buffers 5, 6 and 7 in list order. The test also waits for
// the simulator's "stored buffer 5" line before reading its files.
TEST_F(UploadSim, ThreeFilesFillBuffersFiveToSevenInListOrder) {
    StartWithUploadDir();
    const QStringList files{Picture("a.bmp", QColor(30, 30, 30)),
                            Picture("b.jpg", QColor(120, 120, 120)),
                            Picture("c.png", QColor(220, 220, 220))};
    window->UploadList() = files;
    dialogs.uploadStarts.push_back(5);
    window->OnCommand(ids::kUpload);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_TRUE(sim->WaitForOutput("stored buffer 5")) << sim->Log().toStdString();
    EXPECT_EQ(window->StatusText(), "Finished Uploading");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SimBuffer(5 + i), window->LoadDeviceRaster(files[i])) << i;
}

// A bitmap cut short never reaches the controller: nothing of it is sent, and the
// window says why.
TEST_F(UploadSim, CutShortBitmapsAreNotSent) {
    StartWithUploadDir();
    // Every cut is written over the same cut.bmp. The boxes are cleared each round, so Texts holds
    // only this cut's message. The simulator log is never cleared, so no chunk may appear after
    // any cut.
    for (const CutBitmap& file : CutBitmaps()) {
        SCOPED_TRACE(file.name);
        boxes.Clear();
        const QString path = SandboxFile("cut.bmp");
        WriteFileBytes(path, file.Cut());
        window->UploadList() = QStringList{path};
        dialogs.uploadStarts.push_back(1);
        window->OnCommand(ids::kUpload);
        ASSERT_TRUE(WaitForIdle());
        EXPECT_FALSE(sim->Log().contains("upload chunk")) << sim->Log().toStdString();
        EXPECT_EQ(boxes.Texts(), QStringList{"Cannot read from the specified file."});
    }
}

// Checked straight after the command without waiting, since nothing is sent.
TEST_F(UploadSim, ToOrvanWithNothingOnScreenSendsNothing) {
    StartWithUploadDir();
    window->OnCommand(ids::kToOrvan);
    EXPECT_EQ(window->StatusText(), "Please select an image from the Thumbnail view to upload.");
    EXPECT_FALSE(window->Link().TransferInProgress());
}

TEST_F(UploadSim, PictureRequestWithNothingOnScreenSendsTheTestImageToBufferZero) {
    StartWithUploadDir();
    // The simulator asks for a picture; WaitFor polls the simulator's output with no wait of its
    // own until buffer 0 is stored.
    sim->WriteControl("picture");
    ASSERT_TRUE(WaitFor([&] { return sim->WaitForOutput("stored buffer 0", 0); }))
        << sim->Log().toStdString();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(SimBuffer(0), window->LoadDeviceRaster(bitmap::TestImagePath()));
}

// A controller that refuses the picture: the upload stops there and says so, instead of
// sending every chunk and calling the upload finished.
TEST_F(UploadSim, RefusedPictureStopsTheUploadWithAMessage) {
    // With every upload refused, the first chunk is the only one sent; the link stays connected
    // afterwards.
    StartWithUploadDir({"--refuse-uploads"});
    window->UploadList() = QStringList{Picture("a.bmp", Qt::gray), Picture("b.bmp", Qt::white)};
    dialogs.uploadStarts.push_back(1);
    window->OnCommand(ids::kUpload);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(window->StatusText(), "Upload stopped....");
    EXPECT_EQ(boxes.Texts(), QStringList{"The controller refused the picture b.bmp for buffer 2.\n"
                                         "The upload was stopped; 0 picture(s) before it were "
                                         "sent whole."});
    // One chunk refused, then the controller is told to drop the picture.
    EXPECT_EQ(sim->Log().count("upload chunk"), 1) << sim->Log().toStdString();
    EXPECT_TRUE(sim->Log().contains("upload abort")) << sim->Log().toStdString();
    EXPECT_TRUE(window->Link().IsConnected());
}

TEST_F(UploadSim, DroppedLinkEndsTheUploadAndConnectWorksAgain) {
    // The simulator closes the link partway through the upload; the test first waits for the
    // window to see the link down, then for idle, printing the operation and pending state as
    // numbers if idle never comes.
    StartWithUploadDir({"--close-after", "100"});
    window->UploadList() = QStringList{Picture("a.bmp", Qt::gray)};
    dialogs.uploadStarts.push_back(1);
    window->OnCommand(ids::kUpload);
    ASSERT_TRUE(WaitFor([&] { return !window->Link().IsConnected(); }));
    ASSERT_TRUE(WaitForIdle()) << int(window->Link().CurrentOperation()) << " "
                               << int(window->Link().PendingCommand()) << " "
                               << window->StatusText().toStdString();
    EXPECT_FALSE(window->Link().TransferInProgress());
    // Reconnects and downloads buffer 0 whole to show the link is usable after the drop.
    ExpectUsableAgain();
}

} // namespace
