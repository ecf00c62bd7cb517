/*
 * Tests sending images to a DICOM archive and echoing it, against a DCMTK storescp process started
 * by the test on its own port. Address builds the PacsAddress, and ReceivedUids checks each
 * received file with dcmdump and collects the SOP instance UIDs. One test checks a full send whose
 * pixel data matches the source rasters turned top first, and whose UIDs are the same when sent
 * again. Others check echo answers and refusals, and how a refused association, a stopped archive,
 * failing storage and a mid-send abort are summarized. The last checks an abort while the archive
 * is paused.
 */
#include "imager/dicom/dcmtk/DicomNetwork.h"
#include "tests/dicom/DicomFixture.h"
#include "tests/support/StorescpProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <atomic>

namespace {

// An archive of DCMTK's own, and the address that reaches it with a short timeout.
class DicomSendTest : public DicomFixture {
protected:
    dicom::PacsAddress Address(quint16 port) const {
        dicom::PacsAddress address;
        address.host = "127.0.0.1";
        address.port = port;
        address.archiveAeTitle = StorescpProcess::kAeTitle;
        address.ourAeTitle = "ORVANTEST";
        address.timeoutSeconds = 5;
        return address;
    }
    // The SOP instance UIDs of what the archive received, each file checked by dcmdump.
    QStringList ReceivedUids(const QString& folder) {
        // UIDs are sorted so two archives compare equal whatever file names each gave the received
        // images.
        QStringList uids;
        for (const QString& path : FilesUnder(folder)) {
            QProcess dump;
            dump.start("dcmdump", {path});
            dump.waitForFinished(10000);
            EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
            uids << Text(*Load(path)->getDataset(), DCM_SOPInstanceUID);
        }
        uids.sort();
        return uids;
    }
};

TEST_F(DicomSendTest, ThreeImagesArriveWithTheirRastersAndTheSameUidsEachTime) {
    const QStringList files = WriteThreeImages();
    const auto before = Snapshot(PatientFolder());
    const QString received = Folder("archive");
    StorescpProcess archive(received);
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();

    QStringList started;
    // The first callback is told each image's 0-based index, the total and its name before it is
    // sent; the second, left empty here, is the stop check the abort test uses.
    const dicom::Outcome outcome =
        dicom::SendImages(Address(archive.Port()), files, "Anna",
                          {[&](int index, int count, const QString& name) {
                               started << QString("%1/%2 %3").arg(index).arg(count).arg(name);
                           },
                           {}});
    EXPECT_TRUE(outcome.AllDone()) << outcome.Summary("").toStdString();
    EXPECT_EQ(started, (QStringList{"0/3 Anna1.bmp", "1/3 Anna2.bmp", "2/3 Anna3.bmp"}));
    EXPECT_EQ(
        dicom::SendHeadline(outcome, 3, Address(archive.Port())),
        QString("Sent 3 of 3 images to the archive STORESCP at 127.0.0.1:%1.").arg(archive.Port()));

    const QStringList received1 = FilesUnder(received);
    ASSERT_EQ(received1.size(), 3);
    for (const QString& path : received1) {
        const auto file = Load(path);
        DcmDataset& data = *file->getDataset();
        // Derivation Description carries the source file's name, tying each received file back to
        // its bitmap whatever the archive named it.
        const QString source = PatientFolder() + "/" + Text(data, DCM_DerivationDescription);
        // Device bitmaps store rows bottom first; the sent pixel data must hold the same rows top
        // first.
        EXPECT_EQ(Pixels(data), TopFirstRaster(source)) << source.toStdString();
    }
    const QStringList uids = ReceivedUids(received);

    const QString received2 = Folder("archive2");
    StorescpProcess second(received2);
    ASSERT_TRUE(second.Started()) << second.Error().toStdString();
    // A second archive on another port must get the same UIDs, so sending the same files again
    // never mints new instances.
    EXPECT_TRUE(dicom::SendImages(Address(second.Port()), files, "Anna").AllDone());
    EXPECT_EQ(ReceivedUids(received2), uids);
    EXPECT_EQ(Snapshot(PatientFolder()), before);
}

TEST_F(DicomSendTest, EchoAnswersOrSaysWhy) {
    StorescpProcess archive(Folder("archive"));
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    const dicom::PacsAddress address = Address(archive.Port());
    const dicom::EchoResult answered = dicom::EchoArchive(address);
    EXPECT_TRUE(answered.ok);
    EXPECT_EQ(answered.message, "The archive " + address.Describe() + " answered.");
    // Once stopped nothing listens on the port, so the echo fails with the reason after a fixed
    // prefix.
    archive.Stop();
    const dicom::EchoResult stopped = dicom::EchoArchive(address);
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.message.startsWith("Cannot reach the archive " + address.Describe() + ": "))
        << stopped.message.toStdString();
    // An archive that does not know the AE title asked for says so, and the message says why.
    const auto picky = StorescpProcess::KnowingOnlyItsAeTitle(Folder("worklists"));
    ASSERT_TRUE(picky->Started()) << picky->Error().toStdString();
    dicom::PacsAddress wrongTitle = Address(picky->Port());
    wrongTitle.archiveAeTitle = "NOSUCHAE";
    EXPECT_EQ(dicom::EchoArchive(wrongTitle).message,
              "The archive " + wrongTitle.Describe() +
                  " refused the association: it does not know the AE title 'NOSUCHAE'.");
    // The right title still works on the same archive, so the refusal above came from the title
    // alone.
    EXPECT_TRUE(dicom::EchoArchive(Address(picky->Port())).ok);
    dicom::PacsAddress unset = address;
    unset.archiveAeTitle.clear();
    // An empty title is rejected with the rule for valid titles spelled out.
    EXPECT_EQ(dicom::EchoArchive(unset).message,
              "The archive's AE title must have 1 to 16 characters (letters, digits, blanks; no "
              "backslash).");
}

// How a send ends when the archive will not take the images.
TEST_F(DicomSendTest, RefusalsAndBreaksAreNamedWithWhatWentThrough) {
    const QStringList files = WriteThreeImages();
    const auto before = Snapshot(PatientFolder());
    // Refuse and AbortAfter use storescp arguments; Stopped and StoreFails change the archive
    // after it starts.
    enum class Fault { Refuse, Stopped, StoreFails, AbortAfter };
    const struct {
        Fault fault;
        QStringList arguments;
        QString summaryStart;
        QString summaryEnd;
    } cases[]{
        {Fault::Refuse,
         {"--refuse"},
         "Sent 0 of 3 images",
         "refused the association: it gave no reason."},
        {Fault::Stopped,
         {},
         "Sent 0 of 3 images",
         ": TCP Initialization Error: Connection refused."},
        {Fault::StoreFails,
         {},
         "Sent 0 of 3 images",
         "The archive refused Anna3.bmp: Refused: OutOfResources (status 0xa700)."},
        {Fault::AbortAfter,
         {"--abort-after"},
         "Sent 0 of 3 images",
         "failed (Peer aborted Association (or never connected)); 3 of 3 images were not sent."},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, named by the fault's number, and its own archive process.
        const QString received = Folder("archive" + QString::number(int(c.fault)));
        StorescpProcess archive(received, c.arguments);
        ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
        // Started and then stopped, so the port is known but nothing answers the connection.
        if (c.fault == Fault::Stopped)
            archive.Stop();
        // With its storage folder gone the archive still accepts the association but fails each
        // store with an error status, so none of the three counts as sent.
        if (c.fault == Fault::StoreFails)
            QDir(received).removeRecursively();
        const dicom::PacsAddress address = Address(archive.Port());
        const dicom::Outcome outcome = dicom::SendImages(address, files, "Anna");
        const QString summary = outcome.Summary(dicom::SendHeadline(outcome, 3, address));
        EXPECT_FALSE(outcome.AllDone());
        EXPECT_TRUE(summary.startsWith(c.summaryStart)) << summary.toStdString();
        EXPECT_TRUE(summary.endsWith(c.summaryEnd)) << summary.toStdString();
        // Every summary names the archive it tried, whatever the fault.
        EXPECT_TRUE(summary.contains(address.Describe())) << summary.toStdString();
    }
    EXPECT_EQ(Snapshot(PatientFolder()), before);
}

// Abort while the archive stalls with an image in flight: the send ends within the
// configured timeout, and only what the archive confirmed counts as sent.
TEST_F(DicomSendTest, AbortOnAStalledArchiveReturnsWithWhatWasConfirmed) {
    QStringList files = WriteThreeImages();
    WriteFileBytes(PatientFolder() + "/broken.bmp", "no picture");
    files.insert(0, PatientFolder() + "/broken.bmp");
    StorescpProcess archive(Folder("archive"));
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    dicom::PacsAddress address = Address(archive.Port());
    // Two seconds; the abort must return well before this bound.
    address.timeoutSeconds = 2;
    std::atomic<bool> stop{false};
    QElapsedTimer sinceAbort;
    const dicom::Outcome outcome = dicom::SendImages(address, files, "Anna",
                                                     {[&](int index, int, const QString&) {
                                                          // Index 2 is Anna2.bmp, after the broken file at 0
                                                          // and Anna1.bmp at 1. Pausing leaves that image
                                                          // unconfirmed, so the summary counts Anna2 and Anna3
                                                          // as not sent: 2 of 4.
                                                          if (index == 2) {
                                                              archive.Pause();
                                                              stop = true;
                                                              sinceAbort.start();
                                                          }
                                                      },
                                                      [&] { return stop.load(); }});
    // Timed from the moment the stop was raised until SendImages returned.
    EXPECT_LT(sinceAbort.elapsed(), address.timeoutSeconds * 1000);
    archive.Resume();
    EXPECT_EQ(outcome.Summary("S"), "S\nWent through: Anna1.bmp\n"
                                    "Cannot read broken.bmp: it is not a picture.\n"
                                    "Sending was stopped; 2 of 4 images were not sent.");
}

} // namespace
