/*
 * Runs the orvan-dicom tool as a separate process against a storescp archive started for the test
 * and the fixture's patient folders, checking each command's exit code and the text it prints. One
 * table holds the cases: 0 when every image went through or the archive answered, 1 when an image
 * or the connection failed, 2 for arguments the tool cannot use. The broken file is added and the
 * archive stopped only after the table, so every case in it sees three good images and a running
 * archive.
 */
#include "tests/dicom/DicomFixture.h"
#include "tests/support/StorescpProcess.h"

#include <QProcess>

namespace {

// orvan-dicom as a script runs it: the exit code says whether every image went through.
class OrvanDicomToolTest : public DicomFixture {
protected:
    // Waits up to 30 seconds and keeps standard output and standard error together, so a case can
    // match text from either; a crash gives -1, which matches no expected exit code.
    int Run(const QStringList& arguments) {
        QProcess tool;
        tool.start(ORVAN_DICOM_PATH, arguments);
        EXPECT_TRUE(tool.waitForFinished(30000));
        m_output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }
    // Output of the last Run only; each call replaces it.
    QString m_output;
};

TEST_F(OrvanDicomToolTest, ExitCodeIsZeroOnlyWhenEveryImageWentThrough) {
    WriteThreeImages();
    StorescpProcess archive(Folder("archive"));
    ASSERT_TRUE(archive.Started()) << archive.Error().toStdString();
    const QString port = QString::number(archive.Port());
    // send and echo are reused after the table, so they are built once here.
    const QStringList send{"send",     "--root",    Root(),   "--patient", "Anna",
                           "--host",   "127.0.0.1", "--port", port,        "--aet",
                           "STORESCP", "--timeout", "5"};
    const QStringList echo{"echo", "--host", "127.0.0.1", "--port", port, "--aet", "STORESCP"};
    const QString out = Folder("stick");
    // 70 characters, six past the 64 that LO allows for a Patient ID.
    const QString longId(70, 'L');
    // The image is moved into a folder named by the long ID, so that export is refused for the
    // ID's length and not for a missing patient folder.
    QFile::rename(WriteDeviceImage("source.bmp", 1),
                  Folder("OrvanImages/" + longId) + "/" + longId + "1.bmp");
    const struct {
        QStringList arguments;
        int exitCode;
        QString output;
    } cases[]{
        {echo, 0, "The archive STORESCP at 127.0.0.1:" + port + " answered."},
        {send, 0, "Sent 3 of 3 images to the archive STORESCP at 127.0.0.1:" + port + "."},
        {{"export", "--root", Root(), "--patient", "Anna", "--out", out, "--dicomdir"},
         0,
         "Exported 3 of 3 images to " + out + "."},
        {{"export", "--root", Root(), "--patient", "Anna", "--out", Folder("two"), "--image",
          "Anna2.bmp", "--image", "Anna9.bmp"},
         1,
         "Exported 1 of 2 images to " + Folder("two") +
             ".\nWent through: Anna2.bmp\nCannot read Anna9.bmp: there is no such file."},
        {{"export", "--root", Root(), "--patient", longId, "--out", Folder("long")},
         1,
         "the Patient ID has 70 characters, but DICOM allows at most 64 characters (VR LO)."},
        {{"export", "--root", Root(), "--patient", "Nobody", "--out", out},
         1,
         "there is no patient folder " + Root() + "/Nobody"},
        {{"send", "--root", Root(), "--patient", "Anna", "--host", "127.0.0.1", "--port", "x",
          "--aet", "STORESCP"},
         2,
         "--port and --timeout take numbers"},
        {{"frob"}, 2, "give one command: export, send, echo or worklist"},
    };
    for (const auto& c : cases) {
        // contains lets the tool print more than the expected line.
        EXPECT_EQ(Run(c.arguments), c.exitCode) << m_output.toStdString();
        EXPECT_TRUE(m_output.contains(c.output)) << m_output.toStdString();
    }
    // Written by the --dicomdir export case, the only one given that flag.
    EXPECT_TRUE(QFileInfo::exists(out + "/DICOMDIR"));

    // A file the patient folder holds that is no picture: the others still go, the exit
    // code says that not all did.
    WriteFileBytes(PatientFolder() + "/broken.bmp", "no picture");
    // broken.bmp sits beside the three images: they are still sent, but the exit code is 1.
    EXPECT_EQ(Run(send), 1);
    EXPECT_TRUE(m_output.contains("Cannot read broken.bmp: it is not a picture."))
        << m_output.toStdString();
    archive.Stop();
    // Same port, nobody listening: echo returns 1.
    EXPECT_EQ(Run(echo), 1);
    EXPECT_TRUE(m_output.contains("Cannot reach the archive STORESCP at 127.0.0.1:" + port))
        << m_output.toStdString();
}

} // namespace
