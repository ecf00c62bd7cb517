/*
 * Drives the real window through downloads from the simulator and checks what lands in patient
 * Anna's folder. Each test starts the simulator through the fixture, seeds the Annaset counter,
 * asks for 0-based buffers with Download and waits for the link to go idle. Saved images are
 * compared byte for byte with the fixture's expected files. The fault cases run one check over
 * several simulator arguments; the abort cases post the abort message into the loop mid-transfer
 * and check that only whole images and a matching counter remain.
 */
#include "imager/device/ImageTransfers.h"
#include "tests/e2e/SimWindowFixture.h"

namespace {

class DownloadSim : public SimWindowFixture {
protected:
    // Anna8.bmp onwards hold buffers `first` onwards, byte for byte.
    void ExpectImages(int first, int count) {
        // Every test here seeds the counter with 7, so image i is Anna(8+i) holding buffer
        // first+i; ExpectImages(2, 3) checks Anna8, Anna9 and Anna10 against buffers 2, 3 and 4.
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("Anna%1.bmp").arg(8 + i);
            EXPECT_EQ(ReadFileBytes(PatientFile(name)), ExpectedFile(first + i))
                << name.toStdString();
        }
    }
};

// Buffers 2 to 4 are three images: Anna8 to Anna10, the counter ends at 10, nothing spills into
// Anna11, and the view shows the last one saved.
TEST_F(DownloadSim, BuffersTwoToFourBecomeTheNextNumberedImages) {
    Start();
    WriteCounter("7");
    Download(2, 4);
    ASSERT_TRUE(WaitForIdle()) << sim->Log().toStdString();
    ExpectImages(2, 3);
    EXPECT_FALSE(QFile::exists(PatientFile("Anna11.bmp")));
    EXPECT_EQ(ReadFileBytes(PatientFile("Annaset")), "10");
    EXPECT_EQ(window->View().FileName(), PatientFile("Anna10.bmp"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Pieces of 131 bytes put the cut at every place of the 132-byte lines in turn.
struct Fault {
    const char* name;
    // Added to the simulator's start arguments for this case.
    QStringList simArguments;
    int images; // images intact at the end
    // The test compares for equality, so false means the last box must not be the communication
    // message.
    bool lineRejected;
};
class DownloadFault : public DownloadSim, public testing::WithParamInterface<Fault> {};

// Two buffers go to Anna8 and Anna9; the counter must move only by the intact count, so one intact
// image leaves "8".
TEST_P(DownloadFault, SavedImagesStayIntactAndTheLinkUsable) {
    Start(GetParam().simArguments);
    WriteCounter("7");
    Download(2, 3);
    ASSERT_TRUE(WaitForIdle());
    ExpectImages(2, GetParam().images);
    EXPECT_EQ(ReadFileBytes(PatientFile("Annaset")), QByteArray::number(7 + GetParam().images));
    EXPECT_EQ(boxes.LastText() == "Communication to Orvan is not possible...",
              GetParam().lineRejected);
    ExpectUsableAgain();
}
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFault,
    testing::Values(Fault{"SplitAtEveryPlace", {"--split", "131"}, 2, false},
                    Fault{"DroppedMidSecondImage", {"--close-after", "4000"}, 1, false},
                    // Each of these costs the first image one request more, never a line.
                    Fault{"GapAskedForAgain", {"--drop-lines", "100-2999"}, 2, true},
                    Fault{"MisnumberedLine", {"--misnumber", "100"}, 2, true},
                    Fault{"SendKeyStorm", {"--storm", "3"}, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With a trickling stream the raster is checked while still incomplete: once 12 lines are counted,
// the first 128 bytes at each line's offset must match buffer 2's pattern.
TEST_F(DownloadSim, OneByteAtATimeIsReassembledUntilAbort) {
    Start({"--trickle"});
    WriteCounter("7");
    Download(2, 3);
    ImageDownload& download = window->Transfers().Downloads();
    ASSERT_TRUE(WaitFor([&] { return download.LineCounter() >= 12; }));
    const QByteArray pattern = orvansim::PatternRaster(2);
    for (int line = 0; line < 12; ++line)
        EXPECT_EQ(download.Raster().mid(orvansim::LineOffset(line), 128),
                  pattern.mid(orvansim::LineOffset(line), 128))
            << line;
    // The abort is posted straight into the loop, not pressed; Anna8 must not exist, the counter
    // stays 7, and ExpectUsableAgain(false) skips the fresh download.
    loop.PostMessage(ids::WM_ON_DEVICE_ABORT, 0);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(window->StatusText(), "Download aborted by user....");
    EXPECT_FALSE(QFile::exists(PatientFile("Anna8.bmp")));
    EXPECT_EQ(ReadFileBytes(PatientFile("Annaset")), "7");
    EXPECT_TRUE(boxes.Shown().isEmpty());
    ExpectUsableAgain(false);
}

TEST_F(DownloadSim, AbortMidImageKeepsTheSavedImage) {
    Start();
    WriteCounter("7");
    Download(2, 4);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(PatientFile("Anna8.bmp")); }));
    loop.PostMessage(ids::WM_ON_DEVICE_ABORT, 0);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(ReadFileBytes(PatientFile("Anna8.bmp")), ExpectedFile(2));
    // Whether Anna9 was written before the abort depends on timing, so saved is 1 or 2 and the
    // counter must be 7 + saved.
    const int saved = QFile::exists(PatientFile("Anna9.bmp")) ? 2 : 1;
    ExpectImages(2, saved);
    EXPECT_EQ(ReadFileBytes(PatientFile("Annaset")), QByteArray::number(7 + saved));
    ExpectUsableAgain();
}

} // namespace
